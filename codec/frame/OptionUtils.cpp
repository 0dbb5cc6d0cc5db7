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

} // namespace common
