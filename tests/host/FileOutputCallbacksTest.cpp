/*
 * Checks how the file-backed output callbacks turn blocks into files below a root folder. A block
 * is opened by name, written and sought through its handle, and appears under its final name only
 * when closed; until then its data sits in a temporary file. The same object also collects written
 * blocks, statistics records and failed start shapes, and writes them out as a JSON report. The
 * fixture makes a new root and callbacks object for each test, and the tests compare the folder's
 * contents with what the callbacks answer.
 */
#include "mdr/Callbacks.h"
#include "mdrx/MDRUtils.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using CB = mdr::SimpleOutputCallbacks;

std::string slurp(fs::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lists folders as well as files, relative to dir, so a stray temporary file or an empty folder
// shows up. The result is sorted because directory iteration has no fixed order.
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
        // Must come before remove_all: destroying the callbacks cleans up blocks still open, and
        // as a member cb would otherwise outlive the folder.
        cb.reset();
        fs::remove_all(root);
    }
    // Kept apart from the constructor because ASSERT macros contain a return statement, which a
    // constructor does not allow there. A fatal failure here still makes googletest skip the test
    // body. Some tests put files straight into root, so they rely on create() having made the
    // folder.
    void open() {
        mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
        cb.reset(mdr::FileOutputCallbacks::create(root.wstring().c_str(), CB::SE_NATIVE, nullptr, &st));
        ASSERT_EQ(st, mdr::STATUS_OK);
        ASSERT_TRUE(cb);
    }
    uint64_t openBlock(wchar_t const* name, CB::OpenMode mode, mdr::Status& st) {
        // Starts from an error so that a test sees STATUS_OK only if open() really stored it.
        st = mdr::STATUS_UNSPECIFIED_ERROR;
        return cb->open(L"test.Encoder", mdr::CT_GEOMETRY, name, CB::SE_NATIVE, mode, &st);
    }

    fs::path root;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> cb;
};

TEST_F(FileCallbacks, NamesThatWouldLeaveTheFolderAreRefused) {
    // "a/../../up.fbx" goes down one level and up two, ending beside the root, while "a/.." is the
    // root itself. The empty name and "dir/" have no file part.
    for (wchar_t const* name : {L"/tmp/abs.fbx", L"../up.fbx", L"a/../../up.fbx", L"a/..", L"", L"dir/"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        mdr::Status st;
        openBlock(name, CB::OPENMODE_ALWAYS, st);
        EXPECT_EQ(st, mdr::STATUS_INVALID_ARGUMENT);
    }
    EXPECT_FALSE(fs::exists(root.parent_path() / "up.fbx"));
    // A refused name must not leave a folder such as "a" or "dir" behind either.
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
    EXPECT_EQ(cb->write(h, "J", 1), mdr::STATUS_OK);
    // The one-byte write at offset 0 moved the position to 1 and replaced the "h" without
    // shortening the block.
    EXPECT_EQ(cb->tell(h, &st), 1u);
    EXPECT_EQ(st, mdr::STATUS_OK);
    EXPECT_EQ(cb->seek(h, 0, CB::SO_END), mdr::STATUS_OK);
    EXPECT_EQ(cb->tell(h, &st), 11u);
    size_t shapes[] = {3, 4};
    EXPECT_EQ(cb->close(h, shapes, 2), mdr::STATUS_OK);
    EXPECT_EQ(slurp(root / "models/house.fbx"), "Jello world");
    // No temporary file remains next to the finished one, and the missing "models" folder was
    // created.
    EXPECT_EQ(entries(root), (std::vector<std::string>{"models", "models/house.fbx"}));
    auto written = cb->getWrittenBlocks();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].name, L"models/house.fbx");
    // This is the final size, not the sum of the writes, which would be 11 + 1 = 12.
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

TEST_F(FileCallbacks, BlocksNeverClosedLeaveNothingBehind) {
    mdr::Status st;
    uint64_t h = openBlock(L"half.fbx", CB::OPENMODE_ALWAYS, st);
    cb->write(h, "partial", 7);
    EXPECT_FALSE(entries(root).empty()); // the temporary file
    // Destroying the callbacks discards the open block instead of putting the partial file in
    // place.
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
        // The record is logged while its block is open; the handle is what links it to the name
        // "a.fbx" checked below.
        cb->logStats(h, shapes, 2, 1, record.get());
    } // the callbacks keep their own copy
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
    // Two plain strings in braces make a JSON array; nlohmann builds an object only when every
    // element is a pair that starts with a string.
    EXPECT_EQ(j["statistics"][0]["record"]["Name"], nlohmann::json({"wall", "roof"}));
    EXPECT_EQ(j["statistics"][0]["startShapes"], nlohmann::json({0, 2}));
    EXPECT_EQ(j["failedStartShapes"][0]["startShape"], 5);
    // The report holds the status as a number, not as its name.
    EXPECT_EQ(j["failedStartShapes"][0]["status"], 30);
    EXPECT_EQ(j["failedStartShapes"][0]["message"], "no roof");
}

TEST_F(FileCallbacks, ARootThatIsAFileCannotBeUsed) {
    { std::ofstream((root / "file").string()) << "x"; }
    // Starts from STATUS_OK, the reverse of open(), so the check below passes only if create()
    // stores an error.
    mdr::Status st = mdr::STATUS_OK;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> other(
        mdr::FileOutputCallbacks::create((root / "file").wstring().c_str(), CB::SE_NATIVE, nullptr, &st));
    EXPECT_FALSE(other);
    EXPECT_NE(st, mdr::STATUS_OK);
}

} // namespace
