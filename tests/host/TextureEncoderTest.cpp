/*
 * Runs the host's PNG and JPEG texture encoders and reads their files back. Options pass through
 * the encoder's validator first, then the encoder writes through file callbacks into a temporary
 * folder. The files are read with libpng and libjpeg directly, so a mistake shared by the host's
 * encoder and reader cannot hide; one last test does go through the host's reader. Textures hold
 * their bottom row first and image files their top row first, which is why the flip option matters
 * in nearly every check of pixels.
 */
#include "mdr/Callbacks.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"
#include "mdrx/TextureReader.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <png.h>

namespace {

namespace fs = boost::filesystem;
using mdrx::MDRUtils::ObjectPtr;
std::wstring const PNG_ID(L"com.talo.mdr.codecs.PNGEncoder");
std::wstring const JPG_ID(L"com.talo.mdr.codecs.JPGEncoder");

// The pixels are given bottom row first. Their number is not checked against the size and format,
// which lets a test build an invalid texture on purpose.
std::shared_ptr<mdrx::Texture> texture(uint32_t w, uint32_t h, mdrx::Texture::PixelFormat f, std::vector<uint8_t> px,
                                       std::wstring const& uri = L"memory:/t") {
    return std::make_shared<mdrx::Texture>(mdrx::URI::create(uri), w, h, f, std::move(px));
}

// A width of 0 means that the file could not be read, since the readers return a default Image on
// failure.
struct Image {
    uint32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> rows; // top row first, as in the file
};

Image readPng(fs::path const& p) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // libpng refuses an image struct whose version is not set, and the remaining fields have to be
    // zero before the first call.
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&image, p.string().c_str()))
        return out;
    // The format is left as libpng found it in the file, so the channel count tells what the
    // encoder wrote: 4 for RGBA, 1 for grey. Setting another format here would convert the pixels
    // and hide that.
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    out.width = image.width;
    out.height = image.height;
    out.rows.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which matches the size reserved above. A
    // failure halfway drops the partial data.
    if (!png_image_finish_read(&image, nullptr, out.rows.data(), 0, nullptr))
        out = Image();
    return out;
}

Image readJpeg(fs::path const& p) {
    Image out;
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    if (f == nullptr)
        return out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // The decoder reads from this handle as it goes, so the file is closed only after the decoder
    // is destroyed.
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output fields are filled in by jpeg_start_decompress, so the buffer can be sized only
    // after that call.
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.channels = static_cast<uint32_t>(cinfo.output_components);
    out.rows.resize(static_cast<size_t>(out.width) * out.height * out.channels);
    // jpeg_read_scanlines advances output_scanline, so the row's address is worked out afresh
    // before each call and the loop needs no counter of its own.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rows.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * out.channels;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return out;
}

class TextureEncoders : public ::testing::Test {
protected:
    // The percent signs are replaced by random hex digits, so each test gets a folder of its own
    // and parallel runs do not meet.
    TextureEncoders() : root(fs::temp_directory_path() / fs::unique_path("mdr-textures-%%%%-%%%%")) {
        cb.reset(
            mdr::FileOutputCallbacks::create(root.wstring().c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE, nullptr));
    }
    ~TextureEncoders() override {
        // The callbacks write below the root, so they are released before the folder is deleted.
        cb.reset();
        fs::remove_all(root);
    }

    // Builds the options as a user would give them and returns what the encoder's validator makes
    // of them. Names and values may come back changed, so tests look at the result and not at what
    // they passed in.
    ObjectPtr<mdr::AttributeMap const> validated(std::wstring const& id, std::wstring const& name, bool flip = true,
                                                 std::wstring const& existing = L"OVERWRITE") {
        ObjectPtr<mdr::EncoderInfo const> info(mdrx::ExtensionManager::instance().getEncoderInfo(id));
        ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        b->setString(L"textureName", name.c_str());
        b->setBool(L"textureFlipH", flip);
        b->setString(L"existingFiles", existing.c_str());
        ObjectPtr<mdr::AttributeMap const> user(b->createAttributeMap());
        return ObjectPtr<mdr::AttributeMap const>(info->createValidatedOptions(user.get()));
    }

    // Writes the texture and answers the file name the encoder used.
    std::wstring write(std::wstring const& id, std::shared_ptr<mdrx::Texture> const& t, std::wstring const& name,
                       bool flip = true, std::wstring const& existing = L"OVERWRITE") {
        auto options = validated(id, name, flip, existing);
        // The encoder gets the validated options, so the name returned below is the one it was
        // told to use, extension included.
        mdrx::ExtensionManager::instance().createEncoder(id, options.get(), cb.get())->encode({t});
        return options->getString(L"textureName");
    }

    fs::path root;
    ObjectPtr<mdr::FileOutputCallbacks> cb;
};

TEST_F(TextureEncoders, AreRegisteredByTheHostAsTextureEncoders) {
    auto ids = mdrx::ExtensionManager::instance().listEncoderIds();
    struct Case {
        std::wstring id, extensions;
    };
    for (Case const& c : {Case{PNG_ID, L".png;"}, Case{JPG_ID, L".jpg;.jpeg;"}}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end());
        ObjectPtr<mdr::EncoderInfo const> info(mdrx::ExtensionManager::instance().getEncoderInfo(c.id));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->getType(), mdr::CT_TEXTURE);
        EXPECT_EQ(std::wstring(info->getExtensions()), c.extensions);
        // The merit lies strictly between zero and the default, so an encoder registered with the
        // default merit has a higher one than these.
        EXPECT_GT(info->getMerit(), 0.0);
        EXPECT_LT(info->getMerit(), mdrx::ExtensionFactory::getDefaultMerit());
    }
}

TEST_F(TextureEncoders, ValidatorGivesLegalNamesWithTheEncodersExtension) {
    struct Case {
        std::wstring id, in, out;
    };
    // An accepted extension is kept in whatever case it has; otherwise the encoder's own is
    // appended, so "brick.tga" becomes "brick.tga.png". Characters such as '/' and ':' turn into
    // '_', trailing dots and spaces go, and a name with nothing before its extension becomes
    // "texture".
    Case const table[] = {{PNG_ID, L"wall", L"wall.png"},       {PNG_ID, L"wall.PNG", L"wall.PNG"},
                          {PNG_ID, L"a/b:c.png", L"a_b_c.png"}, {PNG_ID, L"", L"texture.png"},
                          {PNG_ID, L".png", L"texture.png"},    {PNG_ID, L"brick.tga", L"brick.tga.png"},
                          {JPG_ID, L"roof.jpeg", L"roof.jpeg"}, {JPG_ID, L"roof.png", L"roof.png.jpg"},
                          {JPG_ID, L"dots. ", L"dots.jpg"}};
    for (Case const& c : table) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(std::wstring(validated(c.id, c.in)->getString(L"textureName")), c.out);
    }
    auto v = validated(PNG_ID, L"x", true, L"SKIP");
    EXPECT_TRUE(v->getBool(L"textureFlipH"));
    EXPECT_EQ(std::wstring(v->getString(L"existingFiles")), L"SKIP");
    EXPECT_EQ(std::wstring(validated(PNG_ID, L"x", false, L"bogus")->getString(L"existingFiles")), L"OVERWRITE");

    // A flip flag of another type reads as false.
    ObjectPtr<mdr::EncoderInfo const> info(mdrx::ExtensionManager::instance().getEncoderInfo(PNG_ID));
    // The flag is set as a string, and the validated map still has to hold a bool under that key:
    // STATUS_OK below shows that the read found one.
    ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    b->setString(L"textureFlipH", L"true");
    ObjectPtr<mdr::AttributeMap const> user(b->createAttributeMap());
    ObjectPtr<mdr::AttributeMap const> out(info->createValidatedOptions(user.get()));
    mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
    EXPECT_FALSE(out->getBool(L"textureFlipH", &st));
    EXPECT_EQ(st, mdr::STATUS_OK);
}

TEST_F(TextureEncoders, PngKeepsSizePixelsAndAlphaAndFlipsRowsOnRequest) {
    // Three RGBA texels per row; the bottom row is stored first.
    std::vector<uint8_t> px = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,
                               101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
    auto t = texture(3, 2, mdrx::Texture::PF_RGBA8, px);
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        std::wstring name = write(PNG_ID, t, flip ? L"flipped" : L"as_stored", flip);
        Image img = readPng(root / fs::path(name));
        ASSERT_EQ(img.width, 3u);
        ASSERT_EQ(img.height, 2u);
        ASSERT_EQ(img.channels, 4u);
        // A row is 3 texels of 4 bytes, so the first 12 bytes of px are the bottom row. With the
        // flip the file must start with 101, 102, 103; without it, with 1, 2, 3.
        std::vector<uint8_t> bottom(px.begin(), px.begin() + 12), top(px.begin() + 12, px.end());
        std::vector<uint8_t> fileFirst(img.rows.begin(), img.rows.begin() + 12);
        EXPECT_EQ(fileFirst, flip ? top : bottom);
    }
}

TEST_F(TextureEncoders, JpgKeepsSizeAndColoursAndDropsAlpha) {
    // The halves meet at row 8. The samples are taken at rows 2 and 13, away from that edge, and a
    // tolerance of 12 allows for lossy coding.
    uint32_t const w = 16, h = 16;
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            bool upper = y >= h / 2; // stored bottom row first
            px.insert(px.end(), {uint8_t(upper ? 220 : 20), uint8_t(30), uint8_t(upper ? 20 : 200), uint8_t(255)});
        }
    std::wstring name = write(JPG_ID, texture(w, h, mdrx::Texture::PF_RGBA8, px), L"sky");
    EXPECT_EQ(name, L"sky.jpg");
    Image img = readJpeg(root / "sky.jpg");
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    ASSERT_EQ(img.channels, 3u);
    // Rows count from the top of the file and each pixel has 3 bytes: at(8, 13, 2) reads index (13
    // * 16 + 8) * 3 + 2 = 650.
    auto at = [&](uint32_t x, uint32_t y, int c) { return static_cast<int>(img.rows[(y * w + x) * 3 + c]); };
    EXPECT_NEAR(at(8, 2, 0), 220, 12); // the upper half, red, is at the top of the file
    EXPECT_NEAR(at(8, 2, 2), 20, 12);
    EXPECT_NEAR(at(8, 13, 0), 20, 12);
    EXPECT_NEAR(at(8, 13, 2), 200, 12);
}

TEST_F(TextureEncoders, SkipLeavesAnExistingFileAndFailuresAreStatuses) {
    { std::ofstream((root / "kept.png").string()) << "old"; }
    auto t = texture(1, 1, mdrx::Texture::PF_GREY8, {7});
    write(PNG_ID, t, L"kept.png", true, L"SKIP");
    std::ifstream in((root / "kept.png").string());
    // SKIP returns without an error, so the unchanged content is the only sign that nothing was
    // written.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");

    auto options = validated(PNG_ID, L"x.png");
    auto encoder = mdrx::ExtensionManager::instance().createEncoder(PNG_ID, options.get(), cb.get());
    try {
        // A 2 x 2 RGB8 texture needs 12 bytes and gets 3.
        encoder->encode({texture(2, 2, mdrx::Texture::PF_RGB8, {1, 2, 3})});
        ADD_FAILURE() << "an invalid texture was written";
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_ASSET);
    }
    // An encoder of this kind takes one texture per call, so two valid ones are refused as well.
    // Both failures aim at x.png, which must not exist afterwards.
    EXPECT_THROW(encoder->encode({t, t}), mdrx::StatusException);
    EXPECT_FALSE(fs::exists(root / "x.png"));
}

TEST_F(TextureEncoders, WrittenFilesReadBackThroughTheHostsReader) {
    struct Case {
        std::wstring id;
        mdrx::Texture::PixelFormat format;
        std::vector<uint8_t> px;
        mdrx::Texture::PixelFormat readAs;
    };
    Case const table[] = {
        {PNG_ID, mdrx::Texture::PF_GREYA8, {10, 20, 30, 40, 50, 60, 70, 80}, mdrx::Texture::PF_GREYA8},
        {PNG_ID, mdrx::Texture::PF_RGB8, std::vector<uint8_t>(12, 99), mdrx::Texture::PF_RGB8},
        {JPG_ID, mdrx::Texture::PF_GREY8, {128, 128, 128, 128}, mdrx::Texture::PF_GREY8}};
    for (Case const& c : table) {
        auto t = texture(2, 2, c.format, c.px);
        // The flip puts the top row first in the file and the reader turns it back, so the pixels
        // match the stored order again.
        std::wstring name = write(c.id, t, L"round", true);
        auto back = mdrx::TextureReader::read(
            mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode((root / fs::path(name)).wstring())));
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isValid());
        EXPECT_EQ(back->getWidth(), 2u);
        EXPECT_EQ(back->getFormat(), c.readAs);
        // Only PNG is lossless, so for JPEG the size and format are all that is compared.
        if (c.id == PNG_ID) {
            EXPECT_EQ(back->getPixels(), c.px);
        }
    }
    // Four bytes that start neither a PNG nor a JPEG file must be refused by an exception.
    EXPECT_THROW(mdrx::TextureReader::decode({1, 2, 3, 4}, mdrx::URI::create(L"memory:/x")), mdrx::StatusException);
}

} // namespace
