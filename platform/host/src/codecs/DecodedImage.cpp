/*
 * Guards the memory use of the image decoders. They compare decodedSize with their limit first,
 * then fetch rows one by one from a RowBuffer, and finally take the pixels out flipped.
 */
#include "codecs/ImageCodecs.h"

#include <algorithm>
#include <limits>
#include <new>

namespace mdrx {
namespace detail {

ImageTooLarge::ImageTooLarge(char const* kind, uint32_t w, uint32_t h, uint64_t b, uint64_t l)
    : StatusException(mdr::STATUS_INVALID_ASSET, std::string(kind) + ": " + std::to_string(w) + " x " +
                                                     std::to_string(h) + " pixels take " + std::to_string(b) +
                                                     " bytes decoded, above the limit of " + std::to_string(l)),
      width(w), height(h), bytes(b), limit(l) {}

// Divides before multiplying, so no product can wrap around to a small number and slip under the
// caller's limit.
uint64_t decodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
    uint64_t const max = std::numeric_limits<uint64_t>::max();
    if (width != 0 && height > max / width)
        return max;
    uint64_t const pixels = width * height;
    if (bytesPerPixel != 0 && pixels > max / bytesPerPixel)
        return max;
    return pixels * bytesPerPixel;
}

// Failure comes back as null because the decoders call this between setjmp and C library code. A
// later call may reallocate, so earlier row pointers do not stay valid.
uint8_t* RowBuffer::row(size_t y) noexcept {
    if (y >= mHeight)
        return nullptr;
    if (y >= mRows) {
        size_t const needed = (y + 1) * mStride;
        try {
            // With 300-byte rows and 10000 of them, room grows from 1048576 to 2097152 bytes, then
            // to 3000000 instead of 4194304.
            if (needed > mPixels.capacity()) {
                // Twice the room each time (at least a megabyte), never more than the whole image.
                size_t const room = std::max({needed, 2 * mPixels.capacity(), size_t(1) << 20});
                mPixels.reserve(std::min(room, mHeight * mStride));
            }
            mPixels.resize(needed);
        } catch (std::bad_alloc const&) {
            return nullptr;
        } catch (std::length_error const&) {
            return nullptr;
        }
        mRows = y + 1;
    }
    return mPixels.data() + y * mStride;
}

std::vector<uint8_t> RowBuffer::takeBottomRowFirst() {
    // Swaps rows from both ends inwards; with three rows, 0 and 2 trade places and the middle one
    // stays.
    for (size_t top = 0, bottom = mRows; top + 1 < bottom; ++top, --bottom) {
        uint8_t* a = mPixels.data() + top * mStride;
        std::swap_ranges(a, a + mStride, mPixels.data() + (bottom - 1) * mStride);
    }
    mRows = 0;
    return std::move(mPixels);
}

} // namespace detail
} // namespace mdrx
