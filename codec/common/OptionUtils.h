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

// The enumerant id of an enumerated option's value; unreadable or unknown values give the fallback id.
template <typename T> int readEnumId(mdr::AttributeMap const* map, int fallbackId) {
    std::wstring value;
    if (!readString(map, T::KEY(), value))
        return fallbackId;
    int id = T::ENUMERANTS().getIdByValue(value.c_str());
    return id < 0 ? fallbackId : id;
}

// The callbacks as the kind an encoder needs; status 27 when they are null or of another kind.
template <typename T> T* getCastCallbacks(mdr::Callbacks* callbacks) {
    T* cast = dynamic_cast<T*>(callbacks);
    if (cast == nullptr)
        throw mdrx::StatusException(mdr::STATUS_INVALID_CALLBACKS);
    return cast;
}

} // namespace common
