// Materials and textures of the encoder: the surface model, texture files written once per run,
// file texture names, the temporary folder for embedded textures, and the run's name rules.

#include "EncoderSupport.h"

#include "../support/TempFolder.h"

#include "export/FBXNamePreparator.h"

#include <boost/filesystem.hpp>
#include <fbxsdk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

namespace {

using namespace encodertest;
namespace fs = boost::filesystem;

// The tests drive the encoder either in one run or step by step, so that the context can be
// examined between init, encode and finish. The class adds only the shortcut for calling
// convertMaterial directly, without any encode.
class Materials : public EncoderFixture {
protected:
    // An encoder after init, with the FBX manager a scene update would make.
    FBXEncoder::Context& started(FBXEncoder& e) {
        // init has to come first, since the next line dereferences the context.
        e.init(context());
        e.getContext()->file->fbxManager.create();
        return *e.getContext();
    }
};

using testsupport::TempFolder;

TEST_F(Materials, LambertUnlessTheSpecularColourReflectivityOrASpecularMapSayPhong) {
    // A NaN fails every ordered comparison. Its case expects Phong, so it holds for a rule that
    // asks whether all components are below the limit, and would fail for one that asks whether
    // some component reaches it.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Two by two pixels of three bytes need 12 bytes, so a buffer of 3 makes the texture invalid.
    auto invalid = std::make_shared<mdrx::Texture>(mdrx::URI::create(L"memory:/broken.png"), 2, 2,
                                                   mdrx::Texture::PF_RGB8, std::vector<uint8_t>(3));
    struct Case {
        char const* label;
        std::vector<double> specular;
        double reflectivity;
        std::vector<std::shared_ptr<mdrx::Texture>> specularMaps;
        bool phong;
    };
    // The limit of 1e-6 is inclusive: 5e-7 stays Lambert and 1e-6 gives Phong, for a specular
    // component as for the reflectivity. Negative values count as below, so the sign matters. Null
    // and invalid maps do not make a Phong, and in the last case the search has to go on past a
    // null first entry to the valid map.
    std::vector<Case> const cases = {
        {"all below", {5e-7, 0, 0}, 0, {}, false},
        {"negative", {-1, -1, -1}, 0, {}, false},
        {"specular at the limit", {1e-6, 0, 0}, 0, {}, true},
        {"last component at the limit", {0, 0, 1e-6}, 0, {}, true},
        {"not a number", {0, nan, 0}, 0, {}, true},
        {"reflectivity at the limit", {0, 0, 0}, 1e-6, {}, true},
        {"reflectivity below", {0, 0, 0}, 5e-7, {}, false},
        {"an invalid specular map", {0, 0, 0}, 0, {invalid, nullptr}, false},
        {"a valid specular map", {0, 0, 0}, 0, {nullptr, texture(L"shine.png", 200)}, true},
    };
    auto opts = options({});
    // One encoder and one context serve all cases, so the name is expected to stay "wood_mat" even
    // when a material of that name was converted before.
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    FBXEncoder::Context& x = started(e);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        mdrx::MaterialBuilder b;
        b.setName(L"wood");
        b.setSpecularColor(c.specular);
        b.setReflectivity(c.reflectivity);
        b.setDiffuseColor({0.5, 0.25, 0.125});
        b.setOpacity(0.25);
        b.setShininess(12);
        if (!c.specularMaps.empty())
            b.setSpecularMaps(c.specularMaps, {});
        std::shared_ptr<mdrx::Material> const material = b.createShared();
        ASSERT_EQ(material->getSpecularColor().size(), 3u);

        fbxsdk::FbxSurfaceMaterial* m = e.convertMaterial(x, material);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->GetName(), "wood_mat");
        // FbxSurfacePhong derives from FbxSurfaceLambert, so this check alone tells the two apart.
        // The Lambert check and the cast further down hold for both.
        EXPECT_EQ(m->GetRuntimeClassId().Is(fbxsdk::FbxSurfacePhong::ClassId), c.phong);
        EXPECT_TRUE(m->GetRuntimeClassId().Is(fbxsdk::FbxSurfaceLambert::ClassId));
        EXPECT_STREQ(m->ShadingModel.Get().Buffer(), c.phong ? "Phong" : "Lambert");
        auto* lambert = fbxsdk::FbxCast<fbxsdk::FbxSurfaceLambert>(m);
        ASSERT_NE(lambert, nullptr);
        EXPECT_EQ(lambert->Diffuse.Get(), fbxsdk::FbxDouble3(0.5, 0.25, 0.125));
        // FBX stores transparency, so an opacity of 0.25 becomes 1 - 0.25 = 0.75. The values are
        // exact in binary, which allows comparing them without a tolerance.
        EXPECT_EQ(lambert->TransparencyFactor.Get(), 0.75);
        EXPECT_EQ(lambert->TransparentColor.Get(), fbxsdk::FbxDouble3(1, 1, 1));
        // The cast gives null for a plain Lambert, which lacks these properties. The class check
        // above keeps a null from hiding a wrong type.
        if (auto* phong = fbxsdk::FbxCast<fbxsdk::FbxSurfacePhong>(m)) {
            EXPECT_EQ(phong->Reflection.Get(), fbxsdk::FbxDouble3(1, 1, 1));
            EXPECT_EQ(phong->ReflectionFactor.Get(), c.reflectivity);
            EXPECT_EQ(phong->Shininess.Get(), 12.0);
        }
    }
}

// Makes a new material on every call. The order of `colors` counts: the naming test expects the
// first map on UV set 0 and the second on UV set 2.
std::shared_ptr<mdrx::Material> painted(std::wstring const& name, std::vector<std::shared_ptr<mdrx::Texture>> colors,
                                        std::vector<std::shared_ptr<mdrx::Texture>> bumps = {}) {
    mdrx::MaterialBuilder b;
    b.setName(name);
    b.setColorMaps(colors, {});
    if (!bumps.empty())
        b.setBumpMaps(bumps, {});
    return b.createShared();
}

// A start shape of one quad leaf with the material `make` gives.
std::function<std::vector<std::shared_ptr<mdrx::Shape>>(size_t)>
leafWith(std::function<std::shared_ptr<mdrx::Material>()> make) {
    // `make` is copied into the result and runs whenever the result is called, so locals it
    // captures by reference must still be alive then.
    return [make](size_t index) {
        return std::vector<std::shared_ptr<mdrx::Shape>>{leaf(index, geometry({quad()}), make())};
    };
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa". Zero bytes in a binary file do not end the search, because std::string goes by
// length.
size_t occurrences(std::string const& text, std::string const& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Materials, ATextureIsWrittenOnceAcrossTheFilesOfARun) {
    // Two texture objects of equal content, one per start shape and file.
    addShapeWith(L"a", leafWith([] { return painted(L"oak", {texture(L"wood.png", 7)}); }));
    // The material names differ, so what the two files share can only be the texture.
    addShapeWith(L"b", leafWith([] { return painted(L"pine", {texture(L"wood.png", 7)}); }));
    auto opts = options({{L"fileGranularity", std::wstring(L"START_SHAPE")}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    runAll(e);
    // The texture comes first because it is written while the scene is built, before the scene
    // file itself. The second start shape adds no image block.
    EXPECT_EQ(callbacks.names(),
              (std::vector<std::wstring>{L"base_name_wood.png", L"base_name_a.fbx", L"base_name_b.fbx"}));
    // Both files refer to the one written file.
    for (auto const& b : callbacks.blocks) {
        if (b.first == L"base_name_wood.png")
            continue;
        // A scene file may name the image more than once, as full and as relative path, so this is
        // only a lower bound.
        EXPECT_GE(occurrences(b.second, "base_name_wood.png"), 1u) << std::string(b.first.begin(), b.first.end());
    }
}

// The FBX name of each file texture of the scene being built, by the UV set and texture it is for.
std::map<std::pair<uint32_t, uint8_t>, std::string> fileTextureNames(FBXEncoder::Context const& x) {
    std::map<std::pair<uint32_t, uint8_t>, std::string> names;
    // The first pixel byte identifies the texture, so the tests give different images different
    // values. Two entries with the same UV set and first byte would fall together, and a texture
    // without pixels would make at(0) throw.
    for (auto const& t : x.file->textureMap)
        names[{t.first.uvSet, t.first.texture->getPixels().at(0)}] = t.second->GetName();
    return names;
}

TEST_F(Materials, FileTexturesAreNamedTexNInTheOrderMadeAndEveryFileStartsAgain) {
    // These are functions so that each use makes a new texture object. Anything shared between
    // uses must then be found by content.
    auto red = [] { return texture(L"red.png", 1); };
    auto green = [] { return texture(L"green.png", 2); };
    auto blue = [] { return texture(L"blue.png", 3); };
    // Bump maps come first, then the colour maps (the second on UV set 2).
    addShapeWith(L"a", leafWith([&] { return painted(L"first", {red(), green()}, {red()}); }));
    addShapeWith(L"b", leafWith([&] { return painted(L"second", {blue()}); }));
    addShapeWith(L"c", leafWith([&] { return painted(L"third", {green()}); }));
    // With shape groups the scene stays open between encode calls, so start shapes 0 and 1 go into
    // one scene until writeScene ends it.
    auto opts = options({{L"createShapeGroups", true}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    FBXEncoder::Context& x = *e.getContext();
    using Names = std::map<std::pair<uint32_t, uint8_t>, std::string>;
    e.encode(context(), 0);
    // Red appears twice, as the bump map on UV set 1 and the colour map on set 0. The UV set is
    // part of the key, so one image gets two file textures.
    EXPECT_EQ(fileTextureNames(x), (Names{{{1, 1}, "tex_0"}, {{0, 1}, "tex_1"}, {{2, 2}, "tex_2"}}));
    // A later update of the same scene goes on counting.
    e.encode(context(), 1);
    EXPECT_EQ(fileTextureNames(x), (Names{{{1, 1}, "tex_0"}, {{0, 1}, "tex_1"}, {{2, 2}, "tex_2"}, {{0, 3}, "tex_3"}}));
    // Writing ends the scene and empties the texture map. Green was tex_2 before and becomes tex_0
    // in the next scene.
    e.writeScene(x, nullptr);
    e.encode(context(), 2);
    EXPECT_EQ(fileTextureNames(x), (Names{{{0, 2}, "tex_0"}}));
    e.finish(context());
    // Three textures, each written once.
    EXPECT_EQ(callbacks.count(L".png"), 3u);
}

TEST_F(Materials, TemporaryFileCallbacksThatCannotBeMadeAreTriedAgainForTheNextTexture) {
    TempFolder out;
    fs::path const temp = out.path / "temp";
    // A plain file in the place of the temporary folder makes the first encode fail. The stream is
    // a temporary object, closed at the end of the statement, so the file can be removed later.
    std::ofstream(temp.string()) << "a file, not a folder";
    addShapeWith(L"a", leafWith([] { return painted(L"oak", {texture(L"wood.png", 7)}); }));
    addShapeWith(L"b", leafWith([] { return painted(L"oak", {texture(L"wood.png", 7)}); }));
    auto opts = options({{L"embedTextures", true},
                         {L"collectTextures", false},
                         {L"createShapeGroups", true},
                         {L"outputPath", out.path.wstring()},
                         {L"tempPath", temp.wstring()}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    FBXEncoder::Context& x = *e.getContext();
    EXPECT_EQ(x.options.tempPath, temp);

    int const status = thrownStatus([&] { e.encode(context(), 0); });
    EXPECT_GT(status, 0);
    EXPECT_NE(status, 43);
    EXPECT_EQ(
        logged(mdr::LOG_ERROR,
               "Encoder 'com.talo.mdr.codecs.FBXEncoder' : cannot create callback object for writing temp files."),
        1u);
    // The failed attempt must leave neither a callback object nor a texture entry. Either one left
    // behind could make the next encode take the work as done.
    EXPECT_FALSE(x.tempFileCallbacks);
    EXPECT_TRUE(x.textureNames.empty());

    // The file has to go first, because no folder can be created while it holds the name.
    fs::remove(temp);
    fs::create_directories(temp);
    e.encode(context(), 1);
    ASSERT_TRUE(x.tempFileCallbacks);
    ASSERT_EQ(x.textureNames.size(), 1u);
    FBXEncoder::Context::TextureNameDetails const& names = x.textureNames.begin()->second;
    EXPECT_EQ(names.fileName, (temp / "base_name_wood.png").string());
    // The relative name is taken from the output path and uses a forward slash, while the full
    // name above follows the platform's separators.
    EXPECT_EQ(names.relativeFileName, "temp/base_name_wood.png");
    EXPECT_TRUE(fs::is_regular_file(temp / "base_name_wood.png"));
    e.finish(context());
    // The texture went to the temporary folder, not through the encoder's callbacks.
    EXPECT_EQ(callbacks.count(L".png"), 0u);
}

TEST_F(Materials, ATextureWhoseWriteFailedIsWrittenWhenItIsMetAgain) {
    addShapeWith(L"a", leafWith([] { return painted(L"oak", {texture(L"wood.png", 7)}); }));
    addShapeWith(L"b", leafWith([] { return painted(L"oak", {texture(L"wood.png", 7)}); }));
    callbacks.openFailures[L"base_name_wood.png"] = mdr::STATUS_COULD_NOT_OPEN_FILE;
    // With one file per start shape the second encode writes its own scene file before it returns,
    // so the blocks can be checked before finish.
    auto opts = options({{L"fileGranularity", std::wstring(L"START_SHAPE")}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    FBXEncoder::Context& x = *e.getContext();
    EXPECT_GT(thrownStatus([&] { e.encode(context(), 0); }), 0);
    EXPECT_TRUE(x.textureNames.empty()) << "a texture that was not written keeps no names";
    EXPECT_EQ(callbacks.count(L".png"), 0u);

    e.encode(context(), 1);
    ASSERT_EQ(callbacks.count(L".png"), 1u);
    // The name is read back from the block instead of being spelled out. The test needs only that
    // the block, the name table and the scene file agree on it.
    std::wstring const written = callbacks.blocks.front().first;
    ASSERT_EQ(x.textureNames.size(), 1u);
    EXPECT_EQ(x.textureNames.begin()->second.relativeFileName, std::string(written.begin(), written.end()));
    ASSERT_EQ(callbacks.blocks.back().first, L"base_name_b.fbx");
    EXPECT_GE(occurrences(callbacks.blocks.back().second, std::string(written.begin(), written.end())), 1u);
    e.finish(context());
}

TEST(NamePreparator, DefaultNamesTextModeReplacementsAndFileNames) {
    // The values are passed on as plain numbers, so their order has to match the preparator's own
    // numbering of entities.
    enum : unsigned { MATERIAL, MESH, SHAPE, NODE, TEXTURE, FILE_NAME };
    struct Case {
        bool textMode;
        unsigned entity;
        std::wstring name;
        std::wstring legal;
    };
    // An empty name becomes the default of its entity, except that an empty file name stays empty.
    // In text mode the percent sign, both kinds of quote, tab, line feed and carriage return are
    // replaced one for one, while spaces stay. File names are exempt from this, but lose trailing
    // dots and spaces: "roof. " becomes "roof".
    std::vector<Case> const cases = {
        {false, MATERIAL, L"", L"material"},
        {false, MESH, L"", L"mesh"},
        {false, SHAPE, L"", L"shape"},
        {true, NODE, L"", L"node"},
        {true, TEXTURE, L"", L"texture"},
        {false, FILE_NAME, L"", L""},
        {true, FILE_NAME, L"", L""},
        // The host's rules for every name: control characters become the replacement.
        {false, MESH, L"a\001b", L"a_b"},
        // Text files cannot carry six characters in names.
        {false, MESH, L"50% \"oak\" it's", L"50% \"oak\" it's"},
        {true, MESH, L"50% \"oak\" it's", L"50_ _oak_ it_s"},
        {true, MATERIAL, L"a\tb\nc\rd", L"a_b_c_d"},
        {true, TEXTURE, L"tex'1", L"tex_1"},
        // File names keep what the host's file name rules leave, in text mode too.
        {true, FILE_NAME, L"50%'s.png", L"50%'s.png"},
        {true, FILE_NAME, L"a\"b.png", L"a_b.png"},
        {true, FILE_NAME, L"roof. ", L"roof"},
    };
    for (auto const& c : cases) {
        FBXNamePreparator names(L"_", L"_", c.textMode);
        std::wstring n = c.name;
        // legalize changes its argument in place, so it gets a copy. The original is needed again
        // for legalized, which returns the result and must agree.
        names.legalize(n, c.entity);
        EXPECT_EQ(n, c.legal) << std::string(c.name.begin(), c.name.end()) << " " << c.entity << " " << c.textMode;
        EXPECT_EQ(names.legalized(c.name, c.entity), c.legal);
    }
}

} // namespace
