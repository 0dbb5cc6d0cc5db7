#pragma once

#include "mdr/Cache.h"
#include "mdr/Types.h"
#include "mdrx/URI.h"

#include <memory>

namespace mdrx {

// The host's access to content by URI.
namespace DataBackend {

// Whether the cache holds content of the type under the URI (false for a null cache or URI).
bool isCached(mdr::Cache* cache, mdr::ContentType type, std::shared_ptr<URI> const& uri);

} // namespace DataBackend
} // namespace mdrx
