/*
 * Checks how a texture key becomes pixels: the key is looked up in an optional resolve map, the
 * resulting URI is opened from disk or from inside a container, and the image is decoded and kept
 * in an optional cache. Failures are expected as a StatusException, except for an image above the
 * size limit, which gives a null texture and a warning. The fixture's cache is shared by the calls
 * within a test, so tests that must see a real read pass no cache. The last test goes below
 * textures and reads the file stream itself.
 */
#include "ContainerFixture.h"
#include "Images.h"
#include "SpecialFiles.h"

#include "mdr/ResolveMapBuilder.h"
#include "mdrx/DataBackend.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/ResolveMapProvider.h"
#include "mdrx/StatusException.h"
#include "mdrx/Text.h"

#include "mdrx/TextureReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

namespace fs = boost::filesystem;
using mdrx::ResolveMap;
using mdrx::DataBackend::resolveTexture;
using mdrx::MDRUtils::ObjectPtr;

class ResolveTexture : public fixtures::ContainerTest {
protected:
    // Turns the exception into its status so that it can be compared. STATUS_OK means only that
    // nothing was thrown, not that a texture came back. Exceptions of other types pass through and
    // fail the test.
    mdr::Status statusOf(std::wstring const& key) {
        try {
            resolveTexture(cache.get(), key, nullptr, nullptr);
        } catch (mdrx::StatusException const& e) {
            return e.getStatus();
        }
        return mdr::STATUS_OK;
    }
};

TEST_F(ResolveTexture, PngAndJpgFilesAreReadBottomRowFirst) {
    // Top row red, bottom row blue.
    fs::path png = write("a.png", images::png(1, 2, {255, 0, 0, 0, 0, 255}));
    // One grey byte per pixel: the top row is 0, the bottom row 255. The upper-case ending must be
    // accepted without a warning, which the check of the empty warnings covers.
    fs::path jpg = write("b.JPG", images::jpg(2, 2, {0, 0, 255, 255}));
    std::wstring warnings;
    auto t = resolveTexture(cache.get(), uriOf(png), nullptr, &warnings);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getURI()->wstring(), uriOf(png));
    EXPECT_EQ(t->getWidth(), 1u);
    EXPECT_EQ(t->getHeight(), 2u);
    EXPECT_EQ(t->getFormat(), mdrx::Texture::PF_RGB8);
    // The file starts with red, the pixels with blue: rows are stored from the bottom up.
    EXPECT_EQ(t->getPixels(), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));

    auto j = resolveTexture(cache.get(), uriOf(jpg), nullptr, &warnings);
    EXPECT_EQ(j->getFormat(), mdrx::Texture::PF_GREY8);
    ASSERT_EQ(j->getPixels().size(), 4u);
    // JPEG is lossy, so the values are checked against bounds and not exactly. Pixels 0 and 1 are
    // the bottom row, 2 and 3 the top row.
    EXPECT_GT(j->getPixels()[0], 200); // the bottom row
    EXPECT_LT(j->getPixels()[2], 50);
    EXPECT_EQ(warnings, L"");

    // A key the map holds.
    ObjectPtr<mdr::ResolveMapBuilder> b(mdr::ResolveMapBuilder::create());
    // tex/a has no scheme and is no URI by itself; it resolves only because the map gives the
    // file's URI for it. The call also shows that the cache may be null.
    b->addEntry(L"tex/a", uriOf(png).c_str());
    ObjectPtr<mdr::ResolveMap const> map(b->createResolveMap());
    EXPECT_EQ(resolveTexture(nullptr, L"tex/a", map.get(), nullptr)->getHeight(), 2u);
}

TEST_F(ResolveTexture, ACachedTextureIsAnsweredWithoutOpeningAnything) {
    fs::path png = write("a.png", images::png(1, 1, {1, 2, 3}));
    auto first = resolveTexture(cache.get(), uriOf(png), nullptr, nullptr);
    EXPECT_TRUE(cache->contains(mdr::CT_TEXTURE, uriOf(png).c_str()));
    // With the file gone, only the cache can still answer. The next check compares pointers, so
    // the very same object must come back, not an equal copy.
    fs::remove(png);
    EXPECT_EQ(resolveTexture(cache.get(), uriOf(png), nullptr, nullptr), first);
    // Each cache has its own textures; without a cache the file is read every time.
    ObjectPtr<mdr::Cache> other(mdr::Cache::create());
    // A miss has to open the file, which no longer exists, so the exception proves that neither
    // call got the texture from the first cache.
    EXPECT_THROW(resolveTexture(other.get(), uriOf(png), nullptr, nullptr), mdrx::StatusException);
    EXPECT_THROW(resolveTexture(nullptr, uriOf(png), nullptr, nullptr), mdrx::StatusException);

    // Through a plug-in's adaptor: the second call makes no stream.
    fs::path box = container("box.mdrt", "", {{"t.png", images::png(1, 1, {9, 9, 9})}});
    std::wstring key = ResolveMap::anchorEmbeddedKey(uriOf(box), L"t.png");
    // Only the difference counts, since streams may have been opened before. The first call adds
    // one, the second none.
    int before = testcontainer::streamsOpened();
    auto embedded = resolveTexture(cache.get(), key, nullptr, nullptr);
    EXPECT_EQ(testcontainer::streamsOpened(), before + 1);
    EXPECT_EQ(resolveTexture(cache.get(), key, nullptr, nullptr), embedded);
    EXPECT_EQ(testcontainer::streamsOpened(), before + 1);
}

TEST_F(ResolveTexture, KeysThatCannotBeResolvedOrReadThrow) {
    write("junk.png", "not an image");
    write("empty.png", "");
    // A file missing on disk gives another status than a name missing inside a container, which is
    // STATUS_FILE_NOT_FOUND in a later test.
    EXPECT_EQ(statusOf(uriOf(dir / "missing.png")), mdr::STATUS_COULD_NOT_OPEN_FILE);
    EXPECT_EQ(statusOf(uriOf(dir / "junk.png")), mdr::STATUS_INVALID_ASSET);
    EXPECT_EQ(statusOf(uriOf(dir / "empty.png")), mdr::STATUS_INVALID_ASSET);
    EXPECT_EQ(statusOf(uriOf(dir)), mdr::STATUS_COULD_NOT_OPEN_FILE); // a folder
    // Without a map a key must be a full URI. This one has no scheme; the next has one that no
    // adaptor serves, and gets a different status.
    EXPECT_EQ(statusOf(L"tex/a.png"), mdr::STATUS_INVALID_URI);
    EXPECT_EQ(statusOf(L"nowhere:/a.png"), mdr::STATUS_ADAPTOR_NOT_FOUND);
    // A failed read leaves no entry in the cache.
    EXPECT_FALSE(cache->contains(mdr::CT_TEXTURE, uriOf(dir / "junk.png").c_str()));
}

TEST_F(ResolveTexture, ATextureWhoseNameTellsTheOtherImageTypeIsReadWithAWarning) {
    fs::path fake = write("photo.png", images::jpg(1, 1, {128}));
    // Text is there beforehand to show that a warning is added after a line break and does not
    // replace what the caller has collected.
    std::wstring warnings = L"earlier";
    auto t = resolveTexture(cache.get(), uriOf(fake), nullptr, &warnings);
    EXPECT_EQ(t->getWidth(), 1u);
    EXPECT_EQ(warnings, L"earlier\ntexture '" + uriOf(fake) + L"' is named .png but holds JPEG data");
    fs::path other = write("x.jpeg", images::png(1, 1, {1, 1, 1}));
    // The opposite mismatch, with no string to take the warning: the image must still be read.
    EXPECT_NO_THROW(resolveTexture(nullptr, uriOf(other), nullptr, nullptr));
}

// Embedded names as a container holds them; each file has its own width.
std::vector<std::string> const NAMES = {"C:\\tex\\wood.png", "/tmp/a b.png", "textures/wood grain.png",
                                        "\xc3\xa9t\xc3\xa9.png"};

// Image i is i + 1 pixels wide, so the width alone tells which file was found; a mix-up of two
// names cannot pass. The container's own name holds a blank, so its URI has to survive being
// nested in another one.
TEST_F(ResolveTexture, EveryEmbeddedFileIsFoundByTheProvidersURIAndByItsAnchoredKey) {
    std::vector<std::pair<std::string, std::string>> blobs;
    for (size_t i = 0; i < NAMES.size(); ++i)
        blobs.emplace_back(NAMES[i],
                           images::png(static_cast<uint32_t>(i + 1), 1, std::vector<uint8_t>(3 * (i + 1), 7)));
    fs::path box = container("my box.mdrt", "", blobs);

    // The provider is taken by its place in the list of factories, and the assertion below stops
    // the test if another kind of extension stands there. ext owns the object; provider only
    // points into it and must not outlive it.
    std::unique_ptr<mdrx::Extension> ext(testcontainer::factories()[2]->create());
    auto* provider = dynamic_cast<mdrx::ResolveMapProvider*>(ext.get());
    ASSERT_NE(provider, nullptr);
    ObjectPtr<mdr::ResolveMap const> embedded(provider->createResolveMap(mdrx::URI::create(uriOf(box))));
    ASSERT_TRUE(embedded);

    ObjectPtr<mdr::ResolveMapBuilder> alias(mdr::ResolveMapBuilder::create());
    alias->addEntry(L"assets/box.mdrt", uriOf(box).c_str());
    ObjectPtr<mdr::ResolveMap const> aliasMap(alias->createResolveMap());

    for (size_t i = 0; i < NAMES.size(); ++i) {
        SCOPED_TRACE(NAMES[i]);
        std::wstring name = mdrx::Text::fromUTF8(NAMES[i]);
        // The provider's map is asked with slashes, so C:\tex\wood.png is looked up as
        // C:/tex/wood.png. anchorEmbeddedKey gets the name unchanged and must lead to the same
        // file.
        std::wstring slashed = name;
        std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
        wchar_t const* value = embedded->getString(slashed.c_str());
        ASSERT_NE(value, nullptr);
        auto width = static_cast<uint32_t>(i + 1);
        // The map's value is a complete URI, so no map is passed along.
        EXPECT_EQ(resolveTexture(nullptr, value, nullptr, nullptr)->getWidth(), width);
        EXPECT_EQ(
            resolveTexture(nullptr, ResolveMap::anchorEmbeddedKey(uriOf(box), name), nullptr, nullptr)->getWidth(),
            width);
        // Here the container part of the key is itself only a name in a map, and has to be
        // resolved before the file inside can be opened.
        EXPECT_EQ(
            resolveTexture(nullptr, ResolveMap::anchorEmbeddedKey(L"assets/box.mdrt", name), aliasMap.get(), nullptr)
                ->getWidth(),
            width);
    }
    // Starts as OK so that a call that throws nothing fails the comparison.
    mdr::Status missing = mdr::STATUS_OK;
    try {
        resolveTexture(nullptr, ResolveMap::anchorEmbeddedKey(uriOf(box), L"/textures/nothing.png"), nullptr, nullptr);
    } catch (mdrx::StatusException const& e) {
        missing = e.getStatus();
    }
    EXPECT_EQ(missing, mdr::STATUS_FILE_NOT_FOUND);
}

TEST_F(ResolveTexture, ATextureAboveTheLimitIsNotResolvedAndTheWarningNamesItsSize) {
    fs::path bomb = write("bomb.jpg", images::jpgBomb(30000, 30000));
    fs::path fine = write("fine.png", images::png(1, 1, {1, 2, 3}));
    // 100 << 20 is 104857600 bytes. The grey image needs 30000 * 30000 * 1 = 900000000 and is
    // refused; the small one passes under the same limit.
    mdrx::TextureReader::setMaxDecodedBytes(100u << 20);
    std::wstring warnings;
    auto t = resolveTexture(cache.get(), uriOf(bomb), nullptr, &warnings);
    auto other = resolveTexture(cache.get(), uriOf(fine), nullptr, &warnings);
    // The limit holds for the whole process, so it is set back before the checks: a failing
    // ASSERT_TRUE returns at once and would leave it in force for later tests.
    mdrx::TextureReader::setMaxDecodedBytes(mdrx::TextureReader::DEFAULT_MAX_DECODED_BYTES);
    EXPECT_FALSE(t);
    // The string is compared whole, so the small texture read afterwards must have added nothing.
    EXPECT_EQ(warnings, L"texture '" + uriOf(bomb) +
                            L"' not read: 30000 x 30000 pixels take 900000000 bytes decoded, above the host's limit "
                            L"of 104857600 bytes");
    EXPECT_FALSE(cache->contains(mdr::CT_TEXTURE, uriOf(bomb).c_str()));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getWidth(), 1u);
}

TEST_F(ResolveTexture, OnlyRegularFilesAreOpened) {
    specialfiles::Fifo fifo(dir / "fifo.png");
    fs::path link = dir / "zero.png";
    // The device never reaches an end, so reading it as a file would not finish. Through the link,
    // the kind reported must be that of the target.
    fs::create_symlink("/dev/zero", link);
    for (auto const& [name, key, kind] : std::vector<std::tuple<char const*, std::wstring, char const*>>{
             {"FIFO", uriOf(fifo.path), "a FIFO"},
             {"/dev/zero", uriOf("/dev/zero"), "a character device"},
             {"a link to /dev/zero", uriOf(link), "a character device"}}) {
        SCOPED_TRACE(name);
        try {
            resolveTexture(cache.get(), key, nullptr, nullptr);
            ADD_FAILURE() << "resolved";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_COULD_NOT_OPEN_FILE) << e.what();
            EXPECT_NE(std::strstr(e.what(), (std::string("it is ") + kind + ", not a regular file").c_str()), nullptr)
                << e.what();
        }
    }
}

TEST_F(ResolveTexture, AFileIsReadAsLongAsItWasWhenOpenedAndSeeksAnywhereInIt) {
    std::string content(300000, '\0');
    // Neighbouring bytes differ (0, 4, 8, 13, ...) and the pattern repeats only after 1792 bytes,
    // so a read from a slightly wrong place shows up.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 / 7);
    fs::path p = write("data.bin", content);
    std::shared_ptr<std::istream> in = mdrx::DataBackend::openStream(mdrx::URI::create(uriOf(p)));
    // The temporary stream is closed at the end of this statement, so the file on disk has already
    // grown when the open stream is asked for its size.
    std::ofstream(p.string(), std::ios::binary | std::ios::app) << "more that came later";

    ASSERT_TRUE(in->seekg(0, std::ios::end));
    EXPECT_EQ(static_cast<size_t>(in->tellg()), content.size());
    struct Read {
        std::streamoff at;
        size_t length;
    };
    // Small pieces through the buffer, a large one straight, one across the end.
    for (Read r : {Read{10, 5}, Read{12, 100}, Read{70000, 200000}, Read{5, 3}, Read{299990, 50}}) {
        SCOPED_TRACE(r.at);
        in->clear();
        ASSERT_TRUE(in->seekg(r.at));
        std::string piece(r.length, '\0');
        in->read(&piece[0], static_cast<std::streamsize>(r.length));
        // For the last read this is min(50, 300000 - 299990) = 10: the stream must stop at its old
        // length although the file now goes on.
        size_t const expected = std::min(r.length, content.size() - static_cast<size_t>(r.at));
        EXPECT_EQ(static_cast<size_t>(in->gcount()), expected);
        EXPECT_EQ(piece.substr(0, expected), content.substr(static_cast<size_t>(r.at), expected));
    }
    // The short read has set eofbit and failbit. seekg drops only eofbit by itself, so without
    // clear it would fail and nothing would be read.
    in->clear();
    in->seekg(0);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()), content);
}

} // namespace
