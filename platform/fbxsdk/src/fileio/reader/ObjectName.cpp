/*
 * Both results are views into the packed string, which must outlive them.
 */
#include "ObjectName.h"

namespace fbxsdk::reader {

std::pair<std::string_view, std::string_view> SplitObjectName(std::string_view packed, bool binary) {
    if (binary) {
        // The explicit length keeps the leading zero byte from ending the separator.
        const size_t at = packed.find(std::string_view("\0\1", 2));
        if (at == std::string_view::npos)
            return {packed, {}};
        return {packed.substr(0, at), packed.substr(at + 2)};
    }
    const size_t at = packed.find("::");
    if (at == std::string_view::npos)
        return {packed, {}};
    return {packed.substr(at + 2), packed.substr(0, at)};
}

} // namespace fbxsdk::reader
