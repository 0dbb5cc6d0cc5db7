#pragma once

#include "mdrx/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mdrx {
namespace detail {

// PNG and JPEG in memory. Textures keep their bottom row first; `topRowFirst` writes the
// rows the other way round, so that an image viewer shows the texture upright.
std::vector<uint8_t> encodePNG(Texture const& texture, bool topRowFirst);
// Alpha channels are dropped: JPEG has none. Quality 90.
std::vector<uint8_t> encodeJPG(Texture const& texture, bool topRowFirst);

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    Texture::PixelFormat format = Texture::PF_UNKNOWN;
    std::vector<uint8_t> pixels; // bottom row first
};
// Both throw StatusException 30 with a message for data they cannot read.
DecodedImage decodePNG(std::vector<uint8_t> const& bytes);
DecodedImage decodeJPG(std::vector<uint8_t> const& bytes);

} // namespace detail
} // namespace mdrx
