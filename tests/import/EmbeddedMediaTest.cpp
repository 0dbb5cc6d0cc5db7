// Media embedded in binary FBX files: the resolve map that lists them under "fbx" URIs, and the
// stream adaptor that opens those URIs, on local files and through host streams.

#include "SceneSupport.h"

#include "BinaryFbxBuilder.h"

#include "import/FBXAdaptor.h"
#include "import/FBXResolveMapProvider.h"
#include "import/FBXUtils.h"
#include "plugin/Factories.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <map>

// Follows embedded media there and back: videoFile makes a binary FBX file, the provider lists its
// videos as keys with "fbx" URIs, and the adaptor opens such a URI and returns the bytes. The
// fixture's helpers listHouse, resolveMap and open cover these steps. Files can also come from the
// "mem" scheme, whose adaptor works on the global memory and counts streams, so a test can see
// that host streams are given back. The plug-in's factories are registered once for the suite, the
// memory factory anew for each test. Two tests call FBXUtils directly, for the naming rules and
// the read callback.
extern "C" void registerExtensionFactories(mdrx::ExtensionManager* manager);

namespace {

using namespace importtest;

// A binary FBX file holding one "Video" per entry: its file name and content.
std::string videoFile(std::vector<std::pair<std::string, std::string>> const& videos, uint32_t version = 7400) {
    readertest::BinaryFbxBuilder b(version);
    b.Begin("Objects");
    // Each video needs an object id of its own; they count up from 100. No connections are
    // written, so the videos belong to no material and must be listed all the same.
    int64_t id = 100;
    for (auto const& v : videos) {
        b.Begin("Video").L(id++).S(std::string("v\0\1Video", 8)).S("Clip");
        b.Begin("Filename").S(v.first).End();
        // The same for every video and different from the names the tests use, so a listing made
        // from this field instead of Filename would show.
        b.Begin("RelativeFilename").S("media/x.png").End();
        // Empty content still writes the record, which gives an embedded file of zero bytes.
        b.Begin("Content").R(v.second).End();
        b.End();
    }
    b.End();
    std::vector<char> const bytes = b.Finish();
    return std::string(bytes.begin(), bytes.end());
}

// Files served by the host under the scheme "mem", counting the streams handed out and back.
struct MemoryFiles {
    std::map<std::wstring, std::string> files;
    int created = 0;
    int destroyed = 0;
};
// Global because the host creates the adaptors through the factory, which leaves the tests no
// instance to ask for its counts.
MemoryFiles memory;

class MemoryAdaptor : public mdrx::StreamAdaptor {
public:
    // Looks the whole URI text up. An unknown URI gives null and is not counted, so created and
    // destroyed stay comparable; the plug-in has to turn that null into a status.
    std::istream* createStream(std::shared_ptr<mdrx::URI> uri) const override {
        auto const f = memory.files.find(uri->wstring());
        if (f == memory.files.end())
            return nullptr;
        ++memory.created;
        return new std::istringstream(f->second, std::ios::in | std::ios::binary);
    }
    // Every stream handed out by createStream has to come back here, where it is counted and
    // deleted.
    void destroyStream(std::istream* stream) const override {
        ++memory.destroyed;
        delete stream;
    }
};

class MemoryAdaptorFactory : public mdrx::StreamAdaptorFactory {
public:
    mdrx::Extension* create() const override { return new MemoryAdaptor(); }
    std::wstring const& getID() const override { return id; }
    std::wstring const& getName() const override { return id; }
    std::wstring const& getDescription() const override { return id; }
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override { return uri->getScheme() == L"mem"; }
    // Serves as id, name and description. The getters return references, so the string has to live
    // as long as the factory.
    std::wstring id = L"com.talo.mdr.codecs.MemoryTestAdaptor";
};

class EmbeddedMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerExtensionFactories(&mdrx::ExtensionManager::instance()); }
    void SetUp() override {
        // Starts each test with no files and both counters at zero.
        memory = MemoryFiles();
        mdrx::ExtensionManager::instance().addFactory(&memoryFactory);
    }
    // The manager was given the address of a fixture member, so it must let go of it before the
    // fixture is destroyed.
    void TearDown() override { mdrx::ExtensionManager::instance().removeFactory(&memoryFactory); }

    using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

    Entries resolveMap(std::wstring const& uri) const {
        mdrx::MDRUtils::ObjectPtr<mdr::ResolveMap const> map(provider.createResolveMap(mdrx::URI::create(uri)));
        // A non-fatal check, because a function that returns a value cannot use ASSERT. The test
        // for null below then keeps the map from being used.
        EXPECT_TRUE(map);
        Entries out;
        if (!map)
            return out;
        size_t count = 0;
        // The key array belongs to the map, so keys and values are copied into strings before the
        // map goes out of scope.
        wchar_t const* const* keys = map->getKeys(&count);
        for (size_t i = 0; i < count; ++i)
            out.emplace_back(keys[i], map->getString(keys[i]));
        return out;
    }

    // Writes house.fbx with the videos and answers its resolve map.
    Entries listHouse(std::vector<std::pair<std::string, std::string>> const& videos, uint32_t version = 7400) {
        // Each call overwrites house.fbx, so URIs from an earlier listing refer to the new content
        // afterwards.
        writeFile(house(), videoFile(videos, version));
        return resolveMap(fileKey(house()));
    }
    fs::path house() const { return folder.path / "house.fbx"; }

    // The bytes of the stream the adaptor opens for a URI, given back to it afterwards.
    std::string open(std::wstring const& uri) const {
        std::istream* s = adaptor.createStream(mdrx::URI::create(uri));
        EXPECT_TRUE(s && s->good());
        // The bytes are copied out first, since the stream is gone once the adaptor has taken it
        // back.
        std::string bytes(std::istreambuf_iterator<char>(*s), {});
        adaptor.destroyStream(s);
        return bytes;
    }

    // Turns a thrown status into a value to compare. STATUS_OK means that nothing was thrown;
    // other exception types pass through and fail the test.
    static mdr::Status statusOf(std::function<void()> const& f) {
        try {
            f();
        } catch (mdrx::StatusException const& e) {
            return e.getStatus();
        }
        return mdr::STATUS_OK;
    }

    TempFolder folder;
    FBXResolveMapProvider provider;
    FBXAdaptor adaptor;
    MemoryAdaptorFactory memoryFactory;
};

TEST_F(EmbeddedMedia, AWindowsNameBecomesASlashKeyAndAnEncodedPathThatLeadsBackToTheFile) {
    Entries const entries = listHouse({{"C:\\tex\\wood.png", "wood bytes"}});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, L"C:/tex/wood.png");
    std::shared_ptr<mdrx::URI> value = mdrx::URI::create(entries[0].second);
    ASSERT_TRUE(value->isValid());
    EXPECT_EQ(value->getScheme(), L"fbx");
    ASSERT_TRUE(value->getNestedURI());
    EXPECT_EQ(value->getNestedURI()->wstring(), fileKey(house()));
    // The path gets a slash in front and its colon encoded, while the slashes stay:
    // "C:\tex\wood.png" has the key "C:/tex/wood.png" and the raw path "/C%3A/tex/wood.png".
    EXPECT_EQ(value->getRawPath(), mdrx::URIUtils::percentEncode(L"/C:/tex/wood.png"));
    EXPECT_EQ(value->getRawPath(), L"/C%3A/tex/wood.png");
    EXPECT_EQ(open(entries[0].second), "wood bytes");
}

TEST_F(EmbeddedMedia, ANameWithALeadingSlashKeepsItAndItsSpaceIsEncoded) {
    // Three videos but two entries, as the one without a name is left out. Version 7500 also
    // covers the wider record headers that binary FBX has from 7.5 on.
    Entries const entries = listHouse({{"/tmp/a b.png", "ab"}, {"", "unnamed"}, {"z.png", "zed"}}, 7500);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, L"/tmp/a b.png");
    EXPECT_EQ(mdrx::URI::create(entries[0].second)->getRawPath(), L"/tmp/a%20b.png");
    EXPECT_EQ(open(entries[0].second), "ab");
    EXPECT_EQ(entries[1].first, L"z.png");
    EXPECT_EQ(open(entries[1].second), "zed");
}

TEST_F(EmbeddedMedia, ATextFileGivesAnEmptyMap) {
    fs::path const png = folder.path / "t.png";
    writeFile(png, fixture("textures/assimp_tex_a.png"));
    Manager m;
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(m.m, "");
    fbxsdk::FbxSurfaceLambert* material = fbxsdk::FbxSurfaceLambert::Create(m.m, "mat");
    fbxsdk::FbxFileTexture* texture = fbxsdk::FbxFileTexture::Create(m.m, "t");
    texture->SetFileName(png.string().c_str());
    material->Diffuse.ConnectSrcObject(texture);
    meshNode(scene, scene->GetRootNode(), "n", quadStrip(m.m, "q", 1))->AddMaterial(material);
    std::string const text = exportScene(m.m, scene, false, true);
    // These two checks secure the premise: the file is text and does hold embedded content, so the
    // empty map comes from the format and not from a scene without media.
    ASSERT_EQ(text.compare(0, 6, "; FBX "), 0);
    ASSERT_NE(text.find("Content"), std::string::npos);
    writeFile(folder.path / "text.fbx", text);
    EXPECT_TRUE(resolveMap(fileKey(folder.path / "text.fbx")).empty());
    // The same scene in binary lists its texture.
    writeFile(folder.path / "binary.fbx", exportScene(m.m, scene, true, true));
    Entries const entries = resolveMap(fileKey(folder.path / "binary.fbx"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(open(entries[0].second), fixture("textures/assimp_tex_a.png"));
}

TEST_F(EmbeddedMedia, AFileShorterThanAHeaderIsScannedAndRefused) {
    // Four bytes that begin like a text file's header but are too few to decide on, so the file is
    // refused as invalid instead of being taken for text with an empty map.
    writeFile(folder.path / "short.fbx", "; FB");
    EXPECT_EQ(statusOf([&] { provider.createResolveMap(mdrx::URI::create(fileKey(folder.path / "short.fbx"))); }),
              mdr::STATUS_INVALID_ASSET);
    writeFile(folder.path / "junk.fbx", "Kaydara? no, just some bytes that are not FBX");
    EXPECT_EQ(statusOf([&] { provider.createResolveMap(mdrx::URI::create(fileKey(folder.path / "junk.fbx"))); }),
              mdr::STATUS_INVALID_ASSET);
    // A missing file has a status of its own, distinct from one that was opened and not
    // recognised.
    EXPECT_EQ(statusOf([&] { provider.createResolveMap(mdrx::URI::create(fileKey(folder.path / "none.fbx"))); }),
              mdr::STATUS_COULD_NOT_OPEN_FILE);
}

TEST_F(EmbeddedMedia, TheProviderTakesFbxExtensionsInAnyCase) {
    writeFile(folder.path / "UPPER.FBX", videoFile({{"a.png", "a"}}));
    // Holds valid FBX bytes, so its refusal below can come from the extension alone.
    writeFile(folder.path / "model.obj", videoFile({{"a.png", "a"}}));
    FBXResolveMapProviderFactory factory;
    EXPECT_TRUE(factory.canHandleURI(mdrx::URI::create(fileKey(folder.path / "UPPER.FBX"))));
    EXPECT_FALSE(factory.canHandleURI(mdrx::URI::create(fileKey(folder.path / "model.obj"))));
    // The path ends in "fbx" without a dot before it, so it has no extension.
    EXPECT_FALSE(factory.canHandleURI(mdrx::URI::create(L"file:/models/fbx")));
    EXPECT_EQ(resolveMap(fileKey(folder.path / "UPPER.FBX")).size(), 1u);
    // A file the provider is not responsible for gives null and no exception, unlike an ".fbx"
    // file with bad content.
    EXPECT_EQ(provider.createResolveMap(mdrx::URI::create(fileKey(folder.path / "model.obj"))), nullptr);
}

TEST_F(EmbeddedMedia, AnEmptyOrMissingEmbeddedFileCannotBeOpened) {
    Entries const entries = listHouse({{"empty.png", ""}, {"full.png", "full"}});
    ASSERT_EQ(entries.size(), 1u) << "an embedded file without bytes is not listed";
    // Built by hand, because the listing offers no URI for the empty file or for the one that does
    // not exist. Both must give the same status.
    std::wstring const nested = L"fbx:[" + fileKey(house()) + L"]";
    for (std::wstring const& path : {std::wstring(L"/empty.png"), std::wstring(L"/other.png")})
        EXPECT_EQ(statusOf([&] { adaptor.createStream(mdrx::URI::create(nested + path)); }),
                  mdr::STATUS_FILE_NOT_FOUND);
    // The same hand-made prefix opens the full file, so the two failures above come from the names
    // and not from the URI's form.
    EXPECT_EQ(open(nested + L"/full.png"), "full");
}

TEST_F(EmbeddedMedia, AFileBehindANonFileURIIsReadThroughAHostStreamThatIsGivenBack) {
    memory.files[L"mem:/models/house.fbx"] = videoFile({{"tex/a.png", "alpha"}});
    Entries const entries = resolveMap(L"mem:/models/house.fbx");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, L"tex/a.png");
    // Listing takes one host stream and gives it back before the map is used.
    EXPECT_EQ(memory.created, 1);
    EXPECT_EQ(memory.destroyed, 1);
    std::istream* s = adaptor.createStream(mdrx::URI::create(entries[0].second));
    EXPECT_EQ(memory.created, 2);
    // The second host stream is already back when createStream returns, so the stream for the
    // texture must hold its bytes itself and stay readable without the host's.
    EXPECT_EQ(memory.destroyed, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*s), {}), "alpha");
    // This stream is the plug-in adaptor's own and goes back to it, not to the adaptor for "mem".
    adaptor.destroyStream(s);
    // A host stream that cannot be opened.
    EXPECT_EQ(statusOf([&] { adaptor.createStream(mdrx::URI::create(L"fbx:[mem:/models/none.fbx]/a.png")); }),
              mdr::STATUS_COULD_NOT_OPEN_FILE);
}

TEST_F(EmbeddedMedia, ANameWithMalformedTextIsListedWithoutItAndOpensUnderThatPath) {
    Entries const entries = listHouse({{"\xff\\odd.png", "odd bytes"}});
    ASSERT_EQ(entries.size(), 1u);
    // The byte 0xff is not valid UTF-8 and is dropped, and the backslash becomes a slash. What is
    // left already starts with a slash, so key and path are equal.
    EXPECT_EQ(entries[0].first, L"/odd.png");
    EXPECT_EQ(open(entries[0].second), "odd bytes");
}

// Each name is found again under its listed path and under its key, and under no other.
TEST(EmbeddedNames, AFileIsFoundWhereItIsListed) {
    struct Case {
        char const* name;
        std::wstring key;
        std::wstring path;
    } const cases[] = {
        {"a.png", L"a.png", L"/a.png"},
        {"/abs/a.png", L"/abs/a.png", L"/abs/a.png"},
        {"C:\\tex\\wood.png", L"C:/tex/wood.png", L"/C:/tex/wood.png"},
        {"\\\\server\\share\\x.png", L"//server/share/x.png", L"//server/share/x.png"},
        {"mixed\\dir/a b.png", L"mixed/dir/a b.png", L"/mixed/dir/a b.png"},
        {"dir\\", L"dir/", L"/dir/"},
        {"\\", L"/", L"/"},
        {"\xc3\xbc\xc3\x9f.png", L"\u00fc\u00df.png", L"/\u00fc\u00df.png"},
        {"\xff\\a.png", L"/a.png", L"/a.png"},
        {"b\xff.png", L"b.png", L"/b.png"},
        {"", L"", L"/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is the key with a slash in front unless it has one already; even the empty name
        // gets the path "/".
        FBXUtils::EmbeddedListing const listing = FBXUtils::listEmbeddedFile(c.name);
        EXPECT_EQ(listing.key, c.key);
        EXPECT_EQ(listing.path, c.path);
        for (Case const& other : cases) {
            // Different names may share a place: "a.png" and "\xff\a.png" are both found at
            // "/a.png". At "a.png" the second is not found, because its key and its path both
            // start with the slash.
            bool const same = other.path == c.path || other.path == c.key;
            EXPECT_EQ(FBXUtils::isEmbeddedFileAt(c.name, other.path), same) << "at the path of " << other.name;
            EXPECT_EQ(FBXUtils::isEmbeddedFileAt(c.name, other.key), other.key == c.path || other.key == c.key)
                << "at the key of " << other.name;
        }
    }
}

TEST_F(EmbeddedMedia, UnusableURIsAndANullStream) {
    adaptor.destroyStream(nullptr);
    // The four fail in different ways: another scheme, the scheme in capitals, no nested URI, and
    // text that is no URI. The second shows that the scheme is compared with regard to case.
    for (wchar_t const* uri :
         {L"file:/models/house.fbx", L"FBX:[file:/models/house.fbx]/a.png", L"fbx:/a.png", L"not a uri"})
        EXPECT_EQ(statusOf([&] { adaptor.createStream(mdrx::URI::create(uri)); }), mdr::STATUS_INVALID_ASSET)
            << std::string(uri, uri + wcslen(uri));
    EXPECT_EQ(statusOf([&] { adaptor.createStream(nullptr); }), mdr::STATUS_INVALID_ASSET);
}

TEST_F(EmbeddedMedia, TheReadCallbackHandsOnlyTexturesWithBytesToItsHandler) {
    FBXUtils::EmbeddedNameCollector collector;
    char const data[] = "x";
    // An object that is no video is reported as not handled, which leaves it to the library, even
    // though it has bytes.
    EXPECT_EQ(FBXUtils::CallbackHandler::onEmbeddedFileRead(&collector, fbxsdk::FbxObject::ClassId, "a", data, 1),
              fbxsdk::FbxCallback::eNotHandled);
    // A video without bytes is skipped, whether the pointer is null or the size is 0, and its name
    // does not reach the collector.
    EXPECT_EQ(FBXUtils::CallbackHandler::onEmbeddedFileRead(&collector, fbxsdk::FbxVideo::ClassId, "b", nullptr, 0),
              fbxsdk::FbxCallback::eSkipped);
    EXPECT_EQ(FBXUtils::CallbackHandler::onEmbeddedFileRead(&collector, fbxsdk::FbxVideo::ClassId, "c", data, 0),
              fbxsdk::FbxCallback::eSkipped);
    EXPECT_EQ(FBXUtils::CallbackHandler::onEmbeddedFileRead(&collector, fbxsdk::FbxVideo::ClassId, "d\\e", data, 1),
              fbxsdk::FbxCallback::eHandled);
    // The name is collected as the file has it, with its backslash; the change to slashes belongs
    // to the listing.
    EXPECT_EQ(collector.names, std::set<std::string>{"d\\e"});
}

} // namespace
