// The encoder's life cycle: option reading, callbacks checks, validation, when files are written
// and what a failed file leaves behind.

#include "EncoderSupport.h"

#include "common/LockedFbxManager.h"

#include "mdr/EncoderInfo.h"
#include "mdrx/EncodePreparator.h"
#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/ExtensionManager.h"

#include <fbxsdk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace {

using namespace encodertest;

// Gives the tests below their suite name. GoogleTest builds a new fixture object for each test, so
// blocks, failures and log lines recorded in one test are not seen by the next; loops inside a
// test have to clear them by hand.
class Encoder : public EncoderFixture {};

TEST_F(Encoder, OptionsAreReadWithFallbacksAndRanges) {
    // The values are picked to miss: numbers beyond a range, a vector of the wrong length, a
    // folder that does not exist, texts that are no enumerant, and a number where a text is
    // expected.
    auto opts = options({{L"maxAtlasDim", 2},
                         {L"vertexPrecision", 5.0},
                         {L"normalPrecision", 0.0},
                         {L"globalOffset", std::vector<double>{1, 2}},
                         {L"existingFiles", std::wstring(L"Skip")},
                         {L"memoryBudget", -3},
                         {L"tempPath", std::wstring(L"/no/such/folder")},
                         {L"outputPath", std::wstring(L"/tmp")},
                         {L"fileType", std::wstring(L"TEXT")},
                         {L"embedTextures", true},
                         {L"meshGranularity", 7},
                         {L"author", std::wstring(L"J\u00fcrg")}});
    addShape(L"a", 1);
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    FBXEncoder::Context::Options const& o = e.getContext()->options;
    // Numbers out of range move to the nearest bound instead of failing init: 2 is raised to 4,
    // 5.0 lowered to 1.0 and 0.0 raised to 1e-05. texcoordPrecision was not given and shows its
    // default.
    EXPECT_EQ(o.maxAtlasDim, 4);
    EXPECT_EQ(o.vertexPrecision, 1.0);
    EXPECT_EQ(o.normalPrecision, 1e-05);
    EXPECT_EQ(o.texcoordPrecision, 0.0001);
    // Two numbers cannot fill three axes, so the whole vector falls back to zero; it is not padded
    // to (1, 2, 0).
    EXPECT_EQ(o.globalOffset, (std::array<double, 3>{{0, 0, 0}}));
    // A negative budget passes through unchanged, unlike the precisions above.
    EXPECT_EQ(o.memoryBudget, -3);
    // The folder asked for does not exist; the result is /tmp, which is also the outputPath given
    // above.
    EXPECT_EQ(o.tempPath.string(), "/tmp");
    EXPECT_FALSE(o.embedTextures); // never embedded in text files
    EXPECT_TRUE(e.getContext()->namePreparator.textMode);
    // The wide character U+00FC has to arrive as the two UTF-8 bytes C3 BC. The hex escape ends
    // before the r, which is no hex digit.
    EXPECT_EQ(o.author, "J\xC3\xBCrg");
    EXPECT_EQ(o.baseName, L"base_name");
    EXPECT_EQ(o.shapeNameDelimiter, L"_");

    // The enumerated options, by the file written: "Skip" is not an enumerant, so the host may
    // overwrite; the file is text; 7 is not an enumerant text, so meshes are instanced, which
    // hangs the leaf's mesh node under a node of its shape.
    e.encode(context(), 0);
    e.finish(context());
    // The second member of an entry in opens is the open mode, that of an entry in blocks the
    // file's content.
    ASSERT_EQ(callbacks.opens.size(), 1u);
    EXPECT_EQ(callbacks.opens[0].second, mdr::SimpleOutputCallbacks::OPENMODE_ALWAYS);
    ASSERT_EQ(callbacks.blocks.size(), 1u);
    std::string const& file = callbacks.blocks[0].second;
    // rfind with position 0 can match only at the start, so this is a "starts with" test that does
    // not scan the whole file.
    EXPECT_EQ(file.rfind("; FBX 7.7.0 project file", 0), 0u);
    EXPECT_NE(file.find("\"Model::quad\", \"Null\""), std::string::npos);
    EXPECT_NE(file.find("\"Model::default_m\", \"Mesh\""), std::string::npos);
}

TEST_F(Encoder, CallbacksMustBeSimpleAndTakeBinaryWhenBinaryIsAsked) {
    OtherCallbacks other;
    auto none = options({});
    FBXEncoder wrongKind(FBXEncoder::ID, none.get(), &other);
    try {
        wrongKind.init(context());
        // Reached only when init returns normally. An exception of another type is not caught here
        // and fails the test by itself.
        ADD_FAILURE();
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_CALLBACKS);
    }

    // From here on the host refuses binary output, so init can succeed only if the options ask for
    // a text file.
    callbacks.binary = false;
    // All three ask for binary: nullopt leaves the option out and gets the default, and lower-case
    // "text" is not the enumerant "TEXT" used further down, so it falls back to the same default.
    for (auto const& fileType :
         std::vector<std::optional<std::wstring>>{std::nullopt, std::wstring(L"BINARY"), std::wstring(L"text")}) {
        std::map<std::wstring, Value> m;
        if (fileType)
            m[L"fileType"] = *fileType;
        auto opts = options(m);
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        EXPECT_THROW(e.init(context()), mdrx::StatusException);
        // An init that throws leaves no half-built context behind.
        EXPECT_EQ(e.getContext(), nullptr);
    }
    auto text = options({{L"fileType", std::wstring(L"TEXT")}});
    FBXEncoder e(FBXEncoder::ID, text.get(), &callbacks);
    addShape(L"a", 1);
    runAll(e);
    ASSERT_EQ(callbacks.blocks.size(), 1u);
    EXPECT_EQ(callbacks.blocks[0].second.rfind("; FBX 7.7.0 project file", 0), 0u);
}

TEST_F(Encoder, WhenFilesAreWritten) {
    struct Case {
        std::map<std::wstring, Value> options;
        // The names in the order the files are written, compared as a whole, so an extra or
        // missing file fails too.
        std::vector<std::wstring> files;
    };
    // The start shapes are "a", "empty" and "a" again. By default they share one file, numbered 0;
    // with a budget of 0 the name carries no number. With START_SHAPE there is a file per shape
    // that has leaves: the second "a" gets _1 to keep the names apart, and "empty" gets no file
    // and uses up no number.
    std::vector<Case> const cases = {
        {{}, {L"base_name_0.fbx"}},
        {{{L"memoryBudget", 0}}, {L"base_name.fbx"}},
        {{{L"fileGranularity", std::wstring(L"START_SHAPE")}}, {L"base_name_a.fbx", L"base_name_a_1.fbx"}},
        {{{L"createShapeGroups", true}, {L"baseName", std::wstring(L"city")}}, {L"city_0.fbx"}},
    };
    for (auto const& c : cases) {
        // The fixture lives for the whole loop, so blocks of the previous case would otherwise be
        // counted again.
        callbacks.blocks.clear();
        // A new context also drops the start shapes of the previous case; without it the second
        // case would encode six shapes instead of three.
        contextHolder.reset(new mdrx::GenerateContext());
        addShape(L"a", 2);
        addShape(L"empty", 0);
        addShape(L"a", 1);
        auto opts = options(c.options);
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        runAll(e);
        std::vector<std::wstring> names;
        for (auto const& b : callbacks.blocks)
            names.push_back(b.first);
        EXPECT_EQ(names, c.files);
    }
}

TEST_F(Encoder, NothingRecordedGivesNoFile) {
    addShape(L"empty", 0);
    auto opts = options({});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    e.encode(context(), 0);
    // A start shape without leaves is not recorded in the file, and the run still counts as up to
    // date. That is why the finish below has nothing to write.
    EXPECT_TRUE(e.getContext()->file->initialShapeIndices.empty());
    EXPECT_TRUE(e.getContext()->upToDate);
    e.finish(context());
    EXPECT_TRUE(callbacks.blocks.empty());
    // finish drops the context, so a pointer or reference taken from getContext must not be used
    // after it.
    EXPECT_EQ(e.getContext(), nullptr);
}

TEST_F(Encoder, FailingStartShapes) {
    // The last argument makes the generation of this shape fail. The same shape then serves two
    // encoders that differ only in errorFallback.
    addShape(L"broken", 1, true);
    {
        auto opts = options({});
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());
        e.encode(context(), 0);
        // With the default options the failure goes to the callbacks under the start shape's index
        // and encode returns normally. The shape stays recorded, so finish still writes a file.
        ASSERT_EQ(callbacks.failures.size(), 1u);
        EXPECT_EQ(callbacks.failures[0].first, 0u);
        EXPECT_EQ(e.getContext()->file->initialShapeIndices, (std::vector<size_t>{0}));
        e.finish(context());
        EXPECT_EQ(callbacks.blocks.size(), 1u);
    }
    // Both encoders report to the same callbacks; clearing here lets the check for no failures
    // below speak of the second run alone.
    callbacks.failures.clear();
    auto opts = options({{L"errorFallback", false}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    // Without the fallback the failure comes out of encode as an exception instead. It is not
    // reported to the callbacks as well, and the shape is not recorded.
    EXPECT_THROW(e.encode(context(), 0), mdrx::StatusException);
    EXPECT_TRUE(callbacks.failures.empty());
    EXPECT_TRUE(e.getContext()->file->initialShapeIndices.empty());
}

TEST_F(Encoder, ValidateWithoutAttributesAndWithoutInit) {
    size_t withAttributes = addShape(L"a", 1);
    // The last argument leaves the shape without attributes, which is what makes validate refuse
    // it.
    size_t without = addShape(L"b", 1, false, false);
    auto opts = options({});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    // validate is called before any init here: it needs no context of a run, and refusing a shape
    // writes nothing to the log.
    EXPECT_TRUE(e.validate(context(), withAttributes));
    EXPECT_FALSE(e.validate(context(), without));
    EXPECT_TRUE(log.empty());
    // A run that was never started cannot take start shapes: the encoder is not in a state for it.
    EXPECT_EQ(thrownStatus([&] { e.encode(context(), withAttributes); }), 39);
    EXPECT_EQ(thrownStatus([&] { e.finish(context()); }), 39);
    // Ties the number used in the two checks above to its named status, so a renumbering shows up
    // here.
    EXPECT_EQ(mdr::STATUS_INVALID_STATE, 39);
    EXPECT_TRUE(callbacks.blocks.empty());
}

TEST(EncoderAttributes, MandatoryAndOptionalChecks) {
    using Base = EncoderBase<FBXEncoder>;
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    b->setString(L"height", L"tall");
    // The map holds two attributes, a string and an integer. The checks below play on that type
    // and that count.
    b->setInt(L"floors", 3);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> map(b->createAttributeMap());
    std::vector<std::pair<mdr::LogLevel, std::string>> lines;
    // The handler keeps a reference to lines, so the previous one must be back in place before
    // this function returns. The checks until then are EXPECTs, because a failing ASSERT would
    // return early and leave the handler installed.
    auto previous = mdrx::setLogHandler([&](mdr::LogLevel l, std::string const& t) { lines.emplace_back(l, t); });
    // An empty list and a matching type both pass without a message, so the first recorded line
    // comes from the type mismatch after them.
    EXPECT_TRUE(Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {}, true));
    EXPECT_TRUE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"floors", mdr::Attributable::PT_INT}}, true));
    EXPECT_FALSE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"height", mdr::Attributable::PT_FLOAT}}, true));
    // The last argument tells mandatory from optional. A missing optional attribute also gives
    // false, but is logged as a warning and not as an error.
    EXPECT_FALSE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"roof", mdr::Attributable::PT_STRING}}, false));
    // Three mandatory keys cannot be met by a map of two, so the count alone decides: one line
    // about the mismatch and none for the single keys.
    EXPECT_FALSE(Base::checkInitialShapeAttributeKeysAndTypes(
        map.get(),
        {{L"a", mdr::Attributable::PT_INT}, {L"b", mdr::Attributable::PT_INT}, {L"c", mdr::Attributable::PT_INT}},
        true));
    mdrx::setLogHandler(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(mdr::LOG_ERROR, std::string("com.talo.mdr.codecs.FBXEncoder: type mismatch for "
                                                                   "mandatory initial shape attribute 'height'")));
    EXPECT_EQ(lines[1], std::make_pair(mdr::LOG_WARNING, std::string("com.talo.mdr.codecs.FBXEncoder: optional initial "
                                                                     "shape attribute 'roof' is missing.")));
    EXPECT_EQ(lines[2].second, "com.talo.mdr.codecs.FBXEncoder: initial shape attributes: mandatory attribute count "
                               "mismatch (mandatory 3 > available 2)!");
}

// Whether another thread gets the FBX lock within a few seconds; when it does not, `release`
// gives the lock up on this thread so that the other one can end.
bool otherThreadGetsTheFbxLock(std::function<void()> const& release) {
    // launch::async forces a real second thread. A deferred task would not start during wait_for
    // and would then run on this thread, which proves nothing about the lock.
    auto other = std::async(std::launch::async, [] {
        fbx::LockedFbxManager m;
        m.create();
    });
    bool const got = other.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!got)
        release();
    // Waits without a limit, so the release above has to come first: if this thread still held the
    // lock, the other would never end.
    other.wait();
    return got;
}

std::shared_ptr<mdrx::Material> texturedMaterial(std::shared_ptr<mdrx::Texture> const& t) {
    mdrx::MaterialBuilder b;
    b.setName(L"painted");
    b.setColorMaps({t}, {});
    return b.createShared();
}

TEST_F(Encoder, AFailedFileIsDiscardedItsNumberStaysFreeAndTheFbxLockIsGivenBack) {
    struct Case {
        char const* name;
        std::map<std::wstring, Value> options;
        bool textured;
        bool failOpen;
        bool failWrites;
        int status;
        std::string logLine; // the start of the one error line
    };
    std::wstring const START_SHAPE = L"START_SHAPE";
    // "open" refuses the file itself, and "write" lets it open but fails its writes; both give
    // status 43. "texture" combines two options that exclude each other. init accepts the pair,
    // and the error comes only when the textured shape is encoded.
    std::vector<Case> const cases = {
        {"open",
         {{L"fileGranularity", START_SHAPE}},
         false,
         true,
         false,
         43,
         "[fbx] Failed initializing exporter (error: "},
        {"write", {{L"fileGranularity", START_SHAPE}}, false, false, true, 43, "[fbx] Failed exporting (error: "},
        {"texture",
         {{L"fileGranularity", START_SHAPE}, {L"embedTextures", true}, {L"collectTextures", true}},
         true,
         false,
         false,
         30,
         "Encoder 'com.talo.mdr.codecs.FBXEncoder' : illegal combination of options embedTextures (1) and "
         "collectTextures (1)."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object also forgets the open failures and the write switch set by the previous
        // case.
        callbacks = MemoryCallbacks();
        log.clear();
        contextHolder.reset(new mdrx::GenerateContext());
        // A copy of its own, captured by value, so that the generator does not refer to the loop
        // variable.
        bool const textured = c.textured;
        addShapeWith(L"a", [textured](size_t index) {
            return std::vector<std::shared_ptr<mdrx::Shape>>{
                textured ? leaf(index, geometry({quad()}), texturedMaterial(texture(L"paint.png", 9)))
                         : quadLeaf(index)};
        });
        // Start shape 1 plays no part in the failure; it is what the run goes on with afterwards.
        addShape(L"b", 1);
        // The refusal is bound to one file name, so base_name_b.fbx can still be opened later in
        // the same case.
        if (c.failOpen)
            callbacks.openFailures[L"base_name_a.fbx"] = mdr::STATUS_COULD_NOT_OPEN_FILE;
        callbacks.failWrites = c.failWrites;
        auto opts = options(c.options);
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());

        // START_SHAPE writes a file at the end of each encode, so the failure surfaces here and
        // not in finish.
        EXPECT_EQ(thrownStatus([&] { e.encode(context(), 0); }), c.status);
        std::vector<std::string> const lines = loggedStarting(mdr::LOG_ERROR, c.logLine);
        ASSERT_EQ(lines.size(), 1u);
        if (c.status == 43) {
            EXPECT_EQ(lines[0].substr(lines[0].size() - std::string("), aborting.").size()), "), aborting.");
            // The line must be longer than its known start and end together, which means the
            // exporter's own error text stands between them.
            EXPECT_GT(lines[0].size(), c.logLine.size() + std::string("), aborting.").size()) << "no error string";
        }
        // Valid through the second encode below, but not after finish, which drops the context.
        FBXEncoder::Context& x = *e.getContext();
        // The number is counted up only for a file that was written, so the failed one leaves 0
        // behind.
        EXPECT_EQ(x.fileCounter, 0);
        // Scene, manager, lock and the lookup maps must go together: an entry kept in a map would
        // refer to objects of a scene that no longer exists.
        ASSERT_EQ(x.file->scene, nullptr);
        ASSERT_EQ(x.file->fbxManager.manager, nullptr);
        EXPECT_FALSE(x.file->fbxManager.lock);
        EXPECT_TRUE(x.file->initialShapeIndices.empty());
        EXPECT_TRUE(x.file->materialMap.empty());
        EXPECT_TRUE(x.file->textureMap.empty());
        EXPECT_TRUE(x.file->meshes.empty());
        // The text is printed when the check fails, so it names the fault and not the expected
        // state.
        EXPECT_EQ(x.encodePreparator->getMemoryUsage(0), 0u) << "the prepared geometry stays";
        // Tries the lock for real instead of relying on the flag alone. Should it still be held,
        // the reset passed here gives it up on this thread so that the test can end.
        EXPECT_TRUE(otherThreadGetsTheFbxLock([&] { x.file->fbxManager.reset(); }));

        // The run goes on with a fresh file, which takes the number the failed one would have had.
        callbacks.failWrites = false;
        e.encode(context(), 1);
        EXPECT_EQ(x.fileCounter, 1);
        ASSERT_FALSE(callbacks.blocks.empty());
        EXPECT_EQ(callbacks.blocks.back().first, L"base_name_b.fbx");
        EXPECT_EQ(callbacks.blocks.back().second.rfind("Kaydara FBX Binary", 0), 0u);
        e.finish(context());
    }
}

// The statistics records of a file: its meshes, and its materials with one column per texture
// slot, empty where a material has fewer textures.
TEST_F(Encoder, StatisticsRecordsListTheMeshesAndTheTexturesOfEachMaterialBySlot) {
    // The order of the setters is also the order of the slots checked below: bump, then the two
    // colour maps, then normal.
    mdrx::MaterialBuilder painted;
    painted.setName(L"painted");
    painted.setBumpMaps({texture(L"bump.png", 1)}, {});
    painted.setColorMaps({texture(L"red.png", 2), texture(L"dirt.png", 3)}, {});
    painted.setNormalMaps({texture(L"normal.png", 4)}, {});
    mdrx::MaterialBuilder plain;
    plain.setName(L"plain");
    plain.setColorMaps({texture(L"grey.png", 5)}, {});
    std::shared_ptr<mdrx::Material> const materials[] = {painted.createShared(), plain.createShared()};
    addShapeWith(L"lot", [&](size_t index) {
        return std::vector<std::shared_ptr<mdrx::Shape>>{leaf(index, geometry({quad()}), materials[0]),
                                                         leaf(index, geometry({quad(2, 0)}), materials[1])};
    });
    // writeLog turns the statistics on. AS_GENERATED keeps the two quads as separate meshes, so
    // each has its own row.
    auto opts = options({{L"writeLog", true}, {L"meshGranularity", std::wstring(L"AS_GENERATED")}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    runAll(e);
    ASSERT_EQ(callbacks.stats.size(), 2u);
    using Values = std::map<std::wstring, std::vector<std::wstring>>;
    MemoryCallbacks::Stats const& file = callbacks.stats[0];
    EXPECT_EQ(file.type, 1);
    EXPECT_EQ(file.shapes, std::vector<size_t>{0});
    // Both meshes are called quad, so the second gets _1. The columns run in parallel: entry 1 of
    // Name, Polygons and Material describes the same mesh, and the totals are their sums.
    EXPECT_EQ(file.values, (Values{{L"Total Polygons", {L"2"}},
                                   {L"Total Meshes", {L"2"}},
                                   {L"Name", {L"quad", L"quad_1"}},
                                   {L"Polygons", {L"1", L"1"}},
                                   {L"Material", {L"painted_mat", L"plain_mat"}}}));
    MemoryCallbacks::Stats const& materialStats = callbacks.stats[1];
    EXPECT_EQ(materialStats.type, 2);
    EXPECT_TRUE(materialStats.shapes.empty());
    // Slots are counted per material, not per kind of map: Texture_0 is the bump map of painted
    // but the colour map of plain. The widest material sets four columns, and plain fills its
    // other three with empty texts.
    EXPECT_EQ(materialStats.values, (Values{{L"Total Materials", {L"2"}},
                                            {L"Name", {L"painted_mat", L"plain_mat"}},
                                            {L"Texture_0", {L"base_name_bump.png", L"base_name_grey.png"}},
                                            {L"Texture_1", {L"base_name_red.png", L""}},
                                            {L"Texture_2", {L"base_name_dirt.png", L""}},
                                            {L"Texture_3", {L"base_name_normal.png", L""}}}));
}

// A box from `lo` to `hi`, as one face over its extreme corners.
std::shared_ptr<mdrx::Mesh> extent(std::array<double, 3> lo, std::array<double, 3> hi) {
    mdrx::MeshBuilder mb;
    mb.setName(L"extent");
    // For (0, 0, 0) to (2, 4, 2) the points are (0, 0, 0), (2, 0, 0), (2, 4, 2) and (0, 4, 2).
    // Four corners are enough to span the whole box. The first must stay lo, since the offset test
    // reads point 0.
    mb.addVertexCoords({lo[0], lo[1], lo[2], hi[0], lo[1], lo[2], hi[0], hi[1], hi[2], lo[0], hi[1], hi[2]});
    uint32_t f = mb.addFace();
    for (uint32_t i : {0u, 1u, 2u, 3u})
        mb.addFaceVertexIndex(f, i);
    return mb.createShared();
}

TEST_F(Encoder, LocalOffsetModesAndTheGlobalOffsetMoveTheGeometry) {
    // The leaf spans (0, 0, 0) to (2, 4, 2); the start shape's own geometry (10, 0, 20) to (12, 6, 22).
    struct Case {
        std::wstring mode;
        std::array<double, 3> local;
    };
    // The centroid is the middle of the box: (0 + 2) / 2 = 1 and 4 / 2 = 2 for the leaf, (10 + 12)
    // / 2 = 11 and (20 + 22) / 2 = 21 for the start shape. The BOTTOM modes keep x and z but take
    // the lowest y, here 0.
    std::vector<Case> const cases = {
        {L"NONE", {{0, 0, 0}}},
        {L"MODEL_CENTROID", {{1, 2, 1}}},
        {L"MODEL_CENTROID_BOTTOM", {{1, 0, 1}}},
        {L"SHAPE_CENTROID", {{11, 3, 21}}},
        {L"SHAPE_CENTROID_BOTTOM", {{11, 0, 21}}},
    };
    std::array<double, 3> const global{{100, 200, 300}};
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.mode.begin(), c.mode.end()));
        contextHolder.reset(new mdrx::GenerateContext());
        addShapeWith(
            L"lot",
            [](size_t index) {
                return std::vector<std::shared_ptr<mdrx::Shape>>{
                    leaf(index, geometry({extent({{0, 0, 0}}, {{2, 4, 2}})}))};
            },
            false, true, geometry({extent({{10, 0, 20}}, {{12, 6, 22}})}));
        // With shape groups the scene stays open after encode, so its nodes can be looked at.
        auto opts = options({{L"localOffset", c.mode},
                             {L"globalOffset", std::vector<double>{global[0], global[1], global[2]}},
                             {L"createShapeGroups", true},
                             {L"meshGranularity", std::wstring(L"AS_GENERATED")}});
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());
        e.encode(context(), 0);
        FBXEncoder::Context const& x = *e.getContext();
        EXPECT_EQ(x.localOffsetVector, c.local);
        ASSERT_NE(x.file->scene, nullptr);
        std::vector<fbxsdk::FbxMesh*> const meshes = meshesOf(x.file->scene);
        ASSERT_EQ(meshes.size(), 1u);
        fbxsdk::FbxMesh* mesh = meshes[0];
        ASSERT_NE(mesh->GetNode(), nullptr);
        // The point is taken through its node's global transform, so the check holds whether an
        // offset sits in the points or in the node.
        fbxsdk::FbxVector4 const p = mesh->GetNode()->EvaluateGlobalTransform().MultT(mesh->GetControlPointAt(0));
        // Point 0 was generated at the origin, so its position is the shift itself: for
        // MODEL_CENTROID (100 - 1, 200 - 2, 300 - 1) = (99, 198, 299). The fourth component of the
        // FBX vector is not compared.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], global[k] - c.local[k], 1e-9) << k;
        e.finish(context());
    }
}

// The bytes the host's encode preparator counts for one leaf, as the encoder's memory query does.
size_t heldBytes(std::shared_ptr<mdrx::Shape> const& leaf, mdr::Cache* cache) {
    FBXNamePreparator names(L"_", L"_");
    // The preparator and its namespaces are made anew for each call, so the count covers this one
    // leaf and nothing measured earlier.
    auto p = mdrx::EncodePreparator::create(true, names, names.newNamespace(), names.newNamespace(), nullptr);
    p->add(cache, leaf, nullptr, {});
    return p->getMemoryUsage(0);
}

// A leaf of `faces` triangles over `vertices` vertices with `uvs` texture coordinates.
std::shared_ptr<mdrx::Shape> sizedLeaf(size_t index, size_t vertices, size_t uvs, size_t faces = 1) {
    mdrx::MeshBuilder mb;
    mb.setName(L"sized");
    // Three doubles per vertex, all the same value. The faces use vertices 0 to 2 alone, so at
    // least three are needed and the rest only add bytes.
    mb.addVertexCoords(std::vector<double>(3 * vertices, 1.0));
    if (uvs > 0)
        mb.addUVCoords(0, std::vector<double>(2 * uvs, 0.5));
    for (size_t k = 0; k < faces; ++k) {
        uint32_t f = mb.addFace();
        for (uint32_t i : {0u, 1u, 2u})
            mb.addFaceVertexIndex(f, i);
    }
    return leaf(index, geometry({mb.createShared()}));
}

TEST_F(Encoder, AMemoryBudgetIsReachedByExactlyItsSize) {
    // 1048576 bytes, the size that a memoryBudget of 1 stands for in the run below.
    size_t const budget = size_t{1} << 20;
    // Vertices, texture coordinates and faces that make the held bytes exactly the budget, and 8
    // below it.
    auto find = [&](size_t target, size_t& vertices, size_t& uvs, size_t& faces) {
        for (faces = 1; faces <= 2; ++faces) {
            for (uvs = 0; uvs < 16; ++uvs) {
                size_t const base = heldBytes(sizedLeaf(0, 1000, uvs, faces), context().getCache());
                // What one more vertex costs, measured and not assumed, so the search follows
                // changes in how the preparator counts.
                size_t const step = heldBytes(sizedLeaf(0, 1001, uvs, faces), context().getCache()) - base;
                // A step of 0 would divide by zero. Otherwise the bytes still lacking must be a
                // whole number of steps: with a step of 24, 240 lacking bytes give 10 more
                // vertices, while 250 need another uvs or faces value to shift the base.
                if (step == 0 || (target - base) % step != 0)
                    continue;
                vertices = 1000 + (target - base) / step;
                // The formula assumes linear growth, so the leaf it proposes is measured again
                // before it is accepted.
                if (heldBytes(sizedLeaf(0, vertices, uvs, faces), context().getCache()) == target)
                    return true;
            }
        }
        return false;
    };
    // Trying the limit itself and 8 bytes less shows that reaching the budget is enough and that
    // it is not reached earlier.
    for (size_t target : {budget, budget - 8}) {
        SCOPED_TRACE(target);
        size_t vertices = 0, uvs = 0, faces = 0;
        ASSERT_TRUE(find(target, vertices, uvs, faces));
        callbacks.blocks.clear();
        // The new context makes the big shape start shape 0, the index passed to encode.
        contextHolder.reset(new mdrx::GenerateContext());
        addShapeWith(L"big", [=](size_t index) {
            return std::vector<std::shared_ptr<mdrx::Shape>>{sizedLeaf(index, vertices, uvs, faces)};
        });
        auto opts = options({{L"memoryBudget", 1}});
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());
        e.encode(context(), 0);
        // At the budget the file is written in this encode; below it, by finish.
        EXPECT_EQ(callbacks.count(L".fbx"), target == budget ? 1u : 0u);
        e.finish(context());
        // One file in both cases: when encode has already written it, finish must not add a
        // second.
        EXPECT_EQ(callbacks.names(), std::vector<std::wstring>{L"base_name_0.fbx"});
    }
}

class AttributeCheckFactory : public mdrx::EncoderFactory {
public:
    using mdrx::EncoderFactory::EncoderFactory;
    // Passes the factory's own id on, so the encoder looks up the description registered under
    // that id. Declaring this overload hides the base's other create functions, which the using
    // declaration after it brings back.
    mdrx::Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const override {
        return new FBXEncoder(getID(), options, callbacks);
    }
    using mdrx::EncoderFactory::create;
};

TEST_F(Encoder, MandatoryAttributesAreTheOnesTheDescriptionMarks) {
    std::wstring const id = L"com.talo.mdr.test.AttributeCheck";
    // Initialised once per process, so repeating the test in the same process reuses the factory
    // instead of building another.
    static AttributeCheckFactory* factory = [&] {
        mdrx::EncoderInfoBuilder b;
        b.setType(mdr::CT_GEOMETRY);
        b.setID(id);
        b.setName(id);
        // The last argument marks an attribute as mandatory. Both kinds alternate, so the lists
        // below show that they are separated by this mark while keeping the order of the
        // description.
        b.addInitialShapeAttribute(L"floors", mdr::Attributable::PT_INT, false);
        b.addInitialShapeAttribute(L"height", mdr::Attributable::PT_FLOAT, true);
        b.addInitialShapeAttribute(L"roof", mdr::Attributable::PT_STRING, false);
        b.addInitialShapeAttribute(L"usage", mdr::Attributable::PT_STRING, true);
        return new AttributeCheckFactory(b.create());
    }();
    // Must come before the encoder is made: its attribute lists are already checked right after
    // construction, without an init.
    mdrx::ExtensionManager::instance().addFactory(factory);

    auto opts = options({});
    FBXEncoder e(id, opts.get(), &callbacks);
    using List = FBXEncoder::AttributeList;
    EXPECT_EQ(e.mandatoryAttributes,
              (List{{L"height", mdr::Attributable::PT_FLOAT}, {L"usage", mdr::Attributable::PT_STRING}}));
    EXPECT_EQ(e.optionalAttributes,
              (List{{L"floors", mdr::Attributable::PT_INT}, {L"roof", mdr::Attributable::PT_STRING}}));

    // Returns the index of a start shape whose generator yields an empty result, since validate
    // looks at attributes and needs no leaves.
    auto shape = [&](std::function<void(mdr::AttributeMapBuilder&)> fill) {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        fill(*b);
        return context().addInitialShape(
            std::make_shared<mdrx::InitialShape>(L"s", b->createAttributeMap(), geometry({quad()})),
            [] { return mdrx::GenerateContext::Generation(); });
    };
    size_t const complete = shape([](mdr::AttributeMapBuilder& b) {
        b.setFloat(L"height", 3.0);
        b.setString(L"usage", L"office");
    });
    // Two attributes for two mandatory ones, so the count check passes and the message can name
    // the missing key. With height alone it would report a count mismatch instead.
    size_t const withoutUsage = shape([](mdr::AttributeMapBuilder& b) {
        b.setFloat(L"height", 3.0);
        b.setInt(L"floors", 2);
    });
    // A missing optional attribute is only told.
    EXPECT_TRUE(e.validate(context(), complete));
    EXPECT_EQ(logged(mdr::LOG_WARNING, "com.talo.mdr.codecs.FBXEncoder: optional initial shape attribute 'floors' is "
                                       "missing."),
              1u);
    EXPECT_FALSE(e.validate(context(), withoutUsage));
    EXPECT_EQ(
        logged(mdr::LOG_ERROR, "com.talo.mdr.codecs.FBXEncoder: mandatory initial shape attribute 'usage' is missing."),
        1u);
}

} // namespace
