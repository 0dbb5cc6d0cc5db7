#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace images {

// A PNG file of an RGB image given row by row from the top.
inline std::string png(uint32_t width, uint32_t height, std::vector<uint8_t> const& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The first call has no buffer and only works out the size; the second fills a buffer of that
    // size.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, &out[0], &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

// A JPEG file of a grey (or, with 3 components, RGB) image given row by row from the top.
inline std::string jpg(uint32_t width, uint32_t height, std::vector<uint8_t> const& samples, int components = 1) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (uint32_t y = 0; y < height; ++y) {
        auto row = const_cast<JSAMPLE*>(samples.data() + size_t(y) * width * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::unique_ptr<unsigned char, void (*)(void*)> owned(buffer, std::free);
    return std::string(reinterpret_cast<char const*>(buffer), size);
}

// A PNG header of width x height RGB pixels followed by the first `rows` rows (of zeros): the
// data ends there, long before the image does.
inline std::string pngBomb(uint32_t width, uint32_t height, uint32_t rows = 4) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](char const* kind, std::string const& data) {
        std::string body = std::string(kind, 4) + data;
        uLong crc = crc32(0, reinterpret_cast<Bytef const*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    std::string const raw((3 * size_t(width) + 1) * rows, '\0');
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::string idat(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(&idat[0]), &packed, reinterpret_cast<Bytef const*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    idat.resize(packed);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5)) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

// A small grey (or RGB) JPEG whose frame header claims width x height pixels: its data holds
// the blocks of 16 x 16 pixels only.
inline std::string jpgBomb(uint16_t width, uint16_t height, int components = 1) {
    std::string file = jpg(16, 16, std::vector<uint8_t>(256 * size_t(components), 128), components);
    size_t const sof = file.find("\xff\xc0");
    if (sof == std::string::npos)
        throw std::runtime_error("no baseline frame header");
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xff);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xff);
    return file;
}

} // namespace images
