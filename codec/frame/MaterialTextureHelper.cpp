/*
 * Formats the name in a narrow buffer, then widens it character by character.
 */
#include "MaterialTextureHelper.h"

#include <cstdio>

namespace common {

std::wstring MaterialTextureHelper::getUVSetName(unsigned int index) {
    // Room for "uvSet", the ten digits of 4294967295 and the terminator: 16 characters exactly.
    char buf[16];
    std::snprintf(buf, sizeof(buf), "uvSet%u", index);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

} // namespace common
