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
// expanded); JPEG gives grey or RGB. Failures throw StatusException 30 with a message (also for
// data that ends before its image does), 2 when memory runs out.
namespace TextureReader {

// The host's limit on the size of a decoded texture: width x height x bytes per pixel of the
// format it is read into. An image above it is refused once its header is read, before room is
// taken for its pixels; below it, the room grows with the rows actually decoded. The default,
// 1 GiB, holds a 16384 x 16384 RGBA texture. Applies to every reader of the process.
constexpr uint64_t DEFAULT_MAX_DECODED_BYTES = uint64_t(1) << 30;
void setMaxDecodedBytes(uint64_t bytes);
uint64_t getMaxDecodedBytes();

// Opens the URI with DataBackend::openStream (its statuses pass on); the texture keeps the URI.
std::shared_ptr<Texture> read(std::shared_ptr<URI> const& uri);
std::shared_ptr<Texture> read(std::istream& stream, std::shared_ptr<URI> const& uri);
std::shared_ptr<Texture> decode(std::vector<uint8_t> const& bytes, std::shared_ptr<URI> const& uri);

} // namespace TextureReader
} // namespace mdrx
