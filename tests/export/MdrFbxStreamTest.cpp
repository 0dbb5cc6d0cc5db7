// The FBX output stream over the host's callbacks: buffering, positions, open and close.

#include "export/MdrFbxStream.h"

#include "mdrx/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps every call; the block's bytes are appended at the write position.
class RecordingCallbacks : public mdr::SimpleOutputCallbacks {
public:
    bool canWriteBinary() const override { return true; }
    uint64_t open(wchar_t const* encoderId, mdr::ContentType type, wchar_t const* name, StringEncoding, OpenMode mode,
                  mdr::Status* stat) override {
        calls.push_back("open");
        openedBy = encoderId;
        openedName = name != nullptr ? name : L"";
        openedType = type;
        openedMode = mode;
        *stat = openStatus;
        // write checks for this handle, which shows that the stream passes on what open returned.
        // It is returned for a failed open too, so the stream has to go by the status.
        return 77;
    }
    mdr::Status write(uint64_t handle, char const* data, size_t size) override {
        EXPECT_EQ(handle, 77u);
        // The call is recorded before the status is looked at, so a refused write shows up in
        // `calls` as well.
        calls.push_back("write " + std::to_string(size));
        if (writeStatus != mdr::STATUS_OK)
            return writeStatus;
        // Growing first and then replacing lets a write after a seek overwrite in place. Two bytes
        // at position 10 of 1100 leave the size at 1100, while a write past the end extends the
        // content.
        if (content.size() < position + size)
            content.resize(position + size);
        content.replace(position, size, data, size);
        position += size;
        return mdr::STATUS_OK;
    }
    mdr::Status seek(uint64_t, int64_t offset, SeekOrigin origin) override {
        calls.push_back("seek " + std::to_string(offset) + " " + std::to_string(origin));
        position = origin == SO_BEGIN ? offset : origin == SO_CURRENT ? position + offset : content.size() + offset;
        return mdr::STATUS_OK;
    }
    uint64_t tell(uint64_t, mdr::Status* stat) override {
        EXPECT_EQ(*stat, mdr::STATUS_UNSPECIFIED_ERROR); // the stream presets 1
        *stat = mdr::STATUS_OK;
        return position;
    }
    mdr::Status close(uint64_t, size_t const* indices, size_t count) override {
        // Only the count goes into the call list; the indices themselves are kept apart for
        // comparison. Both are recorded even when the close is set to fail.
        calls.push_back("close " + std::to_string(count));
        closedIndices.assign(indices, indices + count);
        return closeStatus;
    }
    void logStats(uint64_t, size_t const*, size_t count, int type, mdr::AttributeMap const*) override {
        calls.push_back("stats " + std::to_string(type) + " " + std::to_string(count));
    }
    mdr::Status reportFailedStartShape(size_t, mdr::Status, wchar_t const*) override { return mdr::STATUS_OK; }

    std::vector<std::string> calls;
    std::wstring openedBy, openedName;
    mdr::ContentType openedType = mdr::CT_UNDEFINED;
    OpenMode openedMode = OPENMODE_ALWAYS;
    // Tests change these three between calls to make a single step fail.
    mdr::Status openStatus = mdr::STATUS_OK;
    mdr::Status writeStatus = mdr::STATUS_OK;
    mdr::Status closeStatus = mdr::STATUS_OK;
    std::string content;
    size_t position = 0;
    std::vector<size_t> closedIndices;
};

// Each test runs a stream over the recording callbacks and reads back the calls, the content and
// the log. The stream gets the addresses of `cb` and `indices`, so it must not outlive the
// fixture; the tests keep their streams as locals.
class Stream : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures the fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        previous = mdrx::setLogHandler([this](mdr::LogLevel l, std::string const& t) { log.emplace_back(l, t); });
    }
    void TearDown() override { mdrx::setLogHandler(previous); }
    FBXEncoder::MdrFbxStream make(int mode = 0) {
        return FBXEncoder::MdrFbxStream(&cb, &indices, static_cast<mdr::SimpleOutputCallbacks::OpenMode>(mode));
    }
    bool open(FBXEncoder::MdrFbxStream& s) {
        // Open takes a pointer to writable characters, so the name lives in a local string and not
        // in a literal.
        std::wstring name = L"model.fbx";
        return s.Open(&name[0]);
    }

    RecordingCallbacks cb;
    std::vector<size_t> indices{3, 5};
    std::vector<std::pair<mdr::LogLevel, std::string>> log;
    mdrx::LogHandler previous;
};

TEST_F(Stream, LargeWriteFillsTheBufferThenPassesThrough) {
    auto s = make();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.GetState(), fbxsdk::FbxStream::eOpen);
    std::string data(3000, 'x');
    EXPECT_EQ(s.Write(data.data(), data.size()), 3000u);
    // The buffer holds 1024 bytes. The first 1024 of the 3000 fill it and are written from there,
    // and the remaining 1976 go straight to the host.
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"open", "write 1024", "write 1976"}));
    EXPECT_EQ(s.GetPosition(), 3000);
}

TEST_F(Stream, SmallWritesAreGatheredAndCountInThePosition) {
    auto s = make();
    ASSERT_TRUE(open(s));
    std::string a(1000, 'a'), b(100, 'b');
    s.Write(a.data(), a.size());
    // 1000 bytes fit into the buffer, so the host has seen nothing but the open.
    EXPECT_EQ(cb.calls.size(), 1u);
    s.Write(b.data(), b.size());
    // 24 bytes of the second write complete the buffer, and the other 76 stay behind in it.
    EXPECT_EQ(cb.calls.back(), "write 1024");
    EXPECT_EQ(s.GetPosition(), 1100); // 1024 at the host plus 76 buffered

    // A seek writes what is buffered first.
    s.Seek(10, fbxsdk::FbxFile::eBegin);
    // Without this the 76 bytes would land at position 10 instead of 1024.
    EXPECT_EQ(cb.calls[cb.calls.size() - 2], "write 76");
    EXPECT_EQ(cb.calls.back(), "seek 10 0");
    s.Write("ZZ", 2);
    // Setting the position flushes just as a seek does, so "ZZ" covers bytes 10 and 11 before
    // writing goes on at the end.
    s.SetPosition(1100);
    EXPECT_EQ(cb.calls[cb.calls.size() - 2], "write 2");
    s.Write("end", 3);
    ASSERT_TRUE(s.Close());
    EXPECT_EQ(s.GetState(), fbxsdk::FbxStream::eClosed);
    // Of the 1000 bytes of "a", 10 stand before "ZZ" and 988 after it. With 100 of "b" and "end"
    // that makes 1103 bytes.
    EXPECT_EQ(cb.content, std::string(10, 'a') + "ZZ" + std::string(988, 'a') + std::string(100, 'b') + "end");
    EXPECT_EQ(cb.closedIndices, indices);
    EXPECT_EQ(cb.openedBy, L"com.talo.mdr.codecs.FBXEncoder");
    EXPECT_EQ(cb.openedName, L"model.fbx");
    EXPECT_EQ(cb.openedType, mdr::CT_GEOMETRY);
}

TEST_F(Stream, ExistingBlockIsSkippedWithAWarning) {
    cb.openStatus = mdr::STATUS_FILE_ALREADY_EXISTS;
    auto s = make(1);
    EXPECT_FALSE(open(s));
    EXPECT_TRUE(s.isSkipped());
    // A skipped block raises the error flag just as a failure does, so only isSkipped tells the
    // two apart.
    EXPECT_EQ(s.GetError(), 1);
    EXPECT_EQ(s.GetState(), fbxsdk::FbxStream::eEmpty);
    EXPECT_EQ(cb.openedMode, mdr::SimpleOutputCallbacks::OPENMODE_NEVER_OVERWRITE);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, mdr::LOG_WARNING);
    EXPECT_EQ(log[0].second,
              "Encoder 'com.talo.mdr.codecs.FBXEncoder' : must not override, skipping write operation of 'model.fbx'.");
}

TEST_F(Stream, FailuresSetTheErrorFlag) {
    cb.openStatus = mdr::STATUS_COULD_NOT_OPEN_FILE;
    auto s = make();
    EXPECT_FALSE(open(s));
    EXPECT_FALSE(s.isSkipped());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "Encoder 'com.talo.mdr.codecs.FBXEncoder' : failed to open file/block 'model.fbx'.");
    s.ClearError();
    EXPECT_EQ(s.GetError(), 0);

    cb.openStatus = mdr::STATUS_OK;
    // A second stream over the same callbacks starts with its own state, untouched by the failed
    // open above.
    auto w = make();
    ASSERT_TRUE(open(w));
    cb.writeStatus = mdr::STATUS_FILE_WRITE_FAILED;
    // The data has to be larger than the buffer for the host's failure to show in Write itself,
    // because a small write would only be gathered.
    std::string big(2000, 'q');
    EXPECT_EQ(w.Write(big.data(), big.size()), 0u);
    EXPECT_EQ(w.GetError(), 1);
    char buf[4];
    // The stream is for output only, so reading yields nothing and there is no reader or writer ID
    // to report.
    EXPECT_EQ(w.Read(buf, 4), 0u);
    EXPECT_EQ(w.ReadString(buf, 4), nullptr);
    EXPECT_EQ(w.GetReaderID(), -1);
    EXPECT_EQ(w.GetWriterID(), -1);

    // A failing close is logged and keeps the stream open; the block is closed all the same.
    cb.writeStatus = mdr::STATUS_OK;
    cb.closeStatus = mdr::STATUS_COULD_NOT_CLOSE_FILE;
    w.Write("x", 1);
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(w.GetState(), fbxsdk::FbxStream::eOpen);
    EXPECT_EQ(cb.calls.back(), "close 2");
    EXPECT_EQ(log.back().second, "Encoder 'com.talo.mdr.codecs.FBXEncoder' : failed to close file/block.");
}

TEST_F(Stream, StatisticsGoToTheHostBeforeTheBlockCloses) {
    auto s = make();
    ASSERT_TRUE(open(s));
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    s.addStats(indices.data(), indices.size(), 1, FBXEncoder::MdrFbxStream::Record(b->createAttributeMap()));
    // A record without indices is allowed: a null pointer with count 0 arrives as "stats 2 0".
    s.addStats(nullptr, 0, 2, FBXEncoder::MdrFbxStream::Record(b->createAttributeMap()));
    s.Write("abc", 3);
    ASSERT_TRUE(s.Close());
    // The three bytes are still buffered when Close begins, so their write comes after the
    // statistics but before the close.
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"open", "stats 1 2", "stats 2 0", "write 3", "close 2"}));
}

} // namespace
