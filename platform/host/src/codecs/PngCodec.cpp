/*
 * Encodes and decodes PNG images in memory through libpng's simplified API, with 8 bits per
 * channel. Both directions start from a zeroed png_image, map pixel formats with pngFormat and
 * turn libpng's message into a StatusException. An ImageGuard frees what libpng attaches to the
 * image, also when an exception passes.
 */
#include "codecs/ImageCodecs.h"

#include "mdrx/StatusException.h"

#include <png.h>

#include <cstring>

namespace mdrx {
namespace detail {
namespace {

png_uint_32 pngFormat(Texture::PixelFormat f) {
    switch (f) {
    case Texture::PF_RGB8:
        return PNG_FORMAT_RGB;
    case Texture::PF_RGBA8:
        return PNG_FORMAT_RGBA;
    case Texture::PF_GREY8:
        return PNG_FORMAT_GRAY;
    case Texture::PF_GREYA8:
        return PNG_FORMAT_GA;
    default:
        return PNG_FORMAT_RGB;
    }
}

// The simplified API reports errors in the image instead of jumping out of C code.
struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

} // namespace

std::vector<uint8_t> encodePNG(Texture const& texture, bool topRowFirst) {
    png_image image;
    // Gives libpng the null opaque pointer it requires; png_image_free does nothing while that
    // pointer is null.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = texture.getWidth();
    image.height = texture.getHeight();
    image.format = pngFormat(texture.getFormat());
    ImageGuard guard{&image};
    // libpng counts strides in components, which equals bytes for these 8-bit formats.
    auto stride = static_cast<png_int_32>(texture.getWidth() * Texture::getBytesPerPixel(texture.getFormat()));
    // A negative stride tells libpng that the buffer starts with the bottom row.
    png_int_32 rowStride = topRowFirst ? -stride : stride;
    void const* pixels = texture.getPixels().data();
    // Room for the worst case, so the image is compressed once and not measured first.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> out(size);
    // size goes in as the capacity and comes back as the number of bytes written, to which out is
    // then cut.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, rowStride, nullptr))
        throw StatusException(mdr::STATUS_TEXTURE_ENCODER_FAILED, std::string("PNG: ") + image.message);
    out.resize(size);
    return out;
}

DecodedImage decodePNG(std::vector<uint8_t> const& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw StatusException(mdr::STATUS_INVALID_ASSET, std::string("PNG: ") + image.message);
    DecodedImage d;
    // The flags must be read before format is replaced below. At this point it describes the file;
    // the new value tells finish_read what to convert to, so 16-bit and palette files also come
    // out with 8 bits per channel.
    bool color = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    d.format =
        color ? (alpha ? Texture::PF_RGBA8 : Texture::PF_RGB8) : (alpha ? Texture::PF_GREYA8 : Texture::PF_GREY8);
    image.format = pngFormat(d.format);
    d.width = image.width;
    d.height = image.height;
    auto stride = static_cast<png_int_32>(d.width * Texture::getBytesPerPixel(d.format));
    d.pixels.resize(static_cast<size_t>(stride) * d.height);
    // The negative stride stores the bottom row first. No background colour is needed, because
    // alpha is kept where the file has it.
    if (!png_image_finish_read(&image, nullptr, d.pixels.data(), -stride, nullptr))
        throw StatusException(mdr::STATUS_INVALID_ASSET, std::string("PNG: ") + image.message);
    return d;
}

} // namespace detail
} // namespace mdrx
