/*
 * Checks how the file-writing output callbacks treat block names, open modes, records and blocks
 * left open, by looking at what really ends up on disk. Most tests share a fixture that makes a
 * fresh root folder and one callbacks object in it; blocks go through open, write and close, and
 * the folder is then listed and read back. The race test stands apart: it builds eight callbacks
 * objects on one root and closes them from eight threads, once for each way of placing a file.
 * Exact folder listings serve throughout to show that no temporary file stays behind.
 */
#include "mdr/Callbacks.h"
#include "mdrx/HostHooks.h"
#include "mdrx/MDRUtils.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using CB = mdr::SimpleOutputCallbacks;

// Answers an empty string when the file cannot be opened, so a missing file shows up as a content
// mismatch rather than as an error of its own.
std::string slurp(fs::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lists folders as well as files, relative to `dir`. Sorted because directory iteration has no
// fixed order, and the tests compare whole lists.
std::vector<std::string> entries(fs::path const& dir) {
    std::vector<std::string> out;
    for (fs::recursive_directory_iterator it(dir), end; it != end; ++it)
        out.push_back(fs::relative(it->path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

class FileCallbacks : public ::testing::Test {
protected:
    FileCallbacks() : root(fs::temp_directory_path() / fs::unique_path("mdr-callbacks-%%%%-%%%%")) { open(); }
    ~FileCallbacks() override {
        // The callbacks go first: destroying them removes the temporary files of unclosed blocks,
        // which needs the folder still in place.
        cb.reset();
        fs::remove_all(root);
    }
    // A separate void function because ASSERT macros return from the function they are in, which a
    // constructor does not allow. A fatal failure here makes GoogleTest skip the test body, so
    // tests may use `cb` without checking it.
    void open() {
        mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
        cb.reset(mdr::FileOutputCallbacks::create(root.wstring().c_str(), CB::SE_NATIVE, nullptr, &st));
        ASSERT_EQ(st, mdr::STATUS_OK);
        ASSERT_TRUE(cb);
    }
    uint64_t openBlock(wchar_t const* name, CB::OpenMode mode, mdr::Status& st) {
        // Preset to an error so that a test expecting STATUS_OK passes only if open() really
        // stored it.
        st = mdr::STATUS_UNSPECIFIED_ERROR;
        return cb->open(L"test.Encoder", mdr::CT_GEOMETRY, name, CB::SE_NATIVE, mode, &st);
    }

    fs::path root;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> cb;
};

TEST_F(FileCallbacks, NamesThatWouldLeaveTheFolderAreRefused) {
    // "a/../../up.fbx" starts inside the root but goes one level down and two up, so it ends
    // beside the root. "a/.." comes back to the root itself, and the empty name and "dir/" have no
    // file part.
    for (wchar_t const* name : {L"/tmp/abs.fbx", L"../up.fbx", L"a/../../up.fbx", L"a/..", L"", L"dir/"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        mdr::Status st;
        openBlock(name, CB::OPENMODE_ALWAYS, st);
        EXPECT_EQ(st, mdr::STATUS_INVALID_ARGUMENT);
    }
    EXPECT_FALSE(fs::exists(root.parent_path() / "up.fbx"));
    // Refusal has to come before anything is created: not even the folder "a" may appear.
    EXPECT_TRUE(entries(root).empty());
}

TEST_F(FileCallbacks, ABlockIsPutInPlaceOnlyWhenItIsClosed) {
    mdr::Status st;
    uint64_t h = openBlock(L"models/house.fbx", CB::OPENMODE_ALWAYS, st);
    ASSERT_EQ(st, mdr::STATUS_OK);
    EXPECT_EQ(cb->write(h, "hello world", 11), mdr::STATUS_OK);
    EXPECT_FALSE(fs::exists(root / "models/house.fbx"));
    // Seek back and patch, as a writer filling in a header does.
    EXPECT_EQ(cb->seek(h, 0, CB::SO_BEGIN), mdr::STATUS_OK);
    // Overwrites one byte in place: the position becomes 1 while the length stays 11, which the
    // seek to the end confirms.
    EXPECT_EQ(cb->write(h, "J", 1), mdr::STATUS_OK);
    EXPECT_EQ(cb->tell(h, &st), 1u);
    EXPECT_EQ(st, mdr::STATUS_OK);
    EXPECT_EQ(cb->seek(h, 0, CB::SO_END), mdr::STATUS_OK);
    EXPECT_EQ(cb->tell(h, &st), 11u);
    size_t shapes[] = {3, 4};
    EXPECT_EQ(cb->close(h, shapes, 2), mdr::STATUS_OK);
    EXPECT_EQ(slurp(root / "models/house.fbx"), "Jello world");
    EXPECT_EQ(entries(root), (std::vector<std::string>{"models", "models/house.fbx"}));
    auto written = cb->getWrittenBlocks();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].name, L"models/house.fbx");
    // The size of the finished file, not the sum of the writes, which would be 11 + 1 = 12.
    EXPECT_EQ(written[0].bytes, 11u);
    EXPECT_EQ(written[0].initialShapeIndices, (std::vector<size_t>{3, 4}));
    EXPECT_EQ(cb->write(h, "x", 1), mdr::STATUS_INVALID_HANDLE);
}

TEST_F(FileCallbacks, OpenModeOneOnAnExistingFileAnswersSevenAndLeavesItAlone) {
    { std::ofstream((root / "old.fbx").string()) << "old"; }
    mdr::Status st;
    openBlock(L"old.fbx", CB::OPENMODE_NEVER_OVERWRITE, st);
    EXPECT_EQ(st, mdr::STATUS_FILE_ALREADY_EXISTS);
    EXPECT_EQ(slurp(root / "old.fbx"), "old");
    // A block that is still open counts as existing too.
    uint64_t h = openBlock(L"new.fbx", CB::OPENMODE_ALWAYS, st);
    // The same callbacks object refuses this although "new.fbx" is not in its final place yet.
    openBlock(L"new.fbx", CB::OPENMODE_NEVER_OVERWRITE, st);
    EXPECT_EQ(st, mdr::STATUS_FILE_ALREADY_EXISTS);
    cb->close(h, nullptr, 0);
    // Mode 0 replaces.
    h = openBlock(L"old.fbx", CB::OPENMODE_ALWAYS, st);
    ASSERT_EQ(st, mdr::STATUS_OK);
    cb->write(h, "new", 3);
    EXPECT_EQ(cb->close(h, nullptr, 0), mdr::STATUS_OK);
    EXPECT_EQ(slurp(root / "old.fbx"), "new");
}

// Writers in mode 1 that all found the name free at open and close at the same moment, as exporters of
// several processes do: one file goes in place, the others answer 7 and leave it alone. Each way the host
// has of putting a file in place without replacing another is tried, as on file systems lacking the others.
struct PlacementWay {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    char const* label;
    // Names of the host operations that are made to fail, which leaves the host to fall back on
    // its next way.
    std::vector<char const*> missing;
};

// Found by GoogleTest through the argument's namespace, so it has to stay in the same one as
// PlacementWay.
void PrintTo(PlacementWay const& w, std::ostream* out) {
    *out << w.label;
}

class SkipRace : public ::testing::TestWithParam<PlacementWay> {};

TEST_P(SkipRace, OfWritersClosingAtOnceExactlyOneFileGoesInPlace) {
    int const writers = 8;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::path root = fs::temp_directory_path() / fs::unique_path("mdr-race-%%%%-%%%%");
        // Declared before `callbacks`, so it is destroyed after them: the folder goes only once
        // every callbacks object has let go of its files.
        struct Removal {
            fs::path const& root;
            ~Removal() { fs::remove_all(root); }
        } removal{root}; // also when an assertion ends the round
        std::vector<mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks>> callbacks;
        std::vector<uint64_t> handles;
        for (int i = 0; i < writers; ++i) {
            mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
            // One object per writer, as separate processes would have. With a shared object the
            // second open would already answer 7, and no race at close would take place.
            callbacks.emplace_back(
                mdr::FileOutputCallbacks::create(root.wstring().c_str(), CB::SE_NATIVE, nullptr, &st));
            ASSERT_EQ(st, mdr::STATUS_OK);
            handles.push_back(callbacks.back()->open(L"test.Encoder", mdr::CT_TEXTURE, L"tex/wall.png", CB::SE_NATIVE,
                                                     CB::OPENMODE_NEVER_OVERWRITE, &st));
            ASSERT_EQ(st, mdr::STATUS_OK);
            std::string text = "writer " + std::to_string(i);
            ASSERT_EQ(callbacks.back()->write(handles.back(), text.data(), text.size()), mdr::STATUS_OK);
        }
        // Registers each failure once per writer, 8 times per operation, so that there is one for
        // every close. Done after the opens and writes, so only the closes run with them in force.
        for (char const* operation : GetParam().missing)
            for (int i = 0; i < writers; ++i)
                mdrx::hooks::failCall(operation, mdr::STATUS_UNSPECIFIED_ERROR);

        std::atomic<int> ready{0};
        // Each thread writes only its own element, so no lock is needed; the elements are read
        // after the joins.
        std::vector<mdr::Status> results(writers, mdr::STATUS_UNSPECIFIED_ERROR);
        std::vector<std::thread> threads;
        for (int i = 0; i < writers; ++i)
            threads.emplace_back([&, i] {
                // A start gate: each thread counts itself in and waits until all 8 have, so that
                // the closes overlap as closely as possible.
                ++ready;
                while (ready.load() < writers)
                    std::this_thread::yield();
                results[i] = callbacks[i]->close(handles[i], nullptr, 0);
            });
        for (auto& t : threads)
            t.join();
        // Drops failures no close has used up; otherwise they would carry over into the next
        // round's opens or into other tests.
        mdrx::hooks::clearFailures();

        std::vector<int> winners;
        for (int i = 0; i < writers; ++i) {
            if (results[i] == mdr::STATUS_OK)
                winners.push_back(i);
            else
                EXPECT_EQ(results[i], mdr::STATUS_FILE_ALREADY_EXISTS) << "writer " << i;
            // The losers must not list the block as written, even though they wrote all its bytes.
            EXPECT_EQ(callbacks[i]->getWrittenBlocks().size(), results[i] == mdr::STATUS_OK ? 1u : 0u);
        }
        ASSERT_EQ(winners.size(), 1u);
        // Each writer's text carries its number, so this ties the file on disk to the writer that
        // was told OK.
        EXPECT_EQ(slurp(root / "tex/wall.png"), "writer " + std::to_string(winners[0]));
        EXPECT_EQ(entries(root), (std::vector<std::string>{"tex", "tex/wall.png"})); // no temporary file left
        callbacks.clear();
    }
}

// Each way takes one more operation away: nothing fails in the first, the rename without replacing
// in the second, and the hard link too in the third.
INSTANTIATE_TEST_SUITE_P(Ways, SkipRace,
                         ::testing::Values(PlacementWay{"RenameWithoutReplacing", {}},
                                           PlacementWay{"HardLink", {"FileOutputCallbacks::renameNoReplace"}},
                                           PlacementWay{
                                               "ReservedName",
                                               {"FileOutputCallbacks::renameNoReplace", "FileOutputCallbacks::link"}}),
                         [](auto const& info) { return std::string(info.param.label); });

// The counterpart of the race above: in mode 0 a file that turns up between open and close is
// replaced, not reported.
TEST_F(FileCallbacks, ModeZeroStillReplacesAFileThatAppearedSinceTheOpen) {
    mdr::Status st;
    uint64_t h = openBlock(L"late.fbx", CB::OPENMODE_ALWAYS, st);
    cb->write(h, "mine", 4);
    { std::ofstream((root / "late.fbx").string()) << "theirs"; }
    EXPECT_EQ(cb->close(h, nullptr, 0), mdr::STATUS_OK);
    EXPECT_EQ(slurp(root / "late.fbx"), "mine");
    EXPECT_EQ(entries(root), (std::vector<std::string>{"late.fbx"}));
}

TEST_F(FileCallbacks, NamesGivenAsUTF8BytesAreKeptAsText) {
    // "é" and an emoji, one byte per wide element.
    std::string utf8 = "\xC3\xA9_\xF0\x9F\x8F\xA0.fbx";
    std::wstring bytes(utf8.begin(), utf8.end());
    // Where char is signed, bytes from 0x80 up widen to negative values: 0xC3 becomes 0xFFFFFFC3
    // in a 32-bit wchar_t, and the mask brings it back to 0xC3.
    for (auto& c : bytes)
        c &= 0xFF;
    mdr::Status st;
    uint64_t h = cb->open(L"test.Encoder", mdr::CT_GEOMETRY, bytes.c_str(), CB::SE_UTF8, CB::OPENMODE_ALWAYS, &st);
    ASSERT_EQ(st, mdr::STATUS_OK);
    ASSERT_EQ(cb->close(h, nullptr, 0), mdr::STATUS_OK);
    // On disk the name is the UTF-8 bytes again. Nothing was written to the block, so closing an
    // empty one still makes a file.
    EXPECT_TRUE(fs::exists(root / utf8));
    auto written = cb->getWrittenBlocks();
    ASSERT_EQ(written.size(), 1u);
    // The recorded name holds UTF-16 units even where wchar_t is 32 bits wide: the four bytes F0
    // 9F 8F A0 are U+1F3E0, stored as the pair D83C DFE0.
    EXPECT_EQ(written[0].name, (std::wstring{0xE9, L'_', 0xD83C, 0xDFE0, L'.', L'f', L'b', L'x'}));
}

TEST_F(FileCallbacks, BlocksNeverClosedLeaveNothingBehind) {
    mdr::Status st;
    uint64_t h = openBlock(L"half.fbx", CB::OPENMODE_ALWAYS, st);
    cb->write(h, "partial", 7);
    EXPECT_FALSE(entries(root).empty()); // the temporary file
    cb.reset();
    EXPECT_TRUE(entries(root).empty());
}

TEST_F(FileCallbacks, RecordsAndFailuresAreKeptAndWrittenAsJson) {
    EXPECT_TRUE(cb->canWriteBinary());
    mdr::Status st;
    uint64_t h = openBlock(L"a.fbx", CB::OPENMODE_ALWAYS, st);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    b->setInt(L"Total Meshes", 2);
    wchar_t const* names[] = {L"wall", L"roof"};
    b->setStringArray(L"Name", names, 2);
    {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> record(b->createAttributeMap());
        size_t shapes[] = {0, 2};
        cb->logStats(h, shapes, 2, 1, record.get());
    } // the callbacks keep their own copy
    // Closed before the report is written, since a block is listed among the files only once it is
    // in place.
    cb->close(h, nullptr, 0);
    cb->reportFailedStartShape(5, mdr::STATUS_INVALID_ASSET, L"no roof");

    auto records = cb->getStatisticsRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].blockName, L"a.fbx");
    EXPECT_EQ(records[0].recordType, 1);
    EXPECT_EQ(records[0].record->getInt(L"Total Meshes"), 2);

    fs::path report = root / "report.json";
    ASSERT_EQ(cb->writeReport(report.string()), mdr::STATUS_OK);
    auto j = nlohmann::json::parse(slurp(report));
    EXPECT_EQ(j["files"][0]["name"], "a.fbx");
    EXPECT_EQ(j["statistics"][0]["record"]["Name"], nlohmann::json({"wall", "roof"}));
    EXPECT_EQ(j["statistics"][0]["startShapes"], nlohmann::json({0, 2}));
    EXPECT_EQ(j["failedStartShapes"][0]["startShape"], 5);
    // The report gives the status as its number: 30 is the STATUS_INVALID_ASSET passed above.
    EXPECT_EQ(j["failedStartShapes"][0]["status"], 30);
    EXPECT_EQ(j["failedStartShapes"][0]["message"], "no roof");
}

TEST_F(FileCallbacks, ARootThatIsAFileCannotBeUsed) {
    { std::ofstream((root / "file").string()) << "x"; }
    // Starts as OK, the reverse of the other tests, so the check below passes only if create()
    // stored a failure.
    mdr::Status st = mdr::STATUS_OK;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> other(
        mdr::FileOutputCallbacks::create((root / "file").wstring().c_str(), CB::SE_NATIVE, nullptr, &st));
    EXPECT_FALSE(other);
    EXPECT_NE(st, mdr::STATUS_OK);
}

} // namespace
