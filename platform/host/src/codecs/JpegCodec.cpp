#include "codecs/ImageCodecs.h"

#include "mdrx/StatusException.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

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

// What decompress learnt before it stopped.
struct JpegHeader {
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
};

// A warning that the data ran out, or that a data segment ended early, ends the decode while
// more than the last row of blocks is still to come: libjpeg would make up the rest of the image.
struct DecodeErrorManager {
    ErrorManager base;
    bool rowsDone;
};

void onMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<DecodeErrorManager*>(info->err);
    int const code = info->err->msg_code;
    if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && info->is_decompressor && !err->rowsDone) {
        auto* d = reinterpret_cast<j_decompress_ptr>(info);
        if (d->input_iMCU_row + 1 < d->total_iMCU_rows) {
            std::snprintf(err->base.message, JMSG_LENGTH_MAX,
                          "the data ends before the image does (in block row %u of %u)", d->input_iMCU_row + 1,
                          d->total_iMCU_rows);
            std::longjmp(err->base.jump, 1);
        }
    }
    ++info->err->num_warnings;
}

// Decompresses to grey or RGB into `rows`, top row first, unless the image is above the limit.
bool decompress(unsigned char const* data, unsigned long size, uint64_t maxBytes, JpegHeader& header, RowBuffer& rows,
                char* message) {
    jpeg_decompress_struct cinfo;
    DecodeErrorManager err;
    cinfo.err = jpeg_std_error(&err.base.base);
    err.base.base.error_exit = onError;
    err.base.base.output_message = quiet;
    err.base.base.emit_message = onMessage;
    err.rowsDone = false;
    if (setjmp(err.base.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.base.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    header.width = cinfo.image_width;
    header.height = cinfo.image_height;
    header.components = cinfo.num_components == 1 ? 1 : 3;
    uint64_t const bytes = decodedSize(header.width, header.height, static_cast<uint64_t>(header.components));
    if (bytes > maxBytes) {
        header.tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // Progressive images keep all their coefficients (two bytes each) while they are read.
    uint64_t const working = std::min<uint64_t>(bytes, LONG_MAX / 4) * 2 + (uint64_t(64) << 20);
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(working, LONG_MAX));
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    rows.shape(static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components),
               cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.row(cinfo.output_scanline);
        if (row == nullptr) {
            header.outOfMemory = true;
            jpeg_destroy_decompress(&cinfo);
            return true;
        }
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Data missing after the last row (the end marker, say) takes nothing from the image.
    err.rowsDone = true;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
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

DecodedImage decodeJPG(std::vector<uint8_t> const& bytes, uint64_t maxBytes) {
    RowBuffer rows;
    JpegHeader header;
    char message[JMSG_LENGTH_MAX] = {0};
    bool const ok = decompress(bytes.data(), static_cast<unsigned long>(bytes.size()), maxBytes, header, rows, message);
    if (!ok)
        throw StatusException(mdr::STATUS_INVALID_ASSET, std::string("JPEG: ") + message);
    if (header.tooLarge)
        throw ImageTooLarge("JPEG", header.width, header.height,
                            decodedSize(header.width, header.height, static_cast<uint64_t>(header.components)),
                            maxBytes);
    if (header.outOfMemory)
        throw StatusException(mdr::STATUS_OUT_OF_MEM, "JPEG: out of memory for " + std::to_string(header.width) +
                                                          " x " + std::to_string(header.height) + " pixels");
    DecodedImage d;
    d.width = header.width;
    d.height = header.height;
    d.format = header.components == 1 ? Texture::PF_GREY8 : Texture::PF_RGB8;
    d.pixels = rows.takeBottomRowFirst();
    return d;
}

} // namespace detail
} // namespace mdrx
