#pragma once

#include "mdrx/Texture.h"
#include "mdrx/URI.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace mdrx {

// Reads PNG and JPEG images into textures (the format is told by the data, not the name).
// PNG keeps grey, grey+alpha, RGB and RGBA at 8 bits (16-bit channels are reduced, palettes
// expanded); JPEG gives grey or RGB. Failures throw StatusException 30 with a message.
namespace TextureReader {

// Opens the URI with DataBackend::openStream (its statuses pass on); the texture keeps the URI.
std::shared_ptr<Texture> read(std::shared_ptr<URI> const& uri);
std::shared_ptr<Texture> read(std::istream& stream, std::shared_ptr<URI> const& uri);
std::shared_ptr<Texture> decode(std::vector<uint8_t> const& bytes, std::shared_ptr<URI> const& uri);

} // namespace TextureReader
} // namespace mdrx
