/*
 * Encodes small images in memory, so that tests can embed or write them without image files of
 * their own. Pixels come in as tightly packed rows, and the finished file comes back as bytes in a
 * string.
 */
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// A JPEG file of a grey image given row by row from the top.
inline std::string jpg(uint32_t width, uint32_t height, std::vector<uint8_t> const& grey) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error manager ends the process on a fatal error, so there is no failure path
    // here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null lets the library allocate the buffer and set both variables; freeing it
    // is then up to this function.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space, which must be set before.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (uint32_t y = 0; y < height; ++y) {
        auto row = const_cast<JSAMPLE*>(grey.data() + y * width);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Frees the buffer even if making the string throws.
    std::unique_ptr<unsigned char, void (*)(void*)> owned(buffer, std::free);
    return std::string(reinterpret_cast<char const*>(buffer), size);
}

} // namespace images
