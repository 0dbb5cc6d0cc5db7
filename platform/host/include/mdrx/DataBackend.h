#pragma once

#include "mdr/Cache.h"
#include "mdr/ResolveMap.h"
#include "mdr/Types.h"
#include "mdrx/Geometry.h"
#include "mdrx/Texture.h"
#include "mdrx/URI.h"

#include <istream>
#include <memory>
#include <string>

namespace mdrx {

// The host's access to content by URI.
namespace DataBackend {

// Whether the cache holds content of the type under the URI (false for a null cache or URI).
bool isCached(mdr::Cache* cache, mdr::ContentType type, std::shared_ptr<URI> const& uri);

// An open stream of the URI from the stream adaptor that takes it; the stream goes back to that
// adaptor when its last owner lets go. When the adaptor does not find the file of a composite
// URI whose path begins with '/' (status 6), the path without that '/' is tried once more.
// Throws StatusException 18 when no adaptor takes the URI, 8 when the stream cannot be opened,
// and passes the adaptor's own exceptions on.
std::shared_ptr<std::istream> openStream(std::shared_ptr<URI> const& uri);

// The texture a key names: the key is resolved (ResolveMap::resolveKeyWithURIFallback), the URI
// opened through the stream adaptors and read as PNG or JPEG. The texture is cached in `cache`
// (when not null) under the URI; a cached texture is answered without opening anything.
// Throws StatusException when the key does not resolve or the texture cannot be read; warning
// lines are appended to *warnings (when given).
std::shared_ptr<Texture> resolveTexture(mdr::Cache* cache, std::wstring const& key, mdr::ResolveMap const* map,
                                        std::wstring* warnings);

// The geometry a key names: the one cached under its URI, or else decoded by the decoder that
// takes the URI, which reads the URI's stream. The resolve-map provider
// that takes the URI adds its entries, anchored to the key (ResolveMap::anchorEmbeddedKey), to a
// copy of `map` that the decoder receives. The decoder's warnings are appended to *warnings; the
// first geometry it answers is cached under the URI. Throws StatusException 17 when no decoder
// takes the URI and 31 when it answers no geometry; exceptions of the decoder pass through.
std::shared_ptr<Geometry> resolveGeometry(mdr::Cache* cache, std::wstring const& key, mdr::ResolveMap const* map,
                                          std::wstring* warnings);

} // namespace DataBackend
} // namespace mdrx
