// The host's PNG and JPEG reading: what it makes of every kind of PNG, its limit on the decoded
// size, and files that end before their image does.
#include "Images.h"

#include "mdrx/StatusException.h"
#include "mdrx/TextureReader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <random>

namespace {

using mdrx::Texture;
using mdrx::TextureReader::decode;

std::vector<uint8_t> bytesOf(std::string const& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The limit for the length of a test, the default again afterwards.
struct Limit {
    explicit Limit(uint64_t bytes) { mdrx::TextureReader::setMaxDecodedBytes(bytes); }
    ~Limit() { mdrx::TextureReader::setMaxDecodedBytes(mdrx::TextureReader::DEFAULT_MAX_DECODED_BYTES); }
};

// A PNG of random samples in any colour type, bit depth and interlacing, with optional palette,
// transparency and colour-space chunks.
struct PngSpec {
    char const* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;
    double gamma = 0; // a gAMA chunk when not 0
    bool srgb = false;
};

std::string writePng(PngSpec const& spec, uint32_t width, uint32_t height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png write");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::mt19937 rng(static_cast<unsigned>(spec.colorType * 100 + spec.bitDepth));
    int const entries = 1 << std::min(spec.bitDepth, 8);
    std::vector<png_color> palette(static_cast<size_t>(entries));
    for (png_color& c : palette)
        c = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()), static_cast<png_byte>(rng())};
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), entries);
    if (spec.transparency) {
        std::vector<png_byte> alphas(static_cast<size_t>(entries / 2));
        for (png_byte& a : alphas)
            a = static_cast<png_byte>(rng());
        png_color_16 key{};
        key.gray = key.red = key.green = key.blue = 1;
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), &key);
    }
    if (spec.gamma != 0)
        png_set_gAMA(png, info, spec.gamma);
    if (spec.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    size_t const rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
    for (auto& row : rows)
        for (png_byte& b : row)
            b = static_cast<png_byte>(rng() % 4 == 0 ? 1 : rng()); // some samples hit the colour key
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE && spec.bitDepth == 8)
        for (auto& row : rows)
            for (png_byte& b : row)
                b = static_cast<png_byte>(b % entries);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What libpng's simplified reader makes of the file, top row first, in the format the host chooses.
std::vector<uint8_t> simplifiedRead(std::string const& file, Texture::PixelFormat format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    image.format = format == Texture::PF_RGBA8    ? PNG_FORMAT_RGBA
                   : format == Texture::PF_RGB8   ? PNG_FORMAT_RGB
                   : format == Texture::PF_GREYA8 ? PNG_FORMAT_GA
                                                  : PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
    return pixels;
}

std::vector<uint8_t> topRowFirst(Texture const& t) {
    size_t const stride = size_t(t.getWidth()) * Texture::getBytesPerPixel(t.getFormat());
    std::vector<uint8_t> out;
    for (size_t y = t.getHeight(); y-- > 0;)
        out.insert(out.end(), t.getPixels().begin() + static_cast<std::ptrdiff_t>(y * stride),
                   t.getPixels().begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    return out;
}

TEST(TextureReader, EveryKindOfPngReadsAsLibpngsSimplifiedReaderReadsIt) {
    // The samples of a spec are the same with and without interlacing.
    std::vector<PngSpec> const specs = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2},
        {"grey 4-bit with a colour key", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
        {"grey 16-bit with gamma 1/2.2", PNG_COLOR_TYPE_GRAY, 16, false, false, 1 / 2.2},
        {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8},
        {"RGB 8-bit with a colour key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 8-bit with gamma 1.0", PNG_COLOR_TYPE_RGB, 8, false, false, 1.0},
        {"RGB 8-bit marked sRGB", PNG_COLOR_TYPE_RGB, 8, false, false, 0, true},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
        {"RGB 16-bit interlaced", PNG_COLOR_TYPE_RGB, 16, true},
        {"RGBA 8-bit", PNG_COLOR_TYPE_RGBA, 8},
        {"RGBA 8-bit interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
        {"RGBA 16-bit with gamma 0.8", PNG_COLOR_TYPE_RGBA, 16, false, false, 0.8},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette 8-bit with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 8-bit with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    for (PngSpec const& spec : specs) {
        SCOPED_TRACE(spec.name);
        std::string const file = writePng(spec, 37, 23);
        std::shared_ptr<Texture> t = decode(bytesOf(file), nullptr);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getWidth(), 37u);
        EXPECT_EQ(t->getHeight(), 23u);
        bool const color = (spec.colorType & PNG_COLOR_MASK_COLOR) != 0;
        bool const alpha = (spec.colorType & PNG_COLOR_MASK_ALPHA) != 0 || spec.transparency;
        EXPECT_EQ(t->getFormat(), color ? (alpha ? Texture::PF_RGBA8 : Texture::PF_RGB8)
                                        : (alpha ? Texture::PF_GREYA8 : Texture::PF_GREY8));
        // An interlaced file against the same image stored without interlacing: the simplified
        // reader itself errs on interlaced files of 16-bit channels.
        PngSpec plain = spec;
        plain.interlaced = false;
        EXPECT_EQ(topRowFirst(*t), simplifiedRead(writePng(plain, 37, 23), t->getFormat()));
    }
}

TEST(TextureReader, ImagesAboveTheLimitAreRefusedWhenTheirHeaderIsRead) {
    // 30,000 x 30,000 RGB (PNG) and grey (JPEG) pixels, in a few hundred bytes.
    struct Bomb {
        char const* name;
        std::string file;
        char const* size;
    };
    for (Bomb const& bomb : {Bomb{"PNG", images::pngBomb(30000, 30000), "2700000000 bytes"},
                             Bomb{"JPEG", images::jpgBomb(30000, 30000), "900000000 bytes"}}) {
        SCOPED_TRACE(bomb.name);
        EXPECT_LT(bomb.file.size(), 1000u);
        Limit limit(500u << 20);
        try {
            decode(bytesOf(bomb.file), nullptr);
            ADD_FAILURE() << "decoded";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_ASSET);
            EXPECT_NE(std::strstr(e.what(), "30000 x 30000 pixels"), nullptr) << e.what();
            EXPECT_NE(std::strstr(e.what(), bomb.size), nullptr) << e.what();
        }
    }
    EXPECT_EQ(mdrx::TextureReader::getMaxDecodedBytes(), uint64_t(1) << 30);

    // The limit counts the bytes of the format read into: a palette with transparency is RGBA.
    std::string const rgba = writePng({"palette", PNG_COLOR_TYPE_PALETTE, 8, false, true}, 100, 10);
    {
        Limit limit(4000);
        EXPECT_EQ(decode(bytesOf(rgba), nullptr)->getPixels().size(), 4000u);
    }
    {
        Limit limit(3999);
        EXPECT_THROW(decode(bytesOf(rgba), nullptr), mdrx::StatusException);
    }
}

size_t peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

TEST(TextureReader, AFileThatEndsEarlyFailsBeforeTheRoomOfItsImageIsTaken) {
    // Within a limit that lets them through, the bombs fail as soon as their data ends, having
    // taken room for the rows decoded until then only.
    Limit limit(uint64_t(16) << 30);
    size_t const before = peakBytes();
    for (auto const& [file, reason] :
         {std::make_pair(images::pngBomb(30000, 30000), "PNG: Not enough image data"),
          std::make_pair(images::jpgBomb(30000, 30000), "JPEG: the data ends before the image does")}) {
        try {
            decode(bytesOf(file), nullptr);
            ADD_FAILURE() << "decoded";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_ASSET);
            EXPECT_NE(std::strstr(e.what(), reason), nullptr) << e.what();
        }
    }
    EXPECT_LT(peakBytes(), before + (size_t(64) << 20));
}

TEST(TextureReader, FilesCutShortFailUnlessOnlyTheirEndMarkerIsMissing) {
    std::vector<uint8_t> grey(64 * 64);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 7);
    std::string const jpg = images::jpg(64, 64, grey);
    std::string const rgbPng = writePng({"RGB", PNG_COLOR_TYPE_RGB, 8}, 64, 64);
    ASSERT_EQ(jpg.substr(jpg.size() - 2), "\xff\xd9");
    ASSERT_EQ(rgbPng.substr(rgbPng.size() - 12, 8), std::string("\0\0\0\0IEND", 8));

    auto const fullJpg = decode(bytesOf(jpg), nullptr)->getPixels();
    auto const fullPng = decode(bytesOf(rgbPng), nullptr)->getPixels();
    // Without the end marker (or the end chunk) the image is all there.
    EXPECT_EQ(decode(bytesOf(jpg.substr(0, jpg.size() - 2)), nullptr)->getPixels(), fullJpg);
    EXPECT_EQ(decode(bytesOf(rgbPng.substr(0, rgbPng.size() - 12)), nullptr)->getPixels(), fullPng);
    // Cut in the middle of the image data, they fail.
    for (std::string const& cut : {jpg.substr(0, jpg.size() * 2 / 3), rgbPng.substr(0, rgbPng.size() * 2 / 3)}) {
        try {
            decode(bytesOf(cut), nullptr);
            ADD_FAILURE() << "decoded " << cut.size() << " bytes";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_ASSET) << e.what();
        }
    }
}

} // namespace
