// The real plug-in, loaded as a shared library by the host.

#include "../support/LogCapture.h"

#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/Decoder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/HostHooks.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <set>

namespace {

using RegisterFn = void (*)(mdrx::ExtensionManager*);
using VersionFn = int (*)();

// The identifiers stand in the order in which the plug-in adds its factories, which the tests
// compare as a whole list. They also serve as lookup keys in the extension manager, so a changed
// letter fails both the comparison and the lookup.
std::wstring const ADAPTOR = L"com.talo.mdr.codecs.FBXAdaptor";
std::wstring const DECODER = L"com.talo.mdr.codecs.FBXDecoder";
std::wstring const ENCODER = L"com.talo.mdr.codecs.FBXEncoder";
std::wstring const PROVIDER = L"com.talo.mdr.codecs.FBXResolveMapProvider";

// Records every factory the plug-in adds.
class Registration : public ::testing::Test {
protected:
    // The hook must be in place before a test loads the plug-in, since added holds only what the
    // hook has seen.
    void SetUp() override {
        mdrx::hooks::onAddFactory([this](mdrx::ExtensionFactory* f) { added.push_back(f); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the object does. Planned failures
        // are cleared as well, so that one that never struck cannot hit a later test.
        mdrx::hooks::onAddFactory(nullptr);
        mdrx::hooks::clearFailures();
    }
    // Calls the registration entry point directly, past loadPlugin, in the library that is already
    // in memory. A test must therefore have loaded the plug-in first.
    void registerAgain() {
        // RTLD_NOLOAD returns a handle only when the library is already loaded and never maps a
        // fresh copy. The plug-in's static state is thus the one the first registration left,
        // which the tests of repeated registration depend on.
        void* handle = dlopen(FBX_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        auto reg = reinterpret_cast<RegisterFn>(dlsym(handle, "registerExtensionFactories"));
        ASSERT_NE(reg, nullptr);
        reg(&mdrx::ExtensionManager::instance());
        dlclose(handle);
    }
    std::vector<std::wstring> addedIds() const {
        std::vector<std::wstring> ids;
        for (auto* f : added)
            ids.push_back(f->getID());
        return ids;
    }
    mdrx::ExtensionFactory* factory(std::wstring const& id) const {
        return mdrx::ExtensionManager::instance().findFactory(id);
    }

    // Pointers in the order the hook reported them. The fixture does not own them and deletes
    // none.
    std::vector<mdrx::ExtensionFactory*> added;
};

TEST_F(Registration, AddsTheFourFactoriesInOrderWithTheirIdentities) {
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    // The assertion also guards the loops below, which index added with the positions of the
    // table.
    ASSERT_EQ(addedIds(), (std::vector<std::wstring>{ADAPTOR, DECODER, ENCODER, PROVIDER}));

    struct Expected {
        std::wstring id, name, description;
        mdr::ContentType content;
        mdrx::Extension::ExtensionType type;
    };
    std::vector<Expected> const table = {
        {ADAPTOR, L"Adaptor for FBX embedded images", L"Creates a Stream for FBX embedded data.", mdr::CT_UNDEFINED,
         mdrx::Extension::ET_STREAM_ADAPTOR},
        {DECODER, L"Autodesk FBX Decoder", L"Decodes geometry in the Autodesk Filmbox (FBX) format.", mdr::CT_GEOMETRY,
         mdrx::Extension::ET_DECODER},
        {ENCODER, L"Autodesk FBX", L"Encodes geometry into the Autodesk Filmbox (FBX) format.", mdr::CT_GEOMETRY,
         mdrx::Extension::ET_ENCODER},
        {PROVIDER, L"ResolveMapProvider for FBX embedded images", L"Resolves URIs for FBX embedded data.",
         mdr::CT_UNDEFINED, mdrx::Extension::ET_RESOLVEMAP_PROVIDER},
    };
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(added[i]->getName(), table[i].name);
        EXPECT_EQ(added[i]->getDescription(), table[i].description);
        EXPECT_EQ(added[i]->getContentType(), table[i].content);
        EXPECT_EQ(added[i]->getExtensionType(), table[i].type);
        EXPECT_EQ(added[i]->getMerit(), mdrx::ExtensionFactory::getDefaultMerit());
    }

    // Each created extension answers the same kind as its factory.
    for (size_t i : {0u, 1u, 3u}) {
        // Index 2, the encoder, is left out here; EncoderFactoryCreatesEncodersWithTheirIdentifier
        // builds one through the manager instead. The unique_ptr takes ownership of what create()
        // returns.
        std::unique_ptr<mdrx::Extension> ext(added[i]->create());
        ASSERT_TRUE(ext);
        EXPECT_EQ(ext->getExtensionType(), table[i].type);
        EXPECT_EQ(ext->getContentType(), table[i].content);
    }
}

// The vectors hold pointers, so equality demands the very same objects in the same order, not new
// factories with equal identifiers. Clearing added in between leaves only the second round in it.
TEST_F(Registration, SecondRegistrationAddsTheSameObjects) {
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    std::vector<mdrx::ExtensionFactory*> first = added;
    added.clear();
    registerAgain();
    EXPECT_EQ(added, first);
}

// Registration works in sequence and stops at the first failure: the adaptor and decoder are
// already added when building the encoder's options fails, and the provider, which would come
// after the encoder, is not reached.
TEST_F(Registration, FailureWhileBuildingEncoderInformationKeepsEarlierFactories) {
    LogCapture log;
    mdrx::hooks::failCall("EncodeOptionsAnnotator::setLabel", mdr::STATUS_ILLEGAL_VALUE, 3);
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);

    EXPECT_EQ(addedIds(), (std::vector<std::wstring>{ADAPTOR, DECODER}));
    EXPECT_EQ(factory(ENCODER), nullptr);
    EXPECT_EQ(factory(PROVIDER), nullptr);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, mdr::LOG_ERROR);
    // rfind with position 0 can match only at the start, so this is a prefix test: 0 when the text
    // begins with the phrase, npos otherwise. The rest of the line is left open and printed on
    // failure.
    EXPECT_EQ(lines[0].second.rfind("caught exception during FBX extension registration: ", 0), 0u) << lines[0].second;

    // The next registration builds the encoder factory afresh.
    std::vector<mdrx::ExtensionFactory*> first = added;
    added.clear();
    // Failures are not cleared here, so the full list below also requires that the planned one
    // does not strike again.
    registerAgain();
    ASSERT_EQ(addedIds(), (std::vector<std::wstring>{ADAPTOR, DECODER, ENCODER, PROVIDER}));
    // The two factories that survived the failed round are added again as the same objects.
    EXPECT_EQ(added[0], first[0]);
    EXPECT_EQ(added[1], first[1]);
    mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> info(mdr::createEncoderInfo(ENCODER.c_str()));
    ASSERT_TRUE(info);
    // The same number as the keys listed in DefaultOptionMap, so the rebuilt information is
    // complete and not cut off at the label that failed.
    EXPECT_EQ(info->getOptions().size(), 36u);
}

TEST_F(Registration, AnExceptionOfNoStandardTypeIsLoggedAndEndsTheRegistration) {
    LogCapture log;
    // This replaces the fixture's hook, so it has to record the factories itself. TearDown removes
    // it in the same way.
    mdrx::hooks::onAddFactory([this](mdrx::ExtensionFactory* f) {
        // An int does not derive from std::exception, so a handler for standard exceptions lets it
        // pass and only a catch-all can stop it. The throw comes before push_back, so the encoder
        // is missing from added.
        if (f->getID() == ENCODER)
            throw 42;
        added.push_back(f);
    });
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    EXPECT_EQ(addedIds(), (std::vector<std::wstring>{ADAPTOR, DECODER}));
    EXPECT_NE(factory(DECODER), nullptr);
    EXPECT_EQ(factory(ENCODER), nullptr);
    EXPECT_EQ(factory(PROVIDER), nullptr);
    // Comparing the whole vector demands exactly one line, with this level and text.
    EXPECT_EQ(log.lines(), (std::vector<std::pair<mdr::LogLevel, std::string>>{
                               {mdr::LOG_ERROR, "caught unknown exception during FBX extension registration"}}));
}

TEST_F(Registration, FailureOfTheFirstAddAddsNothing) {
    LogCapture log;
    // With the very first add failing, the hook is not expected to see any factory, in contrast to
    // the two failures above, which leave the adaptor and decoder behind.
    mdrx::hooks::failCall("ExtensionManager::addFactory", mdr::STATUS_UNSPECIFIED_ERROR, 0);
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    EXPECT_TRUE(added.empty());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, mdr::LOG_ERROR);
}

// Uses no fixture and no loadPlugin: the library is opened directly, so the version functions must
// work without a registration having taken place.
TEST(PluginEntryPoints, VersionsWithoutRegistration) {
    // RTLD_NOW resolves all undefined symbols at once, so an unresolved one shows here as a null
    // handle with a dlerror text instead of in a later call.
    void* handle = dlopen(FBX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto major = reinterpret_cast<VersionFn>(dlsym(handle, "getVersionMajor"));
    auto minor = reinterpret_cast<VersionFn>(dlsym(handle, "getVersionMinor"));
    auto unreg = reinterpret_cast<RegisterFn>(dlsym(handle, "unregisterExtensionFactories"));
    ASSERT_TRUE(major && minor && unreg);
    EXPECT_EQ(major(), 3);
    EXPECT_EQ(minor(), 2);
    unreg(&mdrx::ExtensionManager::instance());
    EXPECT_EQ(mdrx::ExtensionManager::instance().findFactory(ENCODER), nullptr);
}

TEST_F(Registration, UriTestsOfTheFactories) {
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    struct Case {
        std::wstring const* factory;
        std::wstring uri;
        bool expected;
    };
    // The adaptor compares the scheme by case and in full: fbx passes while FBX and fbxx do not,
    // and a bracket left open makes the URI invalid. The provider and decoder go by the file
    // extension and ignore its case, so .FBX and .Fbx pass while .obj does not. The encoder
    // accepts even text that is no URI.
    std::vector<Case> const cases = {
        {&ADAPTOR, L"fbx:[file:/tmp/a.fbx]/tex.png", true},
        {&ADAPTOR, L"FBX:[file:/tmp/a.fbx]/tex.png", false},
        {&ADAPTOR, L"fbxx:[file:/tmp/a.fbx]/tex.png", false},
        {&ADAPTOR, L"fbx:[file:/tmp/a.fbx/tex.png", false}, // not valid
        {&ADAPTOR, L"file:/tmp/a.fbx", false},
        {&ENCODER, L"anything:at/all", true},
        {&ENCODER, L"not a uri", true},
        {&PROVIDER, L"file:/tmp/model.FBX", true},
        {&PROVIDER, L"file:/tmp/model.fbx", true},
        {&PROVIDER, L"file:/tmp/model.obj", false},
        {&DECODER, L"file:/tmp/model.Fbx", true},
        {&DECODER, L"file:/tmp/model.obj", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.uri.begin(), c.uri.end()));
        EXPECT_EQ(factory(*c.factory)->canHandleURI(mdrx::URI::create(c.uri)), c.expected);
    }
}

TEST_F(Registration, EncoderFactoryCreatesEncodersWithTheirIdentifier) {
    mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    auto encoder = mdrx::ExtensionManager::instance().createEncoder(ENCODER, nullptr, nullptr);
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->getEncoderID(), ENCODER);
    EXPECT_EQ(encoder->getExtensionType(), mdrx::Extension::ET_ENCODER);
    EXPECT_EQ(encoder->getContentType(), mdr::CT_GEOMETRY);

    // A failure in the host's encoder constructor reaches the caller.
    mdrx::hooks::failCall("Encoder::Encoder", mdr::STATUS_OUT_OF_MEM);
    // The failure is planned only after the first encoder exists, so it hits this second creation.
    // Unlike errors during registration, which are caught and logged, this one must come out as an
    // exception.
    EXPECT_THROW(mdrx::ExtensionManager::instance().createEncoder(ENCODER, nullptr, nullptr), mdrx::StatusException);
}

// Checks what the plug-in tells the host about its encoder. The plug-in is loaded at most once for
// the suite, while each test gets its own information object.
class EncoderInformation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registration may already have happened in the same process; the lookup avoids loading
        // the plug-in again.
        if (mdrx::ExtensionManager::instance().findFactory(ENCODER) == nullptr)
            mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    }
    void SetUp() override {
        info.reset(mdr::createEncoderInfo(ENCODER.c_str()));
        ASSERT_TRUE(info);
    }
    // Searches for the exact key. An unknown key throws, which GoogleTest reports as a failure, so
    // callers can use the result without a null check. The reference must not outlive info.
    mdr::AnnotatedKey const& option(std::wstring const& key) const {
        for (auto const& o : info->getOptions())
            if (o.key == key)
                return o;
        throw std::runtime_error("no option");
    }

    mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> info;
};

TEST_F(EncoderInformation, DescriptionAndIcon) {
    EXPECT_EQ(std::wstring(info->getID()), ENCODER);
    EXPECT_EQ(std::wstring(info->getExtensions()), L".fbx;");
    EXPECT_EQ(info->getType(), mdr::CT_GEOMETRY);
    ASSERT_NE(info->getIcon(), nullptr);
    std::string icon = info->getIcon();
    // Base64 of a PNG: the encoded signature, then bytes 12 to 23 hold "IHDR", width 64 and height 64.
    EXPECT_EQ(icon.rfind("iVBORw0KGgo", 0), 0u);
    // Four Base64 characters carry three bytes, so character 16 starts at byte 12 and the 16
    // characters cover 12 bytes. Both ends fall on group borders, so the slice can be compared
    // without decoding.
    EXPECT_EQ(icon.substr(16, 16), "SUhEUgAAAEAAAABA");
    // The decoder factory carries the same text.
    auto* decoder = dynamic_cast<mdrx::DecoderFactory*>(mdrx::ExtensionManager::instance().findFactory(DECODER));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(std::string(decoder->getIcon()), icon);
    EXPECT_EQ(decoder->getEmbeddedResources(), mdrx::DecoderFactory::ER_EMBEDDED);
}

TEST_F(EncoderInformation, DefaultOptionMap) {
    mdr::AttributeMap const* d = info->getDefaultOptions();
    ASSERT_NE(d, nullptr);
    size_t n = 0;
    wchar_t const* const* keys = d->getKeys(&n);
    // Compared by position, so the order of the keys counts as well as their names. The four
    // application keys and tempPath are checked for presence only; the other 31 have their values
    // checked below.
    std::vector<std::wstring> const expectedKeys = {L"errorFallback",      L"applicationName",
                                                    L"applicationVersion", L"applicationString",
                                                    L"applicationVendor",  L"author",
                                                    L"outputPath",         L"tempPath",
                                                    L"baseName",           L"fileGranularity",
                                                    L"memoryBudget",       L"createShapeGroups",
                                                    L"meshGranularity",    L"includeMaterials",
                                                    L"collectTextures",    L"createTextureAtlases",
                                                    L"maxAtlasDim",        L"atlasAddWrapBorder",
                                                    L"vertexNormals",      L"normalsIndexing",
                                                    L"textureCoordinates", L"localOffset",
                                                    L"globalOffset",       L"fileType",
                                                    L"embedTextures",      L"shapeNameDelimiter",
                                                    L"existingFiles",      L"writeLog",
                                                    L"vertexPrecision",    L"normalPrecision",
                                                    L"texcoordPrecision",  L"mergeVertices",
                                                    L"mergeNormals",       L"mergeTexcoords",
                                                    L"triangulateMeshes",  L"facesWithHoles"};
    ASSERT_EQ(n, expectedKeys.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(std::wstring(keys[i]), expectedKeys[i]);

    std::map<std::wstring, std::wstring> const strings = {{L"fileGranularity", L"MEMORY_BUDGET"},
                                                          {L"meshGranularity", L"INSTANCED"},
                                                          {L"vertexNormals", L"SET_MISSING"},
                                                          {L"normalsIndexing", L"INDEXED"},
                                                          {L"textureCoordinates", L"ALL"},
                                                          {L"localOffset", L"NONE"},
                                                          {L"fileType", L"BINARY"},
                                                          {L"existingFiles", L"OVERWRITE"},
                                                          {L"facesWithHoles", L"TRIANGULATE_FACES_WITH_HOLES"},
                                                          {L"baseName", L"base_name"},
                                                          {L"shapeNameDelimiter", L"_"},
                                                          {L"outputPath", L""},
                                                          {L"author", L""}};
    for (auto const& s : strings) {
        // Starts as an error so that STATUS_OK can only come from the call itself.
        mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
        wchar_t const* v = d->getString(s.first.c_str(), &st);
        ASSERT_EQ(st, mdr::STATUS_OK) << std::string(s.first.begin(), s.first.end());
        EXPECT_EQ(std::wstring(v), s.second);
    }
    std::map<std::wstring, bool> const bools = {{L"errorFallback", true},         {L"createShapeGroups", false},
                                                {L"includeMaterials", true},      {L"collectTextures", true},
                                                {L"createTextureAtlases", false}, {L"atlasAddWrapBorder", true},
                                                {L"embedTextures", false},        {L"writeLog", false},
                                                {L"mergeVertices", true},         {L"mergeNormals", true},
                                                {L"mergeTexcoords", true},        {L"triangulateMeshes", false}};
    for (auto const& b : bools) {
        mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
        // A false alone would not show that the key was found, so the status is checked too.
        EXPECT_EQ(d->getBool(b.first.c_str(), &st), b.second);
        EXPECT_EQ(st, mdr::STATUS_OK);
    }
    EXPECT_EQ(d->getInt(L"memoryBudget"), 500);
    // Lies within the range of 4 to 16 that the Annotations test expects for this option. The
    // texcoordPrecision default of 0.0001 likewise lies between its limits of 1e-05 and 1.
    EXPECT_EQ(d->getInt(L"maxAtlasDim"), 11);
    EXPECT_DOUBLE_EQ(d->getFloat(L"vertexPrecision"), 0.001);
    EXPECT_DOUBLE_EQ(d->getFloat(L"normalPrecision"), 0.001);
    EXPECT_DOUBLE_EQ(d->getFloat(L"texcoordPrecision"), 0.0001);
    size_t count = 0;
    double const* offset = d->getFloatArray(L"globalOffset", &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(offset[0], 0.0);
    EXPECT_EQ(offset[1], 0.0);
    EXPECT_EQ(offset[2], 0.0);
}

TEST_F(EncoderInformation, Annotations) {
    auto const& options = info->getOptions();
    ASSERT_EQ(options.size(), 36u);
    std::map<std::wstring, int> counts;
    std::set<std::wstring> hidden, ranged, enumerated, points;
    for (auto const& o : options) {
        for (auto const& a : o.annotations)
            ++counts[a.name];
        if (o.find(mdrx::Annotations::HIDDEN))
            hidden.insert(o.key);
        if (o.find(mdrx::Annotations::RANGE))
            ranged.insert(o.key);
        if (o.find(mdrx::Annotations::ENUM))
            enumerated.insert(o.key);
        if (o.find(mdrx::Annotations::POINT3D))
            points.insert(o.key);
        auto const* group = o.find(mdrx::Annotations::GROUP);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->arguments.size(), 2u);
        EXPECT_NE(group->arguments[0].s, L"Layer Settings");
        // The group's order is its id in the group enumeration.
        static std::map<std::wstring, double> const ids = {{L"General Settings", 0},  {L"Granularity Settings", 1},
                                                           {L"Geometry Settings", 2}, {L"Material Settings", 3},
                                                           {L"Texture Settings", 4},  {L"Advanced Settings", 5}};
        ASSERT_EQ(ids.count(group->arguments[0].s), 1u);
        EXPECT_EQ(group->arguments[1].f, ids.at(group->arguments[0].s));
    }
    for (auto const& name :
         {mdrx::Annotations::LABEL, mdrx::Annotations::DESCRIPTION, mdrx::Annotations::ORDER, mdrx::Annotations::GROUP})
        EXPECT_EQ(counts[name], 36);
    EXPECT_EQ(enumerated.size(), 9u);
    EXPECT_EQ(ranged,
              (std::set<std::wstring>{L"maxAtlasDim", L"vertexPrecision", L"normalPrecision", L"texcoordPrecision"}));
    EXPECT_EQ(points, (std::set<std::wstring>{L"globalOffset"}));
    EXPECT_EQ(hidden, (std::set<std::wstring>{L"errorFallback", L"applicationName", L"applicationVersion",
                                              L"applicationString", L"applicationVendor", L"author"}));
    // operator[] creates a zero entry for a name that was never counted, so an absent annotation
    // reads as 0.
    EXPECT_EQ(counts[mdrx::Annotations::POINT2D], 0);
    EXPECT_EQ(counts[mdrx::Annotations::PERLAYER], 0);

    EXPECT_EQ(option(L"embedTextures").find(mdrx::Annotations::DESCRIPTION)->arguments[0].s,
              L"Embeds the textures inside the binary FBX file.");
    EXPECT_EQ(option(L"includeMaterials").find(mdrx::Annotations::GROUP)->arguments[0].s, L"Material Settings");
    EXPECT_EQ(option(L"memoryBudget").find(mdrx::Annotations::LABEL)->arguments[0].s, L"Memory Budget (MBytes)");
    // The values are compared exactly, so fractions such as 0.11 and 0.201 must arrive as the same
    // doubles as the literals here.
    std::map<std::wstring, double> const orders = {{L"errorFallback", 1020},
                                                   {L"author", 0.11},
                                                   {L"writeLog", 7005},
                                                   {L"outputPath", 0.201},
                                                   {L"facesWithHoles", 9080}};
    for (auto const& o : orders)
        EXPECT_EQ(option(o.first).find(mdrx::Annotations::ORDER)->arguments[0].f, o.second);
    auto const* range = option(L"maxAtlasDim").find(mdrx::Annotations::RANGE);
    EXPECT_EQ(range->arguments[0].f, 4.0);
    EXPECT_EQ(range->arguments[1].f, 16.0);
    range = option(L"texcoordPrecision").find(mdrx::Annotations::RANGE);
    EXPECT_EQ(range->arguments[0].f, 1e-05);
    EXPECT_EQ(range->arguments[1].f, 1.0);

    // Enumerants: values with their labels, in id order.
    auto const* e = option(L"localOffset").find(mdrx::Annotations::ENUM);
    // Values and labels alternate: enumerant k has its value at 2k and its label at 2k + 1. Ten
    // arguments are five enumerants, and argument 8 is the value of the last, with k = 4.
    ASSERT_EQ(e->arguments.size(), 10u);
    EXPECT_EQ(e->arguments[0].s, L"NONE");
    EXPECT_EQ(e->arguments[1].s, L"None");
    EXPECT_EQ(e->arguments[8].s, L"SHAPE_CENTROID_BOTTOM");
    e = option(L"fileType").find(mdrx::Annotations::ENUM);
    ASSERT_EQ(e->arguments.size(), 4u);
    EXPECT_EQ(e->arguments[2].s, L"BINARY");
    EXPECT_EQ(e->arguments[3].s, L"Binary");
}

} // namespace
