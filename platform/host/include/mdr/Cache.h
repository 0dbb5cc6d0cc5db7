#pragma once

#include "mdr/Object.h"
#include "mdr/Status.h"
#include "mdr/Types.h"
#include "mdrx/Content.h"

#include <memory>

namespace mdr {

// Content the host keeps for a generate run (reused assets, read textures), keyed by
// content type and URI text.
class Cache : public Object {
public:
    static Cache* create(Status* stat = nullptr);

    // Replaces whatever was cached under the same type and URI.
    virtual void insert(ContentType type, wchar_t const* uri, std::shared_ptr<mdrx::Content> content) = 0;
    // Empty when nothing is cached under the type and URI.
    virtual std::shared_ptr<mdrx::Content> get(ContentType type, wchar_t const* uri) const = 0;
    virtual bool contains(ContentType type, wchar_t const* uri) const = 0;
    virtual void clear() = 0;

protected:
    ~Cache() override = default;
};

} // namespace mdr
