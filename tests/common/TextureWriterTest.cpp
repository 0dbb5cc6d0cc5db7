// Choice of texture encoder, file naming and encoder options of the texture writer.

#include "common/TextureWriter.h"

#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What one encode call saw, copied out of the encoder's options so that a test can check it after
// the encoder is gone.
struct Encoded {
    std::wstring encoderId;
    std::wstring textureName;
    bool flip = false;
    std::wstring existingFiles;
    mdr::Callbacks* callbacks = nullptr;
    size_t contents = 0;
};
// Global because the tests never hold the encoder itself: it is made through the factory, and this
// list is the only way back. SetUp empties it, so entries belong to the current test, in call
// order.
std::vector<Encoded> encoded;

// Stands in for a real codec: it records its ID, options, callbacks and number of contents, and
// writes no file.
class RecordingEncoder : public mdrx::Encoder {
public:
    using mdrx::Encoder::Encoder;
    mdr::ContentType getContentType() const override { return mdr::CT_TEXTURE; }
    void encode(std::vector<std::shared_ptr<mdrx::Content>> const& contents) override {
        Encoded e;
        e.encoderId = getEncoderID();
        // A null name is replaced by a marker, since building a std::wstring from a null pointer
        // is undefined.
        wchar_t const* name = getOptions()->getString(L"textureName");
        e.textureName = name != nullptr ? name : L"(unreadable)";
        e.flip = getOptions()->getBool(L"textureFlipH");
        e.existingFiles = getOptions()->getString(L"existingFiles");
        e.callbacks = getCallbacks();
        e.contents = contents.size();
        encoded.push_back(e);
    }
};

// Writes "textureName" with another type, so that the writer cannot read it back.
class BreakingValidator : public mdrx::EncodeOptionsValidator {
public:
    void validate(mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> const&,
                  mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                  std::shared_ptr<mdrx::OptionStates> const&) override {
        values->setInt(L"textureName", 1);
    }
};

// Hands out recording encoders under the ID from its encoder info, so a record's encoderId tells
// which registered factory was picked.
class RecordingFactory : public mdrx::EncoderFactory {
public:
    using mdrx::EncoderFactory::EncoderFactory;
    // The caller gets a new encoder through a raw pointer; the factory keeps no reference to it.
    // This override would hide the base class's other create overloads, hence the using
    // declaration after it.
    mdrx::Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const override {
        return new RecordingEncoder(getID(), options, callbacks);
    }
    using mdrx::EncoderFactory::create;
};

// Builds a factory from just the properties the tests vary: content type, ID, extensions in order
// of preference, and merit. The ID doubles as the name. The factory is not registered here; add()
// does that.
std::unique_ptr<RecordingFactory> makeFactory(std::wstring const& id, mdr::ContentType type,
                                              std::initializer_list<std::wstring> exts, double merit,
                                              bool breakValidation = false) {
    mdrx::EncoderInfoBuilder b;
    b.setType(type);
    b.setID(id);
    b.setName(id);
    b.setExtensions(mdrx::FileExtensions(exts));
    b.setMerit(merit);
    if (breakValidation)
        b.setValidator(std::make_shared<BreakingValidator>());
    return std::unique_ptr<RecordingFactory>(new RecordingFactory(b.create()));
}

// Literals, not the writer's statics: those belong to another unit's start-up.
std::wstring const PNG = L"com.talo.mdr.codecs.PNGEncoder";
std::wstring const JPG = L"com.talo.mdr.codecs.JPGEncoder";

// Gives each test its own set of registered encoders and a fresh namespace for file names. The
// extension manager is process-wide and gets raw pointers, so the fixture owns the factories and
// takes them out again in TearDown, before its members are destroyed.
class TextureWriter : public ::testing::Test {
protected:
    void SetUp() override {
        encoded.clear();
        // Only the encoders of each test are registered.
        for (auto* f : mdrx::ExtensionManager::instance().getFactories())
            if (f->getExtensionType() == mdrx::Extension::ET_ENCODER)
                mdrx::ExtensionManager::instance().removeFactory(f);
        // All writes of one test share this namespace, so a second texture with the same file name
        // gets a suffix.
        ns = preparator.newNamespace();
    }
    void TearDown() override {
        for (auto& f : factories)
            mdrx::ExtensionManager::instance().removeFactory(f.get());
    }
    // Registers in call order, which matters when merits are equal. The factory goes into the
    // owning vector first, and the manager is given the raw pointer. Growth of the vector moves
    // the unique_ptr but not the factory, so earlier pointers stay valid.
    void add(std::wstring const& id, std::initializer_list<std::wstring> exts, double merit,
             mdr::ContentType type = mdr::CT_TEXTURE, bool breakValidation = false) {
        factories.push_back(makeFactory(id, type, exts, merit, breakValidation));
        mdrx::ExtensionManager::instance().addFactory(factories.back().get());
    }
    void addDefaults() {
        add(PNG, {L".png"}, 1.0);
        add(JPG, {L".jpg", L".jpeg"}, 1.0);
    }
    static std::shared_ptr<mdrx::Texture> texture(std::wstring const& uri,
                                                  mdrx::Texture::PixelFormat pf = mdrx::Texture::PF_RGBA8) {
        // One pixel, with exactly as many bytes as its format needs, so the texture is valid for
        // every format passed in. The byte value 9 has no meaning to the tests.
        return std::make_shared<mdrx::Texture>(mdrx::URI::create(uri), 1, 1, pf,
                                               std::vector<uint8_t>(mdrx::Texture::getBytesPerPixel(pf), 9));
    }
    // Runs the writer with the fixture's preparator and namespace and returns the file name it
    // chose. The open mode is an int so that tests can pass plain numbers; it is cast unchecked.
    std::wstring write(std::shared_ptr<mdrx::Texture> const& t, std::wstring const& prefix = L"base_name",
                       int openMode = 0, common::TextureWriter::Format format = common::TextureWriter::Format::AUTO) {
        return common::TextureWriter::writeTexture(t, nullptr, preparator, ns, prefix,
                                                   static_cast<mdr::SimpleOutputCallbacks::OpenMode>(openMode), format);
    }

    std::vector<std::unique_ptr<RecordingFactory>> factories;
    mdrx::DefaultNamePreparator preparator{L"_", L"_"};
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> ns;
};

// Each excluded encoder has a higher merit than the winner, so dropping any one of the exclusion
// rules would change the result. Among the two left, 5.0 beats 2.0. HighPNG lists .png second,
// which shows that the whole extension list is searched.
TEST_F(TextureWriter, HighestMeritAmongEncodersThatListTheExtension) {
    add(L"com.talo.mdr.codecs.LowPNG", {L".png"}, 2.0);
    add(L"com.talo.mdr.codecs.HighPNG", {L".bmp", L".png"}, 5.0);
    add(L"com.talo.mdr.codecs.Best", {L".tga"}, 50.0);                       // does not list .png
    add(L"com.talo.mdr.codecs.JPGAEncoder", {L".png"}, 90.0);                // never chosen automatically
    add(L"com.talo.mdr.codecs.Geometry", {L".png"}, 99.0, mdr::CT_GEOMETRY); // not a texture encoder
    EXPECT_EQ(write(texture(L"file:/t/a.png")), L"a.png");
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_EQ(encoded[0].encoderId, L"com.talo.mdr.codecs.HighPNG");
    EXPECT_EQ(encoded[0].contents, 1u);
    EXPECT_TRUE(encoded[0].flip);
}

TEST_F(TextureWriter, EqualMeritsKeepTheFirstListed) {
    add(L"com.talo.mdr.codecs.FirstPNG", {L".png"}, 3.0);
    add(L"com.talo.mdr.codecs.SecondPNG", {L".png"}, 3.0);
    write(texture(L"file:/t/a.png"));
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_EQ(encoded[0].encoderId, L"com.talo.mdr.codecs.FirstPNG");
}

// When no encoder lists the URI's extension, the pixel format decides: RGB8 and GREY8 go to JPG,
// while RGBA8 and GREYA8, which have alpha, go to PNG. The name then takes that encoder's first
// extension, so wall.tga becomes wall.jpg or wall.png. A listed extension is kept as it is:
// photo.jpeg does not turn into photo.jpg.
TEST_F(TextureWriter, FallbackByExtensionAndPixelFormat) {
    addDefaults();
    struct Case {
        std::wstring uri;
        mdrx::Texture::PixelFormat pf;
        std::wstring encoder;
        std::wstring name;
    };
    // The two wall.tga cases share a namespace yet get no suffix, because their final names differ
    // in extension.
    std::vector<Case> const cases = {
        {L"file:/t/noext", mdrx::Texture::PF_RGB8, JPG, L"noext.jpg"},
        {L"file:/t/grey", mdrx::Texture::PF_GREY8, JPG, L"grey.jpg"},
        {L"file:/t/alpha", mdrx::Texture::PF_RGBA8, PNG, L"alpha.png"},
        {L"file:/t/wall.tga", mdrx::Texture::PF_RGB8, JPG, L"wall.jpg"},
        {L"file:/t/wall.tga", mdrx::Texture::PF_RGBA8, PNG, L"wall.png"},
        {L"file:/t/photo.jpeg", mdrx::Texture::PF_RGB8, JPG, L"photo.jpeg"},
        // Extensions are compared case-sensitively: ".PNG" is listed by nobody here.
        {L"file:/t/caps.PNG", mdrx::Texture::PF_RGB8, JPG, L"caps.jpg"},
        {L"file:/t/caps2.PNG", mdrx::Texture::PF_GREYA8, PNG, L"caps2.png"},
    };
    for (auto const& c : cases) {
        // Copying wide characters one by one into a narrow string works because these URIs are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.uri.begin(), c.uri.end()));
        // Cleared for each case, so that the size check below counts this write alone.
        encoded.clear();
        EXPECT_EQ(write(texture(c.uri, c.pf)), c.name);
        ASSERT_EQ(encoded.size(), 1u);
        EXPECT_EQ(encoded[0].encoderId, c.encoder);
        EXPECT_EQ(encoded[0].textureName, c.name);
    }
}

TEST_F(TextureWriter, PngExtensionThatNoEncoderListsStillGivesPng) {
    add(PNG, {L".bmp"}, 1.0);
    add(JPG, {L".jpg"}, 1.0);
    // RGB8 without a usable extension would go to JPG, but .png in the URI still selects the PNG
    // encoder. The file is then named after what that encoder lists, here .bmp.
    EXPECT_EQ(write(texture(L"file:/t/x.png", mdrx::Texture::PF_RGB8)), L"x.bmp");
    EXPECT_EQ(encoded.at(0).encoderId, PNG);
}

// The prefix is put before names of memory URIs only, joined by an underscore, and an empty prefix
// adds no underscore. A textureName in the query replaces the stem of the path:
// q.png?textureName=named gives named.png. Percent escapes are decoded.
TEST_F(TextureWriter, NamesFromQueryPrefixAndNameSpace) {
    addDefaults();
    struct Case {
        std::wstring uri;
        std::wstring prefix;
        std::wstring name;
    };
    // The order of the cases matters: roof.png is taken by the fourth case, so the fifth, from
    // another folder, becomes roof_1.png.
    std::vector<Case> const cases = {
        {L"memory:/123.png?textureName=brick", L"base_name", L"base_name_brick.png"},
        {L"memory:/456.png", L"base_name", L"base_name_456.png"},
        {L"memory:/789.png", L"", L"789.png"},
        {L"file:/t/roof.png", L"base_name", L"roof.png"},
        {L"file:/t/other/roof.png", L"base_name", L"roof_1.png"},
        {L"file:/t/q.png?textureName=named", L"base_name", L"named.png"},
        {L"file:/t/a%20b.png", L"", L"a b.png"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.uri.begin(), c.uri.end()));
        EXPECT_EQ(write(texture(c.uri), c.prefix), c.name);
    }
}

TEST_F(TextureWriter, OpenModeDecidesExistingFiles) {
    addDefaults();
    // Open mode 0 must reach the encoder as OVERWRITE and mode 1 as SKIP; the two textures have
    // different names so that neither write affects the other's name.
    write(texture(L"file:/t/a.png"), L"", 0);
    write(texture(L"file:/t/b.png"), L"", 1);
    ASSERT_EQ(encoded.size(), 2u);
    EXPECT_EQ(encoded[0].existingFiles, L"OVERWRITE");
    EXPECT_EQ(encoded[1].existingFiles, L"SKIP");
}

TEST_F(TextureWriter, ExplicitFormats) {
    addDefaults();
    // An explicit format wins over the URI: a.png is encoded as JPG and renamed to a.jpg.
    EXPECT_EQ(write(texture(L"file:/t/a.png"), L"", 0, common::TextureWriter::Format::JPG), L"a.jpg");
    EXPECT_EQ(encoded.at(0).encoderId, JPG);
    // A format above 4 fails after the texture test, before any encoder is looked up.
    EXPECT_THROW(write(texture(L"file:/t/a.png"), L"", 0, static_cast<common::TextureWriter::Format>(5)),
                 std::invalid_argument);
    // Still the one record from the JPG write, so the rejected format ran no encoder.
    EXPECT_EQ(encoded.size(), 1u);
    // An encoder the host does not have.
    EXPECT_THROW(write(texture(L"file:/t/a.png"), L"", 0, common::TextureWriter::Format::TIF), mdrx::StatusException);
}

TEST_F(TextureWriter, Failures) {
    addDefaults();
    // Turns a status exception into its number and gives 0 when the write succeeds. Other
    // exception types pass through and fail the test.
    auto status = [&](std::shared_ptr<mdrx::Texture> const& t) {
        try {
            write(t);
        } catch (mdrx::StatusException const& e) {
            return static_cast<int>(e.getStatus());
        }
        return 0;
    };
    EXPECT_EQ(status(nullptr), 30);
    // Two by two RGB pixels need 12 bytes but only 3 are given, so the texture is invalid and is
    // refused with the same status as a null one.
    auto invalid = std::make_shared<mdrx::Texture>(mdrx::URI::create(L"file:/t/a.png"), 2, 2, mdrx::Texture::PF_RGB8,
                                                   std::vector<uint8_t>(3));
    EXPECT_EQ(status(invalid), 30);
    EXPECT_TRUE(encoded.empty());

    // A texture name the writer cannot read back carries the host's status.
    TearDown();
    // The order matters: TearDown has just unregistered these factories, and only now may they be
    // destroyed, or the manager would be left with dangling pointers. Emptying the vector also
    // keeps the TearDown at the end of the test from removing them a second time.
    factories.clear();
    add(PNG, {L".png"}, 1.0, mdr::CT_TEXTURE, true);
    EXPECT_EQ(status(texture(L"file:/t/a.png")), mdr::STATUS_ILLEGAL_TYPE);
}

} // namespace
