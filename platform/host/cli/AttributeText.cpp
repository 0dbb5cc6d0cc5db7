// Host values as text for the command's output.

#include "Commands.h"

#include <sstream>

namespace mdrhost {

std::string number(double v) {
    // Default stream formatting keeps six significant digits: 0.5 gives "0.5", while 1234567 gives
    // "1.23457e+06".
    std::ostringstream s;
    s << v;
    return s.str();
}

namespace {
// An array shows its first entries; a long one says how many it holds (the report has them all).
template <typename T, typename F> std::string arrayText(T const* v, size_t n, F item) {
    // Twelve entries are shown in full, but thirteen are cut to ten followed by "... (13 in all)",
    // so the note never stands for fewer than three entries.
    size_t const shown = n > 12 ? 10 : n;
    std::string out;
    for (size_t i = 0; i < shown; ++i)
        out += (i ? ", " : "") + item(v[i]);
    if (shown < n)
        out += ", ... (" + std::to_string(n) + " in all)";
    return "[" + out + "]";
}
} // namespace

std::string valueText(mdr::AttributeMap const* map, std::wstring const& key) {
    // A null map and a missing key read the same, so callers can pass an optional map without
    // testing it first.
    if (map == nullptr || !map->hasKey(key.c_str()))
        return "(none)";
    wchar_t const* k = key.c_str();
    // Filled by the array getters below with the number of entries, which arrayText needs because
    // the pointer alone carries no length.
    size_t n = 0;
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
        return arrayText(v, n, [](double x) { return number(x); });
    }
    case mdr::Attributable::PT_INT_ARRAY: {
        int32_t const* v = map->getIntArray(k, &n);
        return arrayText(v, n, [](int32_t x) { return std::to_string(x); });
    }
    case mdr::Attributable::PT_BOOL_ARRAY: {
        bool const* v = map->getBoolArray(k, &n);
        return arrayText(v, n, [](bool x) { return std::string(x ? "true" : "false"); });
    }
    case mdr::Attributable::PT_STRING_ARRAY: {
        wchar_t const* const* v = map->getStringArray(k, &n);
        // Strings are quoted one by one, so a comma inside an entry can be told from the
        // separator.
        return arrayText(v, n, [](wchar_t const* x) { return "\"" + narrow(x) + "\""; });
    }
    default:
        return "(unknown type)";
    }
}

} // namespace mdrhost
