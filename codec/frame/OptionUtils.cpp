/*
 * Reads typed options from an attribute map, taking the map's status and not the value as the sign
 * of success. The bool, int and float readers answer a failure with the caller's fallback; the
 * string readers return false and leave `out` alone.
 */
#include "OptionUtils.h"

#include "StringUtils.h"

namespace common {

// Needs a non-null `map`, unlike the read functions below.
bool getStringOption(mdr::AttributeMap const* map, std::wstring const& key, std::string& out) {
    mdr::Status status = mdr::STATUS_OK;
    wchar_t const* value = map->getString(key.c_str(), &status);
    if (status != mdr::STATUS_OK)
        return false;
    // A null value with an OK status counts as present: `out` becomes empty and the result is
    // true.
    out = util::StringUtils::toUTF8FromUTF16(value != nullptr ? std::wstring(value) : std::wstring());
    return true;
}

bool readBool(mdr::AttributeMap const* map, std::wstring const& key, bool fallback) {
    if (map == nullptr)
        return fallback;
    mdr::Status st = mdr::STATUS_OK;
    bool v = map->getBool(key.c_str(), &st);
    return st == mdr::STATUS_OK ? v : fallback;
}

int32_t readInt(mdr::AttributeMap const* map, std::wstring const& key, int32_t fallback) {
    if (map == nullptr)
        return fallback;
    mdr::Status st = mdr::STATUS_OK;
    int32_t v = map->getInt(key.c_str(), &st);
    return st == mdr::STATUS_OK ? v : fallback;
}

double readFloat(mdr::AttributeMap const* map, std::wstring const& key, double fallback) {
    if (map == nullptr)
        return fallback;
    mdr::Status st = mdr::STATUS_OK;
    double v = map->getFloat(key.c_str(), &st);
    return st == mdr::STATUS_OK ? v : fallback;
}

// Stricter than getStringOption: a null value is a failure here even when the status is OK.
bool readString(mdr::AttributeMap const* map, std::wstring const& key, std::wstring& out) {
    if (map == nullptr)
        return false;
    mdr::Status st = mdr::STATUS_OK;
    wchar_t const* v = map->getString(key.c_str(), &st);
    if (st != mdr::STATUS_OK || v == nullptr)
        return false;
    out = v;
    return true;
}

} // namespace common
