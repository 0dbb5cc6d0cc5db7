#pragma once

#include "mdr/Object.h"
#include "mdr/Status.h"

#include <cstddef>

namespace mdr {

// Maps asset keys to URIs.
class ResolveMap : public Object {
public:
    virtual wchar_t const* const* getKeys(size_t* count, Status* stat = nullptr) const = 0;
    // The URI text of a key, or null with a status when the key is not there.
    virtual wchar_t const* getString(wchar_t const* key, Status* stat = nullptr) const = 0;

protected:
    ~ResolveMap() override = default;
};

} // namespace mdr
