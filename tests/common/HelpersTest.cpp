// The codec helpers shared by export and import.

#include "../support/LogCapture.h"

#include "common/DeRefLess.h"
#include "common/EncoderOptions.h"
#include "common/ExceptionHandling.h"
#include "common/ExtensionManagerUtils.h"
#include "common/MaterialTextureHelper.h"
#include "common/OptionUtils.h"
#include "common/RuntimeErrorST.h"
#include "common/ValidTextureEnumerator.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// One row of the table below: `thrower` raises the exception, and the rest is what
// handleExceptions must then deliver. `lines` holds the complete log output in order, so an empty
// list means that nothing may be logged.
struct ExceptionCase {
    char const* name;
    std::function<void()> thrower;
    mdr::Status status;
    std::wstring message;
    std::vector<std::string> lines;
};

TEST(HandleExceptions, EachKindOfException) {
    // A StatusException passes on its own status and adds a log line with the number and
    // description. A stack trace goes to the log and not into the message. bad_alloc gives its
    // status with no message and no log line. In the last row the bytes C3 A9 must become the
    // single character U+00E9 in the wide message and stay as they are in the log.
    std::vector<ExceptionCase> const cases = {
        {"out_of_range",
         [] { throw std::out_of_range("index 7"); },
         mdr::STATUS_UNSPECIFIED_ERROR,
         L"encode failed, exception caught: 'index 7'",
         {"encode failed, exception caught: 'index 7'"}},
        {"int",
         [] { throw 42; },
         mdr::STATUS_UNSPECIFIED_ERROR,
         L"encode failed, unknown exception caught.",
         {"encode failed, unknown exception caught."}},
        {"status",
         [] { throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET, "bad asset"); },
         mdr::STATUS_INVALID_ASSET,
         L"encode failed, exception caught: 'bad asset'",
         {"encode failed, exception caught: 'bad asset'",
          std::string("Status code = 30 = ") + mdr::getStatusDescription(mdr::STATUS_INVALID_ASSET)}},
        {"bad_alloc", [] { throw std::bad_alloc(); }, mdr::STATUS_OUT_OF_MEM, L"", {}},
        {"stack trace",
         [] { throw util::RuntimeErrorST("boom", "#0 main\n#1 start"); },
         mdr::STATUS_UNSPECIFIED_ERROR,
         L"encode failed, exception caught: 'boom'",
         {"encode failed, exception caught: 'boom'", "Stacktrace: #0 main\n#1 start"}},
        {"utf-8 text",
         [] { throw std::runtime_error("caf\xC3\xA9"); },
         mdr::STATUS_UNSPECIFIED_ERROR,
         L"encode failed, exception caught: 'caf\u00e9'",
         {"encode failed, exception caught: 'caf\xC3\xA9'"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the lines counted below come from this case alone.
        LogCapture log;
        // No case expects STATUS_OK, so a handler that leaves the status untouched fails the test.
        mdr::Status status = mdr::STATUS_OK;
        std::wstring message;
        try {
            c.thrower();
        } catch (...) {
            // The exception is not passed as an argument, so the helper has to find it as the one
            // being handled; the call therefore has to stand inside a catch block.
            common::handleExceptions("encode", &status, &message);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(message, c.message);
        auto lines = log.lines();
        // An ASSERT and not an EXPECT, because the loop below indexes c.lines with the size of the
        // other list. A mismatch ends the whole test, later cases included.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].first, mdr::LOG_ERROR);
            EXPECT_EQ(lines[i].second, c.lines[i]);
        }
    }
}

TEST(GetStringOption, ReadsUtf8AndLeavesOutputAloneWhenUnreadable) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    b->setString(L"author", L"J\u00fcrg");
    // An entry that exists but is no string, for the second of the two failing lookups.
    b->setInt(L"number", 3);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> map(b->createAttributeMap());

    // The same variable goes through all three calls, so the old text has to survive both failures
    // before the last call replaces it.
    std::string out = "previous";
    EXPECT_FALSE(common::getStringOption(map.get(), L"missing", out));
    EXPECT_EQ(out, "previous");
    EXPECT_FALSE(common::getStringOption(map.get(), L"number", out));
    EXPECT_EQ(out, "previous");
    EXPECT_TRUE(common::getStringOption(map.get(), L"author", out));
    // U+00FC is C3 BC in UTF-8. The hex escape ends before the 'r', which is no hex digit; a
    // letter from a to f there would be taken into the escape.
    EXPECT_EQ(out, "J\xC3\xBCrg");
}

// Fills in the interface with do-nothing answers so that an object can be made; the test below
// uses its address and calls none of these methods.
class TestOutputCallbacks : public mdr::SimpleOutputCallbacks {
public:
    bool canWriteBinary() const override { return true; }
    uint64_t open(wchar_t const*, mdr::ContentType, wchar_t const*, StringEncoding, OpenMode, mdr::Status*) override {
        return 0;
    }
    mdr::Status write(uint64_t, char const*, size_t) override { return mdr::STATUS_OK; }
    mdr::Status seek(uint64_t, int64_t, SeekOrigin) override { return mdr::STATUS_OK; }
    uint64_t tell(uint64_t, mdr::Status*) override { return 0; }
    mdr::Status close(uint64_t, size_t const*, size_t) override { return mdr::STATUS_OK; }
    void logStats(uint64_t, size_t const*, size_t, int, mdr::AttributeMap const*) override {}
    mdr::Status reportFailedStartShape(size_t, mdr::Status, wchar_t const*) override { return mdr::STATUS_OK; }
};

// Shares the base class but is no SimpleOutputCallbacks, so the cast to that type has to fail.
class OtherCallbacks : public mdr::Callbacks {};

TEST(GetCastCallbacks, WrongKindAndNullGiveStatus27) {
    TestOutputCallbacks simple;
    OtherCallbacks other;
    EXPECT_EQ(common::getCastCallbacks<mdr::SimpleOutputCallbacks>(&simple), &simple);
    // The casts give both elements the type Callbacks*, which the braced list needs to have a
    // single element type.
    for (mdr::Callbacks* cb : {static_cast<mdr::Callbacks*>(&other), static_cast<mdr::Callbacks*>(nullptr)}) {
        try {
            common::getCastCallbacks<mdr::SimpleOutputCallbacks>(cb);
            // Reached when the helper returns instead of throwing; the failure is recorded and the
            // loop goes on with the next pointer.
            ADD_FAILURE() << "no exception";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_CALLBACKS);
            EXPECT_STREQ(e.what(), "");
        }
    }
}

// A stream adaptor for the scheme "test" whose streams are what the test asks for.
struct AdaptorScript {
    // GOOD hands out a readable stream, FAILED a stream with failbit set that must still be given
    // back, and NONE a null pointer.
    enum Mode { GOOD, FAILED, NONE } mode = GOOD;
    // Counts the streams actually handed out: a null answer is not counted, so `destroyed` has to
    // equal `created` in every mode.
    int created = 0;
    int destroyed = 0;
    std::wstring lastUri;
};
// Global because the factory makes the adaptors itself and their methods are const; this is how a
// test steers them and sees what they did.
AdaptorScript script;

class ScriptedAdaptor : public mdrx::StreamAdaptor {
public:
    std::istream* createStream(std::shared_ptr<mdrx::URI> uri) const override {
        // Recorded before the mode is looked at, so the URI is known even when no stream is made.
        script.lastUri = uri->wstring();
        if (script.mode == AdaptorScript::NONE)
            return nullptr;
        ++script.created;
        auto* s = new std::istringstream("content");
        if (script.mode == AdaptorScript::FAILED)
            s->setstate(std::ios::failbit);
        return s;
    }
    void destroyStream(std::istream* stream) const override {
        ++script.destroyed;
        delete stream;
    }
};

class ScriptedAdaptorFactory : public mdrx::StreamAdaptorFactory {
public:
    mdrx::Extension* create() const override { return new ScriptedAdaptor(); }
    std::wstring const& getID() const override { return id; }
    std::wstring const& getName() const override { return id; }
    std::wstring const& getDescription() const override { return id; }
    // Takes the scheme "test" alone, so requests for "file" URIs pass by this adaptor while it is
    // registered.
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override { return uri->getScheme() == L"test"; }
    // A member because the getters return references; one string serves as ID, name and
    // description.
    std::wstring id = L"com.talo.mdr.codecs.ScriptedAdaptor";
};

// Registers the scripted adaptor for the length of one test and resets the script first, so counts
// do not carry over from the test before.
class CreateStream : public ::testing::Test {
protected:
    void SetUp() override {
        script = AdaptorScript();
        mdrx::ExtensionManager::instance().addFactory(&factory);
    }
    // The factory is a member of the fixture, so it has to leave the manager before the fixture is
    // destroyed; otherwise the manager would keep a dangling pointer.
    void TearDown() override { mdrx::ExtensionManager::instance().removeFactory(&factory); }
    ScriptedAdaptorFactory factory;
};

// The inner block sets the lifetime of the HostStream. Inside it the stream is readable and
// `destroyed` is 0; leaving the block must give the stream back exactly once, making it 1.
TEST_F(CreateStream, GoodStreamGoesBackToItsAdaptorWhenReleased) {
    {
        common::HostStream s = common::ExtensionManagerUtils::createStream(mdrx::URI::create(L"test:/a/b.fbx"));
        ASSERT_TRUE(s);
        std::string word;
        *s >> word;
        EXPECT_EQ(word, "content");
        EXPECT_EQ(script.destroyed, 0);
    }
    EXPECT_EQ(script.lastUri, L"test:/a/b.fbx");
    EXPECT_EQ(script.destroyed, 1);
}

TEST_F(CreateStream, FailingAdaptorGivesStatus8AndTheStreamBack) {
    for (auto mode : {AdaptorScript::FAILED, AdaptorScript::NONE}) {
        // Resets the counts between the modes, as SetUp runs once for the whole test.
        script = AdaptorScript();
        script.mode = mode;
        LogCapture log;
        try {
            common::ExtensionManagerUtils::createStream(mdrx::URI::create(L"test:/missing.fbx"));
            ADD_FAILURE() << "no exception";
        } catch (mdrx::StatusException const& e) {
            EXPECT_EQ(e.getStatus(), mdr::STATUS_COULD_NOT_OPEN_FILE);
        }
        // With FAILED both counts are 1, with NONE both are 0. By the time the exception arrives
        // here the stream must have gone back already.
        EXPECT_EQ(script.destroyed, script.created);
        auto lines = log.lines();
        // One error line and no more; the ASSERT also guards the access to lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, mdr::LOG_ERROR);
        EXPECT_EQ(lines[0].second, "Could not open stream for test:/missing.fbx");
    }
}

// The scripted adaptor refuses this scheme, so the failure has to come from the adaptor registered
// for files.
TEST_F(CreateStream, MissingFileThroughTheHostsFileAdaptor) {
    EXPECT_THROW(common::ExtensionManagerUtils::createStream(mdrx::URI::create(L"file:/no/such/file.fbx")),
                 mdrx::StatusException);
}

// One pixel of PF_RGB8 takes 3 bytes, so a texture made with 2 does not match its size and counts
// as invalid.
std::shared_ptr<mdrx::Texture> texture(std::wstring const& uri, bool valid) {
    return std::make_shared<mdrx::Texture>(mdrx::URI::create(uri), 1, 1, mdrx::Texture::PF_RGB8,
                                           std::vector<uint8_t>(valid ? 3 : 2, 7));
}

TEST(ValidTextureEnumerator, SkipsEmptyAndInvalidEntries) {
    // The usable entries stand at 2 and 4: 0 and 3 are null, and 1 has too few bytes.
    std::vector<std::shared_ptr<mdrx::Texture>> list = {nullptr, texture(L"file:/bad.png", false),
                                                        texture(L"file:/a.png", true), nullptr,
                                                        texture(L"file:/b.png", true)};
    common::ValidTextureEnumerator e(list);
    // Before the first next() the index is the largest 32-bit value, from which one step forward
    // wraps to 0.
    EXPECT_EQ(e.index, 0xFFFFFFFFu);
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.index, 2u);
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.index, 4u);
    EXPECT_FALSE(e.next());
    // After the last entry the index equals the size of the list, 5 here and 0 for the empty list
    // below.
    EXPECT_EQ(e.index, 5u);

    std::vector<std::shared_ptr<mdrx::Texture>> empty;
    common::ValidTextureEnumerator none(empty);
    EXPECT_FALSE(none.next());
    EXPECT_EQ(none.index, 0u);
}

TEST(MaterialTextureHelper, UvSetNames) {
    EXPECT_EQ(common::MaterialTextureHelper::getUVSetName(0), L"uvSet0");
    EXPECT_EQ(common::MaterialTextureHelper::getUVSetName(12), L"uvSet12");
    // The largest 32-bit index has to be printed as unsigned; as a signed number it would read -1.
    EXPECT_EQ(common::MaterialTextureHelper::getUVSetName(4294967295u), L"uvSet4294967295");
}

// Checks the rules an ordered container needs of its comparison: an element is not less than
// itself, two equal elements are not less either way round, and of two different ones exactly one
// is less.
TEST(DeRefLess, NullFirstThenByContent) {
    common::DeRefLess<std::shared_ptr<mdrx::Texture>> less;
    std::shared_ptr<mdrx::Texture> null;
    auto a1 = texture(L"file:/a.png", true);
    // A second object with the same content as a1: comparing pointers would order the two,
    // comparing contents must not.
    auto a2 = texture(L"file:/a.png", true);
    auto b = texture(L"file:/b.png", true);
    EXPECT_FALSE(less(null, null));
    EXPECT_TRUE(less(null, a1));
    EXPECT_FALSE(less(a1, null));
    EXPECT_FALSE(less(a1, a2));
    EXPECT_FALSE(less(a2, a1));
    EXPECT_TRUE(less(a1, b));
    EXPECT_FALSE(less(b, a1));
}

TEST(EncoderOptions, StaticsAreBuiltOnceAcrossThreads) {
    // Sized before the threads start, so each thread writes its own element and needs no lock.
    std::vector<std::wstring const*> keys(8);
    std::vector<mdrx::StringEnum const*> enums(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&, i] {
            // `i` is captured by value, since the loop variable moves on while the thread runs.
            // The addresses are stored and not the texts, because the test is about there being
            // one object.
            keys[i] = &EncoderOptions::FBXEncoder::MeshGranularity::KEY();
            enums[i] = &EncoderOptions::FBXEncoder::MeshGranularity::ENUMERANTS();
        });
    // All threads have to be finished before the vectors are read, and before they go out of
    // scope.
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], keys[0]);
        EXPECT_EQ(enums[i], enums[0]);
    }
    // The FBX type shares the common type's key object.
    EXPECT_EQ(keys[0], &EncoderOptions::Common::MeshGranularity::KEY());
    EXPECT_EQ(*keys[0], L"meshGranularity");
    // The lookup takes the exact value: "PER_MATERIAL" has the id 1, while the spelling "Per
    // Material" is unknown and gives -1.
    EXPECT_EQ(enums[0]->getIdByValue(L"PER_MATERIAL"), 1);
    EXPECT_EQ(enums[0]->getIdByValue(L"Per Material"), -1);
    // The FBX encoder's own defaults.
    namespace V = EncoderOptions::Values;
    EXPECT_EQ(EncoderOptions::FBXEncoder::FileType::DEFAULT_VALUE(), V::FileType::BINARY);
    EXPECT_EQ(EncoderOptions::FBXEncoder::VertexNormalAction::DEFAULT_VALUE(), V::VertexNormals::SET_MISSING);
    EXPECT_EQ(EncoderOptions::FBXEncoder::FacesWithHoles::DEFAULT_VALUE(),
              V::FacesWithHoles::TRIANGULATE_FACES_WITH_HOLES);
}

} // namespace
