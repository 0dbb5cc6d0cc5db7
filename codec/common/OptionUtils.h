#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"
#include "mdrx/StatusException.h"

#include <cstdint>
#include <string>

namespace common {

// Reads a string option as UTF-8; false (and `out` untouched) when the host cannot give it.
bool getStringOption(mdr::AttributeMap const* map, std::wstring const& key, std::string& out);

// Typed reads of an option map; an unreadable value (or no map) gives the fallback.
bool readBool(mdr::AttributeMap const* map, std::wstring const& key, bool fallback);
int32_t readInt(mdr::AttributeMap const* map, std::wstring const& key, int32_t fallback);
double readFloat(mdr::AttributeMap const* map, std::wstring const& key, double fallback);
bool readString(mdr::AttributeMap const* map, std::wstring const& key, std::wstring& out);

// Reads of an option declared in EncoderOptions: an unreadable value gives the declaration's default.
template <typename T> bool readBoolOption(mdr::AttributeMap const* map) {
    return readBool(map, T::KEY(), T::DEFAULT_VALUE());
}
// An enumerated option's value; unknown values too give the default.
template <typename T> typename T::Value readEnum(mdr::AttributeMap const* map) {
    std::wstring value;
    if (!readString(map, T::KEY(), value))
        return T::DEFAULT_VALUE();
    int id = T::ENUMERANTS().getIdByValue(value.c_str());
    return id < 0 ? T::DEFAULT_VALUE() : static_cast<typename T::Value>(id);
}
// The enumerant text of an enumerated option's value.
template <typename T> wchar_t const* enumText(typename T::Value value) {
    return T::ENUMERANTS().getCValueById(static_cast<int>(value));
}

// The callbacks as the kind an encoder needs; status 27 when they are null or of another kind.
template <typename T> T* getCastCallbacks(mdr::Callbacks* callbacks) {
    T* cast = dynamic_cast<T*>(callbacks);
    if (cast == nullptr)
        throw mdrx::StatusException(mdr::STATUS_INVALID_CALLBACKS);
    return cast;
}

} // namespace common
