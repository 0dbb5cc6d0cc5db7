/*
 * Compresses textures to JPEG and decodes JPEG data through libjpeg. encodeJPG and decodeJPG hold
 * the C++ objects and throw, while compress and decompress keep to plain C data, since a libjpeg
 * error leaves their normal flow by longjmp. The two layers exchange malloc'ed buffers, which the
 * outer functions take over in a unique_ptr, and an error text of at most JMSG_LENGTH_MAX
 * characters. Decoding always turns the rows over; encoding does so only on request.
 */
#include "codecs/ImageCodecs.h"

#include "mdrx/StatusException.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace mdrx {
namespace detail {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to
// the setjmp of the calling function, which therefore holds no C++ objects with destructors.
struct ErrorManager {
    // Has to stay the first member: onError casts the jpeg_error_mgr pointer held by libjpeg back
    // to ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    // The message is formatted before the jump, because the setjmp branch destroys info before it
    // copies the text.
    std::longjmp(err->jump, 1);
}

void quiet(j_common_ptr) {}

// Compresses interleaved 8-bit rows (1 or 3 components); the result is malloc'ed by libjpeg.
bool compress(unsigned char const* pixels, unsigned width, unsigned height, int components, bool bottomRowFirst,
              unsigned char** out, unsigned long* outSize, char* message) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.output_message = quiet;
    // Set up before the compressor is created, so that errors in the calls below have a place to
    // return to.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer and size 0, as encodeJPG passes them, libjpeg allocates the memory and
    // enlarges it as needed; the caller has to free it.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space to be set already, and must run before jpeg_set_quality, whose tables
    // it would overwrite.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // For a height of 4 with bottomRowFirst, scanline 0 takes row 3 and scanline 3 takes row
        // 0.
        size_t row = bottomRowFirst ? height - 1 - cinfo.next_scanline : cinfo.next_scanline;
        JSAMPROW rowPtr = const_cast<unsigned char*>(pixels + row * stride);
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Decompresses to grey or RGB into a malloc'ed buffer, bottom row first.
bool decompress(unsigned char const* data, unsigned long size, unsigned char** pixels, unsigned* width,
                unsigned* height, int* components, char* message) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.output_message = quiet;
    // Volatile because it changes between setjmp and longjmp; a plain local would be indeterminate
    // in the error branch, and free could get a wrong pointer.
    unsigned char* volatile buffer = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(buffer);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Has to be set after the header is read and before decompression starts. libjpeg cannot
    // convert four-component CMYK data to RGB, so such files end in the error branch.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    size_t stride = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    buffer = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height + 1));
    if (buffer == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // The top scanline is read first and goes to the end of the buffer; the last one lands at
        // its start.
        JSAMPROW row = buffer + (cinfo.output_height - 1 - cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    *components = cinfo.output_components;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *pixels = buffer;
    return true;
}

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

} // namespace

std::vector<uint8_t> encodeJPG(Texture const& texture, bool topRowFirst) {
    Texture::PixelFormat f = texture.getFormat();
    uint32_t bpp = Texture::getBytesPerPixel(f);
    int components = (f == Texture::PF_GREY8 || f == Texture::PF_GREYA8) ? 1 : 3;
    std::vector<uint8_t> const& src = texture.getPixels();
    std::vector<uint8_t> stripped;
    unsigned char const* pixels = src.data();
    // Alpha formats have more bytes than components. With 4 bytes and 3 components, pixel 2 copies
    // bytes 8 to 10 and leaves out byte 11.
    if (static_cast<int>(bpp) != components) {
        size_t count = static_cast<size_t>(texture.getWidth()) * texture.getHeight();
        stripped.reserve(count * static_cast<size_t>(components));
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < components; ++c)
                stripped.push_back(src[i * bpp + static_cast<size_t>(c)]);
        pixels = stripped.data();
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    bool ok = compress(pixels, texture.getWidth(), texture.getHeight(), components, topRowFirst, &out, &size, message);
    // Taken over before ok is tested, so the buffer is freed on the throw and also if building the
    // vector fails.
    std::unique_ptr<unsigned char, FreeDeleter> owned(out);
    if (!ok)
        throw StatusException(mdr::STATUS_TEXTURE_ENCODER_FAILED, std::string("JPEG: ") + message);
    return std::vector<uint8_t>(out, out + size);
}

DecodedImage decodeJPG(std::vector<uint8_t> const& bytes) {
    unsigned char* pixels = nullptr;
    unsigned width = 0, height = 0;
    int components = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    bool ok = decompress(bytes.data(), static_cast<unsigned long>(bytes.size()), &pixels, &width, &height, &components,
                         message);
    // Null after a failure: decompress sets pixels only on success and frees its own buffer
    // otherwise.
    std::unique_ptr<unsigned char, FreeDeleter> owned(pixels);
    if (!ok)
        throw StatusException(mdr::STATUS_INVALID_ASSET, std::string("JPEG: ") + message);
    DecodedImage d;
    d.width = width;
    d.height = height;
    d.format = components == 1 ? Texture::PF_GREY8 : Texture::PF_RGB8;
    d.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * static_cast<size_t>(components));
    return d;
}

} // namespace detail
} // namespace mdrx
