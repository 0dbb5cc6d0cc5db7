#include "codecs/ImageCodecs.h"

#include "mdrx/StatusException.h"

#include <png.h>

#include <cstdio>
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

namespace {

struct PngInput {
    uint8_t const* data;
    size_t size;
    size_t position = 0;
    char message[200] = {0};
};

void readInput(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (in->size - in->position < count)
        png_error(png, "the data ends before the image does");
    std::memcpy(out, in->data + in->position, count);
    in->position += count;
}

// libpng reports errors through a function that must not return; it jumps back to the setjmp
// of readRows, which therefore holds no C++ objects with destructors.
void onError(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof(in->message), "%s", message);
    png_longjmp(png, 1);
}

void quiet(png_structp, png_const_charp) {}

// What readRows learnt before it stopped.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    Texture::PixelFormat format = Texture::PF_UNKNOWN;
    bool tooLarge = false;
    bool outOfMemory = false;
};

// The header, then (unless the image is above the limit) the rows into `rows`. Converts as libpng's simplified reader
// does for 8-bit output in the file's own channels: palettes and transparency expanded, 16-bit channels scaled (they
// count as linear without a gAMA chunk), gamma converted to sRGB, unused chunks skipped. False on a libpng error, with
// its message in the input.
bool readRows(png_structp png, png_infop info, uint64_t maxBytes, PngHeader& header, RowBuffer& rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    static png_byte const used[] = {98,  75, 71, 68, 0, 99,  72, 82, 77, 0, 103, 65, 77, 65, 0,  // bKGD cHRM gAMA
                                    105, 67, 67, 80, 0, 115, 66, 73, 84, 0, 115, 82, 71, 66, 0}; // iCCP sBIT sRGB
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, used, static_cast<int>(sizeof(used) / 5));
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    int const colorType = png_get_color_type(png, info);
    int const bitDepth = png_get_bit_depth(png, info);
    bool const color = (colorType & PNG_COLOR_MASK_COLOR) != 0;
    bool const alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.format =
        color ? (alpha ? Texture::PF_RGBA8 : Texture::PF_RGB8) : (alpha ? Texture::PF_GREYA8 : Texture::PF_GREY8);
    uint32_t const channels = Texture::getBytesPerPixel(header.format);
    if (decodedSize(header.width, header.height, channels) > maxBytes) {
        header.tooLarge = true;
        return true;
    }

    png_set_expand(png);
    // The default gamma of a file without gAMA: linear for 16-bit channels, sRGB otherwise.
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, bitDepth == 16 ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (bitDepth == 16)
        png_set_scale_16(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    int const passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t const stride = static_cast<size_t>(header.width) * channels;
    if (png_get_rowbytes(png, info) != stride)
        png_error(png, "unexpected row size after conversion");
    rows.shape(stride, header.height);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < header.height; ++y) {
            uint8_t* row = rows.row(y);
            if (row == nullptr) {
                header.outOfMemory = true;
                return true;
            }
            png_read_row(png, row, nullptr);
        }
    return true;
}

struct ReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

} // namespace

DecodedImage decodePNG(std::vector<uint8_t> const& bytes, uint64_t maxBytes) {
    PngInput in{bytes.data(), bytes.size()};
    ReadGuard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, onError, quiet);
    if (guard.png != nullptr)
        guard.info = png_create_info_struct(guard.png);
    if (guard.png == nullptr || guard.info == nullptr)
        throw StatusException(mdr::STATUS_OUT_OF_MEM, "PNG: out of memory");
    png_set_read_fn(guard.png, &in, readInput);

    // Outside readRows, which libpng may leave by a jump.
    RowBuffer rows;
    PngHeader header;
    bool const ok = readRows(guard.png, guard.info, maxBytes, header, rows);
    if (!ok)
        throw StatusException(mdr::STATUS_INVALID_ASSET, std::string("PNG: ") + in.message);
    if (header.tooLarge)
        throw ImageTooLarge("PNG", header.width, header.height,
                            decodedSize(header.width, header.height, Texture::getBytesPerPixel(header.format)),
                            maxBytes);
    if (header.outOfMemory)
        throw StatusException(mdr::STATUS_OUT_OF_MEM, "PNG: out of memory for " + std::to_string(header.width) + " x " +
                                                          std::to_string(header.height) + " pixels");
    DecodedImage d;
    d.width = header.width;
    d.height = header.height;
    d.format = header.format;
    d.pixels = rows.takeBottomRowFirst();
    return d;
}

} // namespace detail
} // namespace mdrx
