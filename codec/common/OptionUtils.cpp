#include "OptionUtils.h"

#include "StringUtils.h"

namespace common {

bool getStringOption(mdr::AttributeMap const* map, std::wstring const& key, std::string& out) {
    mdr::Status status = mdr::STATUS_OK;
    wchar_t const* value = map->getString(key.c_str(), &status);
    if (status != mdr::STATUS_OK)
        return false;
    out = util::StringUtils::toUTF8FromUTF16(value != nullptr ? std::wstring(value) : std::wstring());
    return true;
}

namespace {
// One typed getter of the map, with its status turned into the fallback.
template <typename T, typename Getter>
T readValue(mdr::AttributeMap const* map, std::wstring const& key, T fallback, Getter getter) {
    if (map == nullptr)
        return fallback;
    mdr::Status st = mdr::STATUS_OK;
    T v = (map->*getter)(key.c_str(), &st);
    return st == mdr::STATUS_OK ? v : fallback;
}
} // namespace

bool readBool(mdr::AttributeMap const* map, std::wstring const& key, bool fallback) {
    return readValue(map, key, fallback, &mdr::AttributeMap::getBool);
}

int32_t readInt(mdr::AttributeMap const* map, std::wstring const& key, int32_t fallback) {
    return readValue(map, key, fallback, &mdr::AttributeMap::getInt);
}

double readFloat(mdr::AttributeMap const* map, std::wstring const& key, double fallback) {
    return readValue(map, key, fallback, &mdr::AttributeMap::getFloat);
}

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
