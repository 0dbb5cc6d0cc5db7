#pragma once

#include "mdrx/Content.h"
#include "mdrx/URI.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mdrx {

// A decoded image with the URI it came from. A texture read from a file has a "file"
// URI; one held only in memory has a URI of the scheme URI::SCHEME_MEMORY. Pixels are
// stored row by row starting with the bottom row (v = 0), channels interleaved.
// Pixel formats 1 and 3 have no alpha channel.
class Texture : public Content {
public:
    enum PixelFormat : int { PF_UNKNOWN = 0, PF_RGB8 = 1, PF_RGBA8 = 2, PF_GREY8 = 3, PF_GREYA8 = 4 };

    Texture(std::shared_ptr<URI> uri, uint32_t width, uint32_t height, PixelFormat format, std::vector<uint8_t> pixels);
    ~Texture() override;

    // A texture is valid when it has a valid URI, a known format and pixels for every texel.
    virtual bool isValid() const;
    std::shared_ptr<URI> const& getURI() const { return mURI; }
    PixelFormat getFormat() const { return mFormat; }
    bool hasAlpha() const { return hasAlpha(mFormat); }
    static bool hasAlpha(PixelFormat format) { return format == PF_RGBA8 || format == PF_GREYA8; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    std::vector<uint8_t> const& getPixels() const { return mPixels; }
    static uint32_t getBytesPerPixel(PixelFormat format);

    // Ordering by content: URI text, then size, format and pixels.
    virtual bool operator<(Texture const& other) const;

private:
    std::shared_ptr<URI> mURI;
    uint32_t mWidth;
    uint32_t mHeight;
    PixelFormat mFormat;
    std::vector<uint8_t> mPixels;
};

} // namespace mdrx
