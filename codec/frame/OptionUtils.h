#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"
#include "mdrx/StatusException.h"

#include <string>

namespace common {

// Reads a string option as UTF-8; false (and `out` untouched) when the host cannot give it.
bool getStringOption(mdr::AttributeMap const* map, std::wstring const& key, std::string& out);

// The callbacks as the kind an encoder needs; status 27 when they are null or of another kind.
template <typename T> T* getCastCallbacks(mdr::Callbacks* callbacks) {
    T* cast = dynamic_cast<T*>(callbacks);
    if (cast == nullptr)
        throw mdrx::StatusException(mdr::STATUS_INVALID_CALLBACKS);
    return cast;
}

} // namespace common
