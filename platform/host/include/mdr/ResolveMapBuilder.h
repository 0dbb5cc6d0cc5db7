#pragma once

#include "mdr/Object.h"
#include "mdr/ResolveMap.h"
#include "mdr/Status.h"

namespace mdr {

// Collects key -> URI entries and makes resolve maps of them. Keys keep the order in
// which they were first added.
class ResolveMapBuilder : public Object {
public:
    static ResolveMapBuilder* create(Status* stat = nullptr);

    // replace 1: a key added again takes the new URI; 0: the first URI stays.
    // A null key or URI answers STATUS_INVALID_ARGUMENT.
    virtual Status addEntry(wchar_t const* key, wchar_t const* uri, int replace = 1) = 0;
    // A new map of the entries so far (released with destroy()).
    virtual ResolveMap const* createResolveMap(Status* stat = nullptr) const = 0;

protected:
    ~ResolveMapBuilder() override = default;
};

} // namespace mdr
