#pragma once

// Encoder options as tests write them: typed values by key, set on a host attribute map builder.

#include "mdr/AttributeMap.h"

#include <map>
#include <string>
#include <variant>

namespace testsupport {

using OptionValue = std::variant<bool, int, double, std::wstring>;
using Options = std::map<std::wstring, OptionValue>;

// Sets every option on the builder with the setter of its type.
inline void setOptions(mdr::AttributeMapBuilder& builder, Options const& options) {
    for (auto const& kv : options) {
        wchar_t const* key = kv.first.c_str();
        if (auto const* b = std::get_if<bool>(&kv.second))
            builder.setBool(key, *b);
        else if (auto const* i = std::get_if<int>(&kv.second))
            builder.setInt(key, *i);
        else if (auto const* d = std::get_if<double>(&kv.second))
            builder.setFloat(key, *d);
        else
            builder.setString(key, std::get<std::wstring>(kv.second).c_str());
    }
}

} // namespace testsupport
