#pragma once

#include "mdrx/StatusException.h"
#include "mdrx/Texture.h"

#include <cstddef>
#include <cstdint>
#include <istream>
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

// An image whose pixels would take more than the limit once decoded; thrown when its header has
// been read, before any room is taken for its pixels. Status 30.
class ImageTooLarge : public StatusException {
public:
    ImageTooLarge(char const* kind, uint32_t width, uint32_t height, uint64_t bytes, uint64_t limit);
    uint32_t width;
    uint32_t height;
    uint64_t bytes;
    uint64_t limit;
};

// Both throw ImageTooLarge for an image of more than `maxBytes` decoded, StatusException 2 when
// memory runs out and StatusException 30 with a message for data they cannot read, also for
// data that ends before the image does. The room for the pixels grows with the rows decoded.
DecodedImage decodePNG(std::vector<uint8_t> const& bytes, uint64_t maxBytes);
DecodedImage decodeJPG(std::vector<uint8_t> const& bytes, uint64_t maxBytes);

// Everything left in the stream, appended to `bytes`; false when the stream fails to read.
bool readAll(std::istream& stream, std::vector<uint8_t>& bytes);

// width * height * bytesPerPixel, or UINT64_MAX when that does not fit.
uint64_t decodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel);

// The rows of an image as a decoder produces them, top row first, each asked for in order (again
// for each pass of an interlaced image). The room grows with the rows asked for, so a file that
// ends early has not taken the memory of its whole image.
class RowBuffer {
public:
    // The size of a row and the number of rows, once the decoder knows them.
    void shape(size_t stride, size_t height) {
        mStride = stride;
        mHeight = height;
    }
    // Row y, or null when there is no memory for it.
    uint8_t* row(size_t y) noexcept;
    // The pixels of all rows, bottom row first.
    std::vector<uint8_t> takeBottomRowFirst();

private:
    size_t mStride = 0;
    size_t mHeight = 0;
    size_t mRows = 0;
    std::vector<uint8_t> mPixels;
};

} // namespace detail
} // namespace mdrx
