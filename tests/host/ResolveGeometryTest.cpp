/*
 * Checks resolveGeometry() from the key to the loaded textures. The key's URI selects the decoder,
 * the files embedded in the container join the caller's resolve map, and the geometry is cached
 * under its URI. Each container holds a short script that tells the test decoder which meshes,
 * materials and warnings to produce or when to fail. Warnings are appended to the caller's string,
 * and failures arrive as exceptions.
 */
#include "ContainerFixture.h"
#include "Images.h"

#include "mdr/ResolveMapBuilder.h"
#include "mdrx/DataBackend.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace fs = boost::filesystem;
using mdrx::ResolveMap;
using mdrx::DataBackend::resolveGeometry;
using mdrx::MDRUtils::ObjectPtr;

// Gives these tests a suite name of their own; the folder and the cache come from the base class.
class ResolveGeometry : public fixtures::ContainerTest {};

// `embedded` names a file inside the container, `path` one that is looked up relative to it. The
// wall's material uses one of each.
std::string const TWO_MESHES = "mesh wall\n"
                               "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                               "f 0 1 2 3\n"
                               "material brick\n"
                               "embedded C:\\tex\\brick.png\n"
                               "path maps/roof tiles.png\n"
                               "mesh roof\n"
                               "v 0 1 0\nv 1 1 0\nv 1 1 1\n"
                               "f 0 1 2\nf 2 1 0\n"
                               "material tiles\n"
                               "embedded /tmp/a b.png\n"
                               "warn first\n"
                               "warn second\n";

TEST_F(ResolveGeometry, TheDecoderOfTheURIGetsTheProvidersEntriesAnchoredToTheKey) {
    fs::create_directories(dir / "maps");
    write("maps/roof tiles.png", images::png(3, 1, std::vector<uint8_t>(9, 50)));
    // The three images are 1, 2 and 3 pixels wide, so the width alone tells later which one was
    // loaded. `dumpmap` makes the decoder report the entries of its map as warnings.
    fs::path box = container("house.mdrt", TWO_MESHES + "dumpmap\n",
                             {{"C:\\tex\\brick.png", images::png(1, 1, {1, 2, 3})},
                              {"/tmp/a b.png", images::png(2, 1, std::vector<uint8_t>(6, 9))}});
    std::wstring key = uriOf(box);
    ObjectPtr<mdr::ResolveMapBuilder> b(mdr::ResolveMapBuilder::create());
    // No material uses this entry; it only has to show up in the decoder's map.
    b->addEntry(L"other", L"file:/other.png");
    ObjectPtr<mdr::ResolveMap const> map(b->createResolveMap());

    std::wstring warnings = L"before";
    auto geometry = resolveGeometry(cache.get(), key, map.get(), &warnings);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->getURI()->wstring(), key);
    ASSERT_EQ(geometry->getMeshes().size(), 2u);
    auto const& wall = *geometry->getMeshes()[0];
    EXPECT_EQ(wall.getName(), L"wall");
    EXPECT_EQ(wall.getFaceCount(), 1u);
    ASSERT_EQ(wall.getMaterials().size(), 1u);
    auto const& brick = *wall.getMaterials()[0];
    EXPECT_EQ(brick.getName(), L"brick");
    std::wstring brickKey = ResolveMap::anchorEmbeddedKey(key, L"C:\\tex\\brick.png");
    std::wstring tilesKey = ResolveMap::anchorRelativeKey(map.get(), key, L"maps/roof tiles.png");
    // The keys follow the order of the script: the embedded file first, then the relative path.
    EXPECT_EQ(brick.getMapKeys(mdrx::Material::COLOR_MAPS), (std::vector<std::wstring>{brickKey, tilesKey}));
    ASSERT_EQ(brick.getColorMaps().size(), 2u);
    EXPECT_EQ(brick.getColorMaps()[0]->getWidth(), 1u);
    EXPECT_EQ(brick.getColorMaps()[1]->getWidth(), 3u);
    auto const& tiles = *geometry->getMeshes()[1]->getMaterials()[0];
    ASSERT_EQ(tiles.getColorMaps().size(), 1u);
    EXPECT_EQ(tiles.getColorMaps()[0]->getWidth(), 2u);

    // The decoder saw the caller's entries, then one anchored entry per embedded file whose URI
    // is the provider's; its warnings follow those already given.
    std::wstring brickURI = mdrx::URIUtils::createCompositeURI(mdrx::URI::create(key), L"mdrt",
                                                               mdrx::URIUtils::percentEncode(L"/C:/tex/brick.png"))
                                ->wstring();
    // Only the space needs encoding here, so it is written out; in the URI before, percentEncode
    // also turns the drive's colon into %3A.
    std::wstring abURI =
        mdrx::URIUtils::createCompositeURI(mdrx::URI::create(key), L"mdrt", L"/tmp/a%20b.png")->wstring();
    // The text passed in had no line break at its end, so one is put in before the first new
    // warning.
    EXPECT_EQ(warnings, L"before\nfirst\nsecond\nmap other -> file:/other.png\nmap " + brickKey + L" -> " + brickURI +
                            L"\nmap " + ResolveMap::anchorEmbeddedKey(key, L"/tmp/a b.png") + L" -> " + abURI + L"\n");

    // The geometry is cached under its URI: the second call decodes nothing.
    fs::remove(box);
    // The container is gone by now, so decoding again would fail. The same pointer must come back
    // from the cache, without the warnings of the first call.
    std::wstring again;
    EXPECT_EQ(resolveGeometry(cache.get(), key, nullptr, &again), geometry);
    EXPECT_EQ(again, L"");
}

TEST_F(ResolveGeometry, AnEntryOfTheCallersMapWinsOverTheProviders) {
    // The image is 4 pixels wide and the embedded one 1, so the width shows which entry was used.
    write("elsewhere.png", images::png(4, 1, std::vector<uint8_t>(12, 0)));
    fs::path box = container("house.mdrt", "mesh m\nv 0 0 0\nmaterial m\nembedded wood.png\n",
                             {{"wood.png", images::png(1, 1, {0, 0, 0})}});
    std::wstring key = uriOf(box);
    ObjectPtr<mdr::ResolveMapBuilder> b(mdr::ResolveMapBuilder::create());
    // This is the anchored key that the provider's entry for `wood.png` gets too, so the two
    // compete for one key.
    b->addEntry(ResolveMap::anchorEmbeddedKey(key, L"wood.png").c_str(), uriOf(dir / "elsewhere.png").c_str());
    ObjectPtr<mdr::ResolveMap const> map(b->createResolveMap());
    // The cache and the warnings string are both optional.
    auto geometry = resolveGeometry(nullptr, key, map.get(), nullptr);
    EXPECT_EQ(geometry->getMeshes()[0]->getMaterials()[0]->getColorMaps()[0]->getWidth(), 4u);
}

TEST_F(ResolveGeometry, AKeyNoDecoderTakesOrADecoderThatFailsThrows) {
    fs::path other = write("house.xyz", "MDRT\n");
    // Caught by hand because the status has to be checked as well; ADD_FAILURE reports the case
    // where nothing is thrown.
    try {
        resolveGeometry(cache.get(), uriOf(other), nullptr, nullptr);
        ADD_FAILURE() << "no decoder takes .xyz";
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_DECODER_NOT_FOUND);
    }
    // A plain relative path has no scheme, so it is not a valid URI.
    EXPECT_THROW(resolveGeometry(cache.get(), L"assets/house.mdrt", nullptr, nullptr), mdrx::StatusException);
    EXPECT_THROW(resolveGeometry(cache.get(), uriOf(dir / "missing.mdrt"), nullptr, nullptr), mdrx::StatusException);

    // The script starts a mesh before it fails, so there is already something built when the
    // exception leaves the decoder.
    fs::path failing = container("failing.mdrt", "mesh m\nfail the rule broke\n");
    try {
        resolveGeometry(cache.get(), uriOf(failing), nullptr, nullptr);
        ADD_FAILURE() << "the decoder's exception was lost";
    } catch (std::runtime_error const& e) {
        // The text must be the decoder's own, not replaced by a general status.
        EXPECT_STREQ(e.what(), "the rule broke");
    }
    // A failed decode must leave no entry, or a later call would get a geometry that was never
    // finished.
    EXPECT_FALSE(cache->contains(mdr::CT_GEOMETRY, uriOf(failing).c_str()));
}

} // namespace
