/*
 * Describes an image by URI, size, format and pixels, and supplies its validity check and
 * ordering.
 */
#include "mdrx/Texture.h"

#include <tuple>

namespace mdrx {

Texture::Texture(std::shared_ptr<URI> uri, uint32_t width, uint32_t height, PixelFormat format,
                 std::vector<uint8_t> pixels)
    : mURI(std::move(uri)), mWidth(width), mHeight(height), mFormat(format), mPixels(std::move(pixels)) {}

Texture::~Texture() = default;

// Zero marks a format without a known layout; isValid relies on it to reject such textures.
uint32_t Texture::getBytesPerPixel(PixelFormat format) {
    switch (format) {
    case PF_RGB8:
        return 3;
    case PF_RGBA8:
        return 4;
    case PF_GREY8:
        return 1;
    case PF_GREYA8:
        return 2;
    default:
        return 0;
    }
}

// The buffer must match exactly, without row padding: 4 x 2 pixels in PF_RGB8 need 24 bytes.
bool Texture::isValid() const {
    uint32_t bpp = getBytesPerPixel(mFormat);
    return mURI && mURI->isValid() && bpp > 0 && mWidth > 0 && mHeight > 0 &&
           mPixels.size() == static_cast<size_t>(mWidth) * mHeight * bpp;
}

// Pixels come last, so the buffers are compared only when everything else is equal.
bool Texture::operator<(Texture const& o) const {
    std::wstring const empty;
    std::wstring const& a = mURI ? mURI->wstring() : empty;
    std::wstring const& b = o.mURI ? o.mURI->wstring() : empty;
    return std::tie(a, mWidth, mHeight, mFormat, mPixels) < std::tie(b, o.mWidth, o.mHeight, o.mFormat, o.mPixels);
}

} // namespace mdrx
