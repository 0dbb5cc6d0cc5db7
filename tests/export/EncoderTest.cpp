// The encoder's life cycle: option reading, callbacks checks, validation and when files are written.

#include "export/FBXEncoder.h"
#include "export/FBXEncoderContext.h"

#include "mdrx/GenerateContext.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/Shape.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <variant>

namespace {

// Blocks kept in memory.
class MemoryCallbacks : public mdr::SimpleOutputCallbacks {
public:
    // The tests flip this flag to act as a host that takes text only. The encoder then has to
    // refuse a binary run in init, before a block is opened.
    bool canWriteBinary() const override { return binary; }
    // The handle is the index of the new entry in blocks, so write and seek can use it directly.
    // Entries stay in opening order and equal names are not merged, which lets a test compare the
    // whole list of names.
    uint64_t open(wchar_t const*, mdr::ContentType, wchar_t const* name, StringEncoding, OpenMode,
                  mdr::Status* stat) override {
        blocks.emplace_back(name, std::string());
        *stat = mdr::STATUS_OK;
        return blocks.size() - 1;
    }
    mdr::Status write(uint64_t h, char const* data, size_t size) override {
        std::string& b = blocks[h].second;
        // Writing past the end grows the block, while writing inside it overwrites. With 12 bytes
        // held and pos at 10, four bytes grow it to 14 and replace bytes 10 to 13.
        if (b.size() < pos + size)
            b.resize(pos + size);
        b.replace(pos, size, data, size);
        pos += size;
        return mdr::STATUS_OK;
    }
    mdr::Status seek(uint64_t h, int64_t offset, SeekOrigin origin) override {
        // From the end, the offset is added to the block's size, so a negative one moves back into
        // the data.
        pos = origin == SO_BEGIN ? offset : origin == SO_CURRENT ? pos + offset : blocks[h].second.size() + offset;
        return mdr::STATUS_OK;
    }
    uint64_t tell(uint64_t, mdr::Status* stat) override {
        *stat = mdr::STATUS_OK;
        return pos;
    }
    mdr::Status close(uint64_t, size_t const*, size_t) override {
        // One position serves all blocks, so only one block may be open at a time. Without this
        // reset the next block would start at the old position, with zero bytes in front of its
        // data.
        pos = 0;
        return mdr::STATUS_OK;
    }
    void logStats(uint64_t, size_t const*, size_t, int, mdr::AttributeMap const*) override {}
    // Answering with STATUS_OK tells the encoder that the host took note of the failure. The pairs
    // kept here let a test tell a reported failure from a thrown one.
    mdr::Status reportFailedStartShape(size_t index, mdr::Status status, wchar_t const*) override {
        failures.emplace_back(index, status);
        return mdr::STATUS_OK;
    }

    bool binary = true;
    size_t pos = 0;
    std::vector<std::pair<std::wstring, std::string>> blocks;
    std::vector<std::pair<size_t, mdr::Status>> failures;
};

// Derives from the general callbacks interface but not from SimpleOutputCallbacks, which makes it
// the wrong kind for this encoder.
class OtherCallbacks : public mdr::Callbacks {};

using Value = std::variant<bool, int, double, std::wstring, std::vector<double>>;

// Turns a literal table into an attribute map, using the setter that fits the type held in each
// variant. Callers wrap text in std::wstring because a bare wide literal is a pointer, which can
// convert to bool and end up as a flag.
mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> options(std::map<std::wstring, Value> const& in) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    for (auto const& kv : in) {
        wchar_t const* k = kv.first.c_str();
        if (auto const* v = std::get_if<bool>(&kv.second))
            b->setBool(k, *v);
        else if (auto const* i = std::get_if<int>(&kv.second))
            b->setInt(k, *i);
        else if (auto const* d = std::get_if<double>(&kv.second))
            b->setFloat(k, *d);
        else if (auto const* s = std::get_if<std::wstring>(&kv.second))
            b->setString(k, s->c_str());
        else {
            // The other four alternatives are ruled out by now, so this get cannot throw.
            auto const& a = std::get<std::vector<double>>(kv.second);
            b->setFloatArray(k, a.data(), a.size());
        }
    }
    // The builder is released on return, and the map lives on under the caller's pointer.
    return mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const>(b->createAttributeMap());
}

// Builds a leaf with a single square face of side 1 in the plane y = 0. The index ties the leaf to
// the start shape it was generated from, so it must be that shape's index in the context.
std::shared_ptr<mdrx::Shape> quadLeaf(size_t initialShapeIndex) {
    mdrx::MeshBuilder mb;
    mb.setName(L"quad");
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1});
    uint32_t f = mb.addFace();
    for (uint32_t i : {0u, 1u, 2u, 3u})
        mb.addFaceVertexIndex(f, i);
    // The geometry holds one mesh, and the shape below gets one material to go with it.
    auto g = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/quad"),
                                              std::vector<std::shared_ptr<mdrx::Mesh>>{mb.createShared()});
    return std::make_shared<mdrx::Shape>(
        L"quad", 1, initialShapeIndex, g,
        std::vector<std::shared_ptr<mdrx::Material>>{mdrx::MaterialBuilder().createShared()});
}

class Encoder : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. Otherwise a later message would reach a dead object.
        previous = mdrx::setLogHandler([this](mdr::LogLevel l, std::string const& t) { log.emplace_back(l, t); });
    }
    void TearDown() override { mdrx::setLogHandler(previous); }

    // Adds a start shape whose generation yields the given number of leaves and returns what the
    // context gives back, which the tests use as its index.
    size_t addShape(std::wstring const& name, size_t leaves, bool fails = false, bool attributes = true) {
        // Read before the shape is added, so the count equals the index the new shape will get: 0
        // for the first, 1 for the second.
        size_t index = context().getInitialShapeCount();
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        // Without attributes the shape carries a null map, not an empty one. That is the case
        // validate turns down.
        auto shape = std::make_shared<mdrx::InitialShape>(name, attributes ? b->createAttributeMap() : nullptr,
                                                          quadLeaf(index)->getGeometry());
        // The callback can run long after this function has returned, so it captures its values by
        // copy. A reference to index or leaves would dangle.
        return context().addInitialShape(shape, [=]() {
            mdrx::GenerateContext::Generation g;
            for (size_t i = 0; i < leaves; ++i)
                g.leaves.push_back(quadLeaf(index));
            if (fails)
                g.failAfter = 0;
            return g;
        });
    }
    // Keeps the order the encoder needs: init creates the run's context, encode takes each start
    // shape by index, and finish ends the run. Both later calls throw when init has not been
    // called.
    void runAll(FBXEncoder& e) {
        e.init(context());
        for (size_t i = 0; i < context().getInitialShapeCount(); ++i)
            e.encode(context(), i);
        e.finish(context());
    }

    // Held by pointer so that a test can swap in an empty context between cases. Call context()
    // again after a swap, since a reference kept from before would dangle.
    std::unique_ptr<mdrx::GenerateContext> contextHolder{new mdrx::GenerateContext()};
    mdrx::GenerateContext& context() { return *contextHolder; }
    MemoryCallbacks callbacks;
    std::vector<std::pair<mdr::LogLevel, std::string>> log;
    mdrx::LogHandler previous;
};

// One map mixes values out of range, of the wrong length and not recognised, and init must still
// succeed. Numbers move to the nearest bound, as with maxAtlasDim 2 to 4, vertexPrecision 5.0 to
// 1.0 and meshGranularity 7 to 2, while other unusable values give way to a fallback.
TEST_F(Encoder, OptionsAreReadWithFallbacksAndRanges) {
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
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    // This refers into the encoder's context, which exists from a successful init until finish, so
    // the options must be read before the run ends.
    FBXEncoder::Context::Options const& o = e.getContext()->options;
    EXPECT_EQ(o.maxAtlasDim, 4);
    EXPECT_EQ(o.vertexPrecision, 1.0);
    EXPECT_EQ(o.normalPrecision, 1e-05);
    EXPECT_EQ(o.texcoordPrecision, 0.0001);
    // An offset needs three numbers. With two given, the whole vector falls back to zero instead
    // of keeping 1 and 2.
    EXPECT_EQ(o.globalOffset, (std::array<double, 3>{{0, 0, 0}}));
    EXPECT_EQ(o.existingFiles, mdr::SimpleOutputCallbacks::OPENMODE_ALWAYS);
    // The budget has no lower bound here, so a negative number passes through unchanged.
    EXPECT_EQ(o.memoryBudget, -3);
    // The temporary folder does not exist, so the output path takes its place.
    EXPECT_EQ(o.tempPath.string(), "/tmp");
    EXPECT_EQ(o.fileType, 0);
    EXPECT_FALSE(o.embedTextures); // never embedded in text files
    EXPECT_TRUE(e.getContext()->namePreparator.textMode);
    EXPECT_EQ(o.meshGranularity, 2);
    // Text is stored as UTF-8, so the single wide character U+00FC becomes the two bytes C3 BC.
    // The escape ends before the r because that is not a hex digit.
    EXPECT_EQ(o.author, "J\xC3\xBCrg");
    EXPECT_EQ(o.baseName, L"base_name");
    EXPECT_EQ(o.shapeNameDelimiter, L"_");
}

TEST_F(Encoder, CallbacksMustBeSimpleAndTakeBinaryWhenBinaryIsAsked) {
    OtherCallbacks other;
    auto none = options({});
    FBXEncoder wrongKind(FBXEncoder::ID, none.get(), &other);
    try {
        wrongKind.init(context());
        // Reached only if init returns normally. Without it, a missing exception would let the
        // test pass.
        ADD_FAILURE();
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_CALLBACKS);
    }

    callbacks.binary = false;
    // All three ask for binary: a missing option defaults to it, and lower-case "text" is not
    // recognised because the comparison heeds case.
    for (auto const& fileType :
         std::vector<std::optional<std::wstring>>{std::nullopt, std::wstring(L"BINARY"), std::wstring(L"text")}) {
        std::map<std::wstring, Value> m;
        if (fileType)
            m[L"fileType"] = *fileType;
        auto opts = options(m);
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        EXPECT_THROW(e.init(context()), mdrx::StatusException);
        // A failed init leaves no context behind, so a half-started run cannot be continued.
        EXPECT_EQ(e.getContext(), nullptr);
    }
    auto text = options({{L"fileType", std::wstring(L"TEXT")}});
    FBXEncoder e(FBXEncoder::ID, text.get(), &callbacks);
    addShape(L"a", 1);
    runAll(e);
    ASSERT_EQ(callbacks.blocks.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(callbacks.blocks[0].second.rfind("; FBX 7.7.0 project file", 0), 0u);
}

// Each case encodes the same three start shapes, two of them named "a" and one without leaves. Per
// start shape, the empty one gets no file and the second "a" is told apart by "_1". In the other
// cases everything goes into one file, whose number is dropped when the budget is 0.
TEST_F(Encoder, WhenFilesAreWritten) {
    struct Case {
        std::map<std::wstring, Value> options;
        std::vector<std::wstring> files;
    };
    std::vector<Case> const cases = {
        {{}, {L"base_name_0.fbx"}},
        {{{L"memoryBudget", 0}}, {L"base_name.fbx"}},
        {{{L"fileGranularity", std::wstring(L"START_SHAPE")}}, {L"base_name_a.fbx", L"base_name_a_1.fbx"}},
        {{{L"createShapeGroups", true}, {L"baseName", std::wstring(L"city")}}, {L"city_0.fbx"}},
    };
    for (auto const& c : cases) {
        // Blocks and start shapes would otherwise pile up from case to case, and the second case
        // would already see six shapes and the first case's file.
        callbacks.blocks.clear();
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
    // A start shape without leaves is not recorded and leaves the context up to date, so finish
    // has nothing to write and opens no block.
    EXPECT_TRUE(e.getContext()->initialShapeIndices.empty());
    EXPECT_TRUE(e.getContext()->upToDate);
    e.finish(context());
    EXPECT_TRUE(callbacks.blocks.empty());
    EXPECT_EQ(e.getContext(), nullptr);
}

// By default a failed generation is reported to the host, the start shape is still recorded and a
// file is written. With errorFallback off, encode throws instead, and nothing is reported or
// recorded.
TEST_F(Encoder, FailingStartShapes) {
    addShape(L"broken", 1, true);
    {
        auto opts = options({});
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());
        e.encode(context(), 0);
        ASSERT_EQ(callbacks.failures.size(), 1u);
        EXPECT_EQ(callbacks.failures[0].first, 0u);
        EXPECT_EQ(e.getContext()->initialShapeIndices, (std::vector<size_t>{0}));
        e.finish(context());
        EXPECT_EQ(callbacks.blocks.size(), 1u);
    }
    // Both encoders share the callbacks, so the first run's report must go before the second run
    // is checked for having none.
    callbacks.failures.clear();
    auto opts = options({{L"errorFallback", false}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    EXPECT_THROW(e.encode(context(), 0), mdrx::StatusException);
    EXPECT_TRUE(callbacks.failures.empty());
    EXPECT_TRUE(e.getContext()->initialShapeIndices.empty());
}

TEST_F(Encoder, ValidateWithoutAttributesAndWithoutInit) {
    size_t withAttributes = addShape(L"a", 1);
    size_t without = addShape(L"b", 1, false, false);
    auto opts = options({});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    // validate works without init because it judges the start shape, not the run.
    EXPECT_TRUE(e.validate(context(), withAttributes));
    EXPECT_FALSE(e.validate(context(), without));
    // The refusal shows in the return value alone, with no message logged.
    EXPECT_TRUE(log.empty());
    // A run that was never started cannot take start shapes.
    EXPECT_THROW(e.encode(context(), withAttributes), mdrx::StatusException);
    EXPECT_THROW(e.finish(context()), mdrx::StatusException);
}

TEST(EncoderAttributes, MandatoryAndOptionalChecks) {
    using Base = EncoderBase<FBXEncoder>;
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    b->setString(L"height", L"tall");
    b->setInt(L"floors", 3);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> map(b->createAttributeMap());
    std::vector<std::pair<mdr::LogLevel, std::string>> lines;
    auto previous = mdrx::setLogHandler([&](mdr::LogLevel l, std::string const& t) { lines.emplace_back(l, t); });
    // With no required keys the check passes, whatever extra attributes the map holds.
    EXPECT_TRUE(Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {}, true));
    EXPECT_TRUE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"floors", mdr::Attributable::PT_INT}}, true));
    EXPECT_FALSE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"height", mdr::Attributable::PT_FLOAT}}, true));
    // A missing optional attribute also makes the check return false, but it is logged as a
    // warning instead of an error.
    EXPECT_FALSE(
        Base::checkInitialShapeAttributeKeysAndTypes(map.get(), {{L"roof", mdr::Attributable::PT_STRING}}, false));
    // Three mandatory keys cannot be met by a map of two, so the count alone decides. One line is
    // logged, not one for each missing key, which keeps the total at three.
    EXPECT_FALSE(Base::checkInitialShapeAttributeKeysAndTypes(
        map.get(),
        {{L"a", mdr::Attributable::PT_INT}, {L"b", mdr::Attributable::PT_INT}, {L"c", mdr::Attributable::PT_INT}},
        true));
    // The handler refers to the local lines, and a failing ASSERT returns from the test at once.
    // Restoring it first keeps a dangling handler from staying installed.
    mdrx::setLogHandler(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(mdr::LOG_ERROR, std::string("com.talo.mdr.codecs.FBXEncoder: type mismatch for "
                                                                   "mandatory initial shape attribute 'height'")));
    EXPECT_EQ(lines[1], std::make_pair(mdr::LOG_WARNING, std::string("com.talo.mdr.codecs.FBXEncoder: optional initial "
                                                                     "shape attribute 'roof' is missing.")));
    EXPECT_EQ(lines[2].second, "com.talo.mdr.codecs.FBXEncoder: initial shape attributes: mandatory attribute count "
                               "mismatch (mandatory 3 > available 2)!");
}

} // namespace
