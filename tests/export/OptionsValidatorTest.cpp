// The FBX encoder's option validation, through the host and the loaded plug-in.

#include "../support/OptionMap.h"

#include "mdr/EncoderInfo.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Options = testsupport::Options;

class OptionsValidator : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The manager is shared by the whole process,
    // so the plug-in is loaded only if its factory is not registered yet. Without that factory
    // there is no encoder info to validate with.
    static void SetUpTestSuite() {
        if (mdrx::ExtensionManager::instance().findFactory(L"com.talo.mdr.codecs.FBXEncoder") == nullptr)
            mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
    }

    // Runs one set of options through the encoder's validation and keeps both results: the
    // corrected values and the map of flags saying which options do not apply. A further call
    // replaces both, so a test can try several sets in turn.
    void validate(Options const& in) {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        testsupport::setOptions(*b, in);
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> user(b->createAttributeMap());
        mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> info(
            mdr::createEncoderInfo(L"com.talo.mdr.codecs.FBXEncoder"));
        // In a helper, a failing ASSERT leaves only the helper. The calling test goes on with the
        // maps it had before.
        ASSERT_TRUE(info);
        mdr::AttributeMap const* v = nullptr;
        mdr::AttributeMap const* s = nullptr;
        info->createValidatedOptionsAndStates(user.get(), &v, &s);
        // The two maps come back as raw pointers that the caller owns, so they are handed to the
        // fixture's smart pointers at once.
        validated.reset(v);
        states.reset(s);
    }
    std::wstring str(wchar_t const* key) const { return validated->getString(key); }
    bool notApplicable(wchar_t const* key) const {
        // The status tells a flag that is false from one that was never set, since the returned
        // bool alone cannot show the difference.
        mdr::Status st = mdr::STATUS_OK;
        bool na = states->getBool(key, &st);
        EXPECT_EQ(st, mdr::STATUS_OK) << "state not set";
        return na;
    }

    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> validated;
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> states;
};

TEST_F(OptionsValidator, BaseNameIsLegalizedWithoutItsExtension) {
    struct Case {
        // An absent option and an empty text are separate cases: the first yields "base_name", the
        // second stays empty.
        std::optional<std::wstring> in;
        std::wstring out;
    };
    std::vector<Case> const cases = {
        {std::wstring(L"model"), L"model"},
        {std::wstring(L"a/b:c"), L"a_b_c"},
        {std::nullopt, L"base_name"},
        // Only ".fbx" is legalized and it is not longer than the extension: nothing is written and
        // the host keeps the user's value.
        {std::wstring(L""), L""},
        {std::wstring(L"..."), L"..."},
    };
    for (auto const& c : cases) {
        Options o;
        if (c.in)
            o[L"baseName"] = *c.in;
        validate(o);
        EXPECT_EQ(str(L"baseName"), c.out);
    }
}

// The result is the option's name, however it was given. The number 3 turns into SET_MISSING, the
// unlisted "Per Material" ends as INSTANCED, and existingFiles is filled in although it was not
// passed.
TEST_F(OptionsValidator, EnumeratedOptionsAreCanonical) {
    validate({{L"meshGranularity", std::wstring(L"Per Material")},
              {L"fileType", std::wstring(L"TEXT")},
              {L"vertexNormals", 3},
              {L"facesWithHoles", std::wstring(L"DISCARD_HOLES")}});
    EXPECT_EQ(str(L"meshGranularity"), L"INSTANCED");
    EXPECT_EQ(str(L"fileType"), L"TEXT");
    EXPECT_EQ(str(L"vertexNormals"), L"SET_MISSING");
    EXPECT_EQ(str(L"facesWithHoles"), L"DISCARD_HOLES");
    EXPECT_EQ(str(L"existingFiles"), L"OVERWRITE");
}

// The two settings exclude each other. With a file per start shape the local offset is kept and
// the memory budget has no use; with files split by budget the offset is reset to NONE and its
// flag is set.
TEST_F(OptionsValidator, LocalOffsetOnlyForFilesPerStartShape) {
    validate({{L"fileGranularity", std::wstring(L"START_SHAPE")}, {L"localOffset", std::wstring(L"SHAPE_CENTROID")}});
    EXPECT_EQ(str(L"localOffset"), L"SHAPE_CENTROID");
    EXPECT_TRUE(notApplicable(L"memoryBudget"));
    EXPECT_FALSE(notApplicable(L"localOffset"));

    validate({{L"fileGranularity", std::wstring(L"MEMORY_BUDGET")}, {L"localOffset", std::wstring(L"MODEL_CENTROID")}});
    EXPECT_EQ(str(L"localOffset"), L"NONE");
    EXPECT_FALSE(notApplicable(L"memoryBudget"));
    EXPECT_TRUE(notApplicable(L"localOffset"));
}

TEST_F(OptionsValidator, NumbersAreKeptInTheirRanges) {
    struct Case {
        Options in;
        wchar_t const* key;
        double out;
    };
    std::vector<Case> const cases = {
        {{{L"vertexPrecision", 0.0}}, L"vertexPrecision", 1e-05},
        {{{L"vertexPrecision", 2.5}}, L"vertexPrecision", 1.0},
        {{}, L"vertexPrecision", 0.001},
        {{{L"texcoordPrecision", true}}, L"texcoordPrecision", 0.0001},
        {{{L"normalPrecision", 0.25}}, L"normalPrecision", 0.25},
    };
    for (auto const& c : cases) {
        validate(c.in);
        EXPECT_DOUBLE_EQ(validated->getFloat(c.key), c.out);
    }
    // The atlas size is limited to 4 through 16, so 3 becomes 4 and 17 becomes 16, and a missing
    // value becomes 11.
    for (auto const& c :
         std::vector<std::pair<std::optional<int>, int>>{{3, 4}, {17, 16}, {std::nullopt, 11}, {9, 9}}) {
        Options o;
        if (c.first)
            o[L"maxAtlasDim"] = *c.first;
        validate(o);
        EXPECT_EQ(validated->getInt(L"maxAtlasDim"), c.second);
    }
}

// When all three are asked for, embedding wins and the other two are written back as false. The
// atlas settings then lose their use as well.
TEST_F(OptionsValidator, EmbeddingTurnsCollectionAndAtlasesOff) {
    validate({{L"embedTextures", true}, {L"collectTextures", true}, {L"createTextureAtlases", true}});
    EXPECT_FALSE(validated->getBool(L"collectTextures"));
    EXPECT_FALSE(validated->getBool(L"createTextureAtlases"));
    EXPECT_TRUE(validated->getBool(L"embedTextures"));
    // A wide string cannot be streamed into the message, so its length is printed. The lengths 15,
    // 20, 11 and 18 differ, which is enough to name the key that failed.
    for (auto key : {L"collectTextures", L"createTextureAtlases", L"maxAtlasDim", L"atlasAddWrapBorder"})
        EXPECT_TRUE(notApplicable(key)) << std::wstring(key).size();

    // Text files: still applied, and embedding is marked but not written off.
    validate({{L"fileType", std::wstring(L"TEXT")}, {L"embedTextures", true}});
    EXPECT_TRUE(notApplicable(L"embedTextures"));
    EXPECT_TRUE(validated->getBool(L"embedTextures"));
    EXPECT_FALSE(validated->getBool(L"collectTextures"));
}

// Five switches are set at once and ten dependent options are checked together. A failure names no
// key and does not show which switch was not followed.
TEST_F(OptionsValidator, StatesFollowTheOtherOptions) {
    validate({{L"includeMaterials", false},
              {L"vertexNormals", std::wstring(L"NONE")},
              {L"mergeVertices", false},
              {L"textureCoordinates", std::wstring(L"NONE")},
              {L"triangulateMeshes", true}});
    for (auto key :
         {L"collectTextures", L"createTextureAtlases", L"maxAtlasDim", L"atlasAddWrapBorder", L"mergeNormals",
          L"normalPrecision", L"vertexPrecision", L"mergeTexcoords", L"texcoordPrecision", L"facesWithHoles"})
        EXPECT_TRUE(notApplicable(key));
    // Leaving out materials does not mark embedding, unlike the other texture options.
    EXPECT_FALSE(notApplicable(L"embedTextures"));

    validate({});
    for (auto key :
         {L"memoryBudget", L"mergeNormals", L"mergeTexcoords", L"vertexPrecision", L"normalPrecision",
          L"texcoordPrecision", L"collectTextures", L"createTextureAtlases", L"embedTextures", L"facesWithHoles"})
        EXPECT_FALSE(notApplicable(key));
    // Atlases are off by default, so their settings do not apply.
    EXPECT_TRUE(notApplicable(L"maxAtlasDim"));
    EXPECT_TRUE(notApplicable(L"localOffset"));
    // The count pointer may be null when only the keys are wanted.
    EXPECT_EQ(states->getKeys(nullptr) != nullptr, true);
    size_t n = 0;
    states->getKeys(&n);
    // The ten flags checked in the loop, maxAtlasDim, localOffset and atlasAddWrapBorder make 13.
    // An option that newly gets a state must raise this number.
    EXPECT_EQ(n, 13u);
}

} // namespace
