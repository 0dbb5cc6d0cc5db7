/*
 * Holds the names of the option groups and the enumeration that numbers and describes them. Each
 * string and the enumeration are function-local statics, built on first call, so other static
 * initializers can use them regardless of the order in which source files are initialized.
 */
#include "EncoderOptions.h"

namespace EncoderOptions {
namespace Common {
namespace Groups {

std::wstring const& S_GENERAL() {
    static std::wstring const s(L"General Settings");
    return s;
}
std::wstring const& S_GRANULARITY() {
    static std::wstring const s(L"Granularity Settings");
    return s;
}
std::wstring const& S_GEOMETRY() {
    static std::wstring const s(L"Geometry Settings");
    return s;
}
std::wstring const& S_MATERIAL() {
    static std::wstring const s(L"Material Settings");
    return s;
}
std::wstring const& S_TEXTURE() {
    static std::wstring const s(L"Texture Settings");
    return s;
}
std::wstring const& S_ADVANCED() {
    static std::wstring const s(L"Advanced Settings");
    return s;
}
std::wstring const& S_LAYER() {
    static std::wstring const s(L"Layer Settings");
    return s;
}

mdrx::StringEnum const& getEnum() {
    static mdrx::StringEnum const GROUP_ENUM = [] {
        mdrx::StringEnum e;
        // These numbers must match the group argument of the option definitions in
        // EncoderOptions.h: MaxAtlasDim passes 4 and so belongs to the texture settings.
        // Renumbering here alone would move options to another group.
        e.addItem(0, S_GENERAL().c_str(), L"Generally used settings like file name, etc.");
        e.addItem(1, S_GRANULARITY().c_str(), L"Settings which influence the granularity of the exported data.");
        e.addItem(2, S_GEOMETRY().c_str(), L"Geometry processing options.");
        e.addItem(3, S_MATERIAL().c_str(), L"Material processing options.");
        e.addItem(4, S_TEXTURE().c_str(), L"Texture processing options.");
        e.addItem(5, S_ADVANCED().c_str(), L"Advanced or rarely used settings.");
        e.addItem(6, S_LAYER().c_str(), L"Per-layer settings.");
        return e;
    }();
    return GROUP_ENUM;
}

} // namespace Groups
} // namespace Common
} // namespace EncoderOptions
