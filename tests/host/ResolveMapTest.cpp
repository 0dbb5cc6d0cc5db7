/*
 * Checks how texture keys become URIs. Entries go into a builder, the builder makes a map, and
 * ResolveMap::resolveKeyWithURIFallback looks a key up there before it reads the key itself as a
 * URI. Two kinds of key are built from an asset: embedded keys, which name media inside the asset,
 * and relative keys, which name files next to it. Most checks build a key and then resolve it, so
 * a change to the form of a key has to suit the resolver as well. The expected strings hold
 * percent-encoded URIs, while getPath answers decoded text.
 */
#include "mdrx/ResolveMap.h"
#include "mdr/ResolveMapBuilder.h"
#include "mdrx/MDRUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mdrx::ResolveMap;
using mdrx::MDRUtils::ObjectPtr;

// Adds the entries in the order given. A refused entry is reported as a failure but does not stop
// the helper, so the calling test goes on with a map that lacks it. The builder goes out of scope
// on return and the map lives on without it.
ObjectPtr<mdr::ResolveMap const> makeMap(std::vector<std::pair<std::wstring, std::wstring>> const& entries) {
    ObjectPtr<mdr::ResolveMapBuilder> b(mdr::ResolveMapBuilder::create());
    for (auto const& e : entries)
        EXPECT_EQ(b->addEntry(e.first.c_str(), e.second.c_str()), mdr::STATUS_OK);
    return ObjectPtr<mdr::ResolveMap const>(b->createResolveMap());
}

// Copies the keys in the order the map gives them, so the result stays usable after the map is
// gone.
std::vector<std::wstring> keysOf(mdr::ResolveMap const& map) {
    size_t count = 0;
    wchar_t const* const* keys = map.getKeys(&count);
    return std::vector<std::wstring>(keys, keys + count);
}

TEST(ResolveMapBuilder, KeysKeepTheirFirstPlaceAndTheReplaceFlagDecidesTheURI) {
    ObjectPtr<mdr::ResolveMapBuilder> b(mdr::ResolveMapBuilder::create());
    EXPECT_EQ(b->addEntry(L"b", L"file:/b1"), mdr::STATUS_OK);
    // A flag of 0 only matters for a key already present: here "a" is new and goes in, while the
    // later call with file:/a2 returns STATUS_OK and changes nothing.
    EXPECT_EQ(b->addEntry(L"a", L"file:/a1", 0), mdr::STATUS_OK);
    // Replacing changes the URI but not the position, so "b" answers file:/b2 and still comes
    // before "a".
    EXPECT_EQ(b->addEntry(L"b", L"file:/b2", 1), mdr::STATUS_OK);
    EXPECT_EQ(b->addEntry(L"a", L"file:/a2", 0), mdr::STATUS_OK);
    EXPECT_EQ(b->addEntry(nullptr, L"file:/x"), mdr::STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(b->addEntry(L"x", nullptr), mdr::STATUS_INVALID_ARGUMENT);

    // Starts as an error, so the check for STATUS_OK passes only if createResolveMap really sets
    // it.
    mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
    ObjectPtr<mdr::ResolveMap const> map(b->createResolveMap(&st));
    EXPECT_EQ(st, mdr::STATUS_OK);
    EXPECT_EQ(keysOf(*map), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_STREQ(map->getString(L"b"), L"file:/b2");
    EXPECT_STREQ(map->getString(L"a"), L"file:/a1");
    EXPECT_EQ(map->getString(L"c", &st), nullptr);
    EXPECT_EQ(st, mdr::STATUS_KEY_NOT_FOUND);

    // A map made earlier does not see later entries.
    b->addEntry(L"c", L"file:/c");
    EXPECT_EQ(keysOf(*map).size(), 2u);
    EXPECT_EQ(keysOf(*ObjectPtr<mdr::ResolveMap const>(b->createResolveMap())).size(), 3u);
}

TEST(ResolveMap, KeysResolveThroughTheMapOrAsURIs) {
    auto map = makeMap({{L"assets/house.fbx", L"file:/data/house.fbx"}, {L"broken", L"not a uri"}});
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(map.get(), L"assets/house.fbx")->wstring(),
              L"file:/data/house.fbx");
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(map.get(), L"file:/x.png")->wstring(), L"file:/x.png");
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(nullptr, L"file:/x.png")->wstring(), L"file:/x.png");
    // The key is found, but its value is no URI. The result is then a URI object that is not
    // valid, not a null pointer.
    EXPECT_FALSE(ResolveMap::resolveKeyWithURIFallback(map.get(), L"broken")->isValid());
    auto none = ResolveMap::resolveKeyWithURIFallback(nullptr, L"assets/house.fbx");
    // A key that is neither mapped nor a URI gives the same kind of result, so callers test
    // isValid() and not the pointer alone.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isValid());
}

// The names of the embedded media as an FBX file holds them, the path of the URI the provider
// makes of each ('/' before a name that lacks one), the name the FBX adaptor compares with,
// and the path that URI answers.
struct EmbeddedCase {
    std::wstring stored;
    std::wstring providerPath;
    std::wstring name;
    std::wstring providerAnswer;
};

std::vector<EmbeddedCase> const EMBEDDED_CASES = {
    {L"C:\\tex\\wood.png", L"/C:/tex/wood.png", L"C:/tex/wood.png", L"C:/tex/wood.png"},
    {L"/tmp/a b.png", L"/tmp/a b.png", L"/tmp/a b.png", L"/tmp/a b.png"},
    // Found through the retry of DataBackend::openStream.
    {L"textures/wood grain.png", L"/textures/wood grain.png", L"textures/wood grain.png", L"/textures/wood grain.png"},
    {L"d:/x/\u00e9.jpg", L"/d:/x/\u00e9.jpg", L"d:/x/\u00e9.jpg", L"d:/x/\u00e9.jpg"},
};

TEST(ResolveMap, AnchoredEmbeddedKeysAreFbxURIsOfTheAssetWhosePathIsTheName) {
    // The space in the asset's name has to be encoded before a URI is made of it. The upper-case
    // extension checks that the scheme of the anchored key is still the lower-case "fbx".
    auto asset = mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(L"/models/my house.FBX"));
    for (auto const& c : EMBEDDED_CASES) {
        SCOPED_TRACE(mdrx::URIUtils::percentEncode(c.stored));
        std::wstring key = ResolveMap::anchorEmbeddedKey(asset->wstring(), c.stored);
        EXPECT_EQ(key, ResolveMap::anchorEmbeddedKey(asset->wstring(), c.name)) << "separators do not matter";
        auto uri = ResolveMap::resolveKeyWithURIFallback(nullptr, key);
        ASSERT_TRUE(uri->isValid());
        EXPECT_EQ(uri->getScheme(), L"fbx");
        ASSERT_TRUE(uri->getNestedURI());
        EXPECT_EQ(uri->getNestedURI()->wstring(), asset->wstring());
        EXPECT_EQ(uri->getPath(), c.name);

        // The provider's form begins with '/'. Before a drive that slash is dropped, so
        // "/C:/tex/wood.png" answers "C:/tex/wood.png", but "/textures/wood grain.png" keeps it
        // and so differs from the stored name.
        auto made = mdrx::URIUtils::createCompositeURI(asset, L"fbx", mdrx::URIUtils::percentEncode(c.providerPath));
        EXPECT_EQ(made->getPath(), c.providerAnswer);
    }
    // The drive is recognised after decoding, so "%3A" counts as its colon.
    EXPECT_EQ(mdrx::URIUtils::createCompositeURI(asset, L"fbx", L"/C%3A/tex/wood.png")->getPath(), L"C:/tex/wood.png");
    EXPECT_EQ(mdrx::URIUtils::createCompositeURI(asset, L"fbx", L"/tmp/a%20b.png")->getPath(), L"/tmp/a b.png");
    // Only a composite URI reads a drive after its '/'.
    EXPECT_EQ(mdrx::URI::create(L"file:/C:/tex/wood.png")->getPath(), L"/C:/tex/wood.png");
}

TEST(ResolveMap, AnchoredEmbeddedKeysFollowTheirAssetThroughTheMap) {
    std::wstring key = ResolveMap::anchorEmbeddedKey(L"assets/house.fbx", L"C:\\tex\\wood.png");
    // The asset part is a map key and not a URI, so without a map there is nothing to nest and the
    // result is not valid.
    EXPECT_FALSE(ResolveMap::resolveKeyWithURIFallback(nullptr, key)->isValid());

    auto viaAsset = makeMap({{L"assets/house.fbx", L"file:/data/house.fbx"}});
    // The map holds no entry for the whole key, only for its asset. The asset part is replaced by
    // file:/data/house.fbx and the embedded name stays as it was.
    auto uri = ResolveMap::resolveKeyWithURIFallback(viaAsset.get(), key);
    ASSERT_TRUE(uri->isValid());
    EXPECT_EQ(uri->getScheme(), L"fbx");
    EXPECT_EQ(uri->getNestedURI()->wstring(), L"file:/data/house.fbx");
    EXPECT_EQ(uri->getPath(), L"C:/tex/wood.png");

    // An entry for the anchored key itself wins.
    auto direct = makeMap({{key, L"file:/elsewhere/wood.png"}, {L"assets/house.fbx", L"file:/data/house.fbx"}});
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(direct.get(), key)->wstring(), L"file:/elsewhere/wood.png");

    // Keys of different assets or names differ.
    EXPECT_NE(key, ResolveMap::anchorEmbeddedKey(L"assets/other.fbx", L"C:\\tex\\wood.png"));
    EXPECT_NE(key, ResolveMap::anchorEmbeddedKey(L"assets/house.fbx", L"C:\\tex\\wood2.png"));
}

TEST(ResolveMap, AnchoredRelativeKeysLieInTheFolderOfTheAsset) {
    struct Case {
        std::wstring asset, path, key;
    };
    // In the third case the query is dropped, leaving the folder /models/sub/; ".." climbs to
    // /models/ and "." vanishes, which gives /models/tex/a.png. Climbing past the root of a URI
    // stops at the root, but a plain key such as house.fbx has no root, so its ".." is kept.
    std::vector<Case> const cases = {
        {L"file:/models/house.fbx", L"textures/wood grain.png", L"file:/models/textures/wood%20grain.png"},
        {L"file:/models/house.fbx", L"textures\\wood.png", L"file:/models/textures/wood.png"},
        {L"file:/models/sub/house.fbx?lod=1", L"../tex/./a.png", L"file:/models/tex/a.png"},
        {L"file:/house.fbx", L"../../a.png", L"file:/a.png"},
        {L"file:/models/house.fbx", L"/abs/a.png", L"file:/abs/a.png"},
        {L"file:/models/house.fbx", L"C:\\tex\\a.png", L"file:/C%3A/tex/a.png"},
        {L"file:/models/house.fbx", L"file:/x/a.png", L"file:/x/a.png"},
        {L"assets/house.fbx", L"tex/a.png", L"assets/tex/a.png"},
        {L"house.fbx", L"../a.png", L"../a.png"},
        {L"fbx:[file:/m/outer.fbx]/inner/house.fbx", L"a.png", L"fbx:[file:/m/outer.fbx]/inner/a.png"},
        {L"http://host/models/house.fbx", L"a.png", L"http://host/models/a.png"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ResolveMap::anchorRelativeKey(nullptr, c.asset, c.path), c.key) << c.asset << " + " << c.path;

    // The key carries the space as %20 and the path gives it back decoded, so the name is encoded
    // exactly once.
    auto uri = ResolveMap::resolveKeyWithURIFallback(
        nullptr, ResolveMap::anchorRelativeKey(nullptr, L"file:/models/house.fbx", L"textures/wood grain.png"));
    EXPECT_EQ(uri->getPath(), L"/models/textures/wood grain.png");
}

TEST(ResolveMap, AnchoredRelativeKeysOfMapKeysUseTheMap) {
    // The map knows the texture under the asset's key tree: that key is answered.
    auto tree = makeMap({{L"assets/house.fbx", L"file:/data/house.fbx"}, {L"assets/tex/a.png", L"file:/cache/a.png"}});
    // The joined key assets/tex/a.png is itself an entry, so it wins over the folder of the
    // asset's file: the texture comes from /cache and not from /data/tex.
    std::wstring inTree = ResolveMap::anchorRelativeKey(tree.get(), L"assets/house.fbx", L"tex/a.png");
    EXPECT_EQ(inTree, L"assets/tex/a.png");
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(tree.get(), inTree)->wstring(), L"file:/cache/a.png");

    // Otherwise the path lies beside the file the asset's key resolves to.
    std::wstring beside = ResolveMap::anchorRelativeKey(tree.get(), L"assets/house.fbx", L"tex/b.png");
    // Nothing is mapped under assets/tex/b.png, so the folder of file:/data/house.fbx is used. The
    // key is compared only after resolving, which leaves its exact form open.
    EXPECT_EQ(ResolveMap::resolveKeyWithURIFallback(tree.get(), beside)->wstring(), L"file:/data/tex/b.png");
}

} // namespace
