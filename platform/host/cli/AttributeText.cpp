// Host values as text for the command's output.

#include "Commands.h"

#include <sstream>

namespace mdrhost {

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string valueText(mdr::AttributeMap const* map, std::wstring const& key) {
    if (map == nullptr || !map->hasKey(key.c_str()))
        return "(none)";
    wchar_t const* k = key.c_str();
    size_t n = 0;
    std::string out;
    switch (map->getType(k)) {
    case mdr::Attributable::PT_BOOL:
        return map->getBool(k) ? "true" : "false";
    case mdr::Attributable::PT_INT:
        return std::to_string(map->getInt(k));
    case mdr::Attributable::PT_FLOAT:
        return number(map->getFloat(k));
    case mdr::Attributable::PT_STRING:
        return "\"" + narrow(map->getString(k)) + "\"";
    case mdr::Attributable::PT_FLOAT_ARRAY: {
        double const* v = map->getFloatArray(k, &n);
        for (size_t i = 0; i < n; ++i)
            out += (i ? ", " : "") + number(v[i]);
        return "[" + out + "]";
    }
    case mdr::Attributable::PT_INT_ARRAY: {
        int32_t const* v = map->getIntArray(k, &n);
        for (size_t i = 0; i < n; ++i)
            out += (i ? ", " : "") + std::to_string(v[i]);
        return "[" + out + "]";
    }
    case mdr::Attributable::PT_BOOL_ARRAY: {
        bool const* v = map->getBoolArray(k, &n);
        for (size_t i = 0; i < n; ++i)
            out += std::string(i ? ", " : "") + (v[i] ? "true" : "false");
        return "[" + out + "]";
    }
    case mdr::Attributable::PT_STRING_ARRAY: {
        wchar_t const* const* v = map->getStringArray(k, &n);
        for (size_t i = 0; i < n; ++i)
            out += (i ? ", \"" : "\"") + narrow(v[i]) + "\"";
        return "[" + out + "]";
    }
    default:
        return "(unknown type)";
    }
}

} // namespace mdrhost
