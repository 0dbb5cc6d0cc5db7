/*
 * Writes output blocks to files under one root folder and records what was written, for a report.
 * open() gives a block a handle and a temporary file beside its target; write(), seek() and tell()
 * work on that file, and close() moves it to its final name, which keeps half-written data out of
 * the target. Statistics and failed shapes are collected alongside. One mutex guards the maps and
 * lists these calls share, and destroying the object removes the files of unclosed blocks before
 * the report is written.
 */
#include "mdr/Callbacks.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"

#include "Internal.h"
#include "output/FilePlacement.h"
#include "output/ReportWriter.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace mdr {

FileOutputCallbacks::~FileOutputCallbacks() = default;

namespace {

namespace fs = boost::filesystem;

// Drops the result of fclose, which suits files that are thrown away. close() calls fclose itself,
// because a late write error may show only there.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A block between open() and close(). Once set, failed stays set, and mode is kept because close()
// applies the overwrite rule again.
struct OpenBlock {
    std::wstring name;
    fs::path finalPath;
    fs::path tempPath;
    FilePtr file;
    bool failed = false;
    std::wstring encoderId;
    ContentType contentType = CT_UNDEFINED;
    SimpleOutputCallbacks::OpenMode mode = SimpleOutputCallbacks::OPENMODE_ALWAYS;
};

// Block names as relative paths; enc 1 means each wide element holds one UTF-8 byte.
std::string blockPath(wchar_t const* name, SimpleOutputCallbacks::StringEncoding enc) {
    std::wstring w(name);
    if (enc != SimpleOutputCallbacks::SE_UTF8)
        return mdrx::detail::toUTF8(w);
    // Elements 0xC3 and 0xA9 become the two bytes of one accented letter; toUTF8 would encode each
    // of them a second time.
    std::string s;
    for (wchar_t c : w)
        s += static_cast<char>(c & 0xFF);
    return s;
}

// A relative name that stays below the root: no leading '/', no ".." segment, not a folder.
bool staysInside(std::string const& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    // Whole segments are compared, so "a/../b" is refused while "a..b" passes. After the last
    // segment start is size() + 1, which ends the loop.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

class FileOutputCallbacksImpl final : public FileOutputCallbacks {
public:
    // mRootText is built from the member, not from the moved-from parameter, so mRoot must stay
    // declared before it.
    FileOutputCallbacksImpl(fs::path root, StringEncoding enc, std::string reportPath)
        : mRoot(std::move(root)), mRootText(mRoot.string()), mEncoding(enc), mReportPath(std::move(reportPath)) {}

    ~FileOutputCallbacksImpl() override {
        // Blocks never closed leave nothing behind.
        for (auto& b : mOpen) {
            b.second.file.reset();
            boost::system::error_code ec;
            fs::remove(b.second.tempPath, ec);
        }
        // An empty path means no report. The Status is lost here; call writeReport() directly to
        // learn it.
        if (!mReportPath.empty())
            writeReport(mReportPath);
    }

    bool canWriteBinary() const override { return true; }

    // Returns 0 on failure, which is never a handle since they count from 1; stat may be null.
    // SE_NATIVE stands for the encoding given to create().
    uint64_t open(wchar_t const* encoderId, ContentType contentType, wchar_t const* name, StringEncoding enc,
                  OpenMode mode, Status* stat) override {
        auto answer = [stat](Status s) {
            if (stat != nullptr)
                *stat = s;
        };
        if (name == nullptr) {
            answer(STATUS_INVALID_ARGUMENT);
            return 0;
        }
        StringEncoding const given = enc == SE_NATIVE ? mEncoding : enc;
        std::string rel = blockPath(name, given);
        if (!staysInside(rel)) {
            mdrx::LogFormatter(LOG_ERROR, "output block '%s' would leave the output folder, refused") % rel;
            answer(STATUS_INVALID_ARGUMENT);
            return 0;
        }
        // Held from the existence test until the block is in mOpen, so two threads cannot both
        // claim one name under OPENMODE_NEVER_OVERWRITE.
        std::lock_guard<std::mutex> lock(mMutex);
        fs::path finalPath = (mRoot / rel).lexically_normal();
        boost::system::error_code ec;
        bool exists = fs::exists(finalPath, ec);
        // An open block has only its temporary file on disk, so its target must be looked up here.
        // In other modes two blocks may share a target, and the one closed last replaces the
        // other.
        for (auto const& b : mOpen)
            exists = exists || b.second.finalPath == finalPath;
        if (exists && mode == OPENMODE_NEVER_OVERWRITE) {
            answer(STATUS_FILE_ALREADY_EXISTS);
            return 0;
        }
        // Also catches a name like ".", which passes staysInside() but means the root folder
        // itself.
        if (fs::is_directory(finalPath, ec)) {
            answer(STATUS_COULD_NOT_OPEN_FILE);
            return 0;
        }
        // If the folder cannot be made, the fopen below fails and gives the answer.
        fs::create_directories(finalPath.parent_path(), ec);
        // In the target's folder, so that close() can rename instead of copy. For "b.obj", process
        // 1234 and counter 1 give ".b.obj.1234-1.part"; the x in the mode makes fopen fail if that
        // name exists.
        fs::path temp = mdrx::detail::temporaryBeside(finalPath);
        FilePtr file(std::fopen(temp.c_str(), "w+bx"));
        if (!file) {
            answer(STATUS_COULD_NOT_OPEN_FILE);
            return 0;
        }
        uint64_t handle = mNextHandle++;
        OpenBlock& b = mOpen[handle];
        // Names are kept as UTF-16 text whatever the encoding they came in.
        b.name = given == SE_UTF8 ? mdrx::detail::fromUTF8(rel) : name;
        b.finalPath = finalPath;
        b.tempPath = temp;
        b.file = std::move(file);
        b.encoderId = encoderId != nullptr ? encoderId : L"";
        b.contentType = contentType;
        b.mode = mode;
        // Stays after close(), so that logStats() can still name the block.
        mNames[handle] = b.name;
        answer(STATUS_OK);
        return handle;
    }

    Status write(uint64_t handle, char const* data, size_t size) override {
        std::lock_guard<std::mutex> lock(mMutex);
        OpenBlock* b = find(handle);
        if (b == nullptr)
            return STATUS_INVALID_HANDLE;
        // A short write leaves the content in doubt, so the block is marked and close() will
        // discard it even if later writes succeed. A size of 0 succeeds even with null data.
        if (size > 0 && (data == nullptr || std::fwrite(data, 1, size, b->file.get()) != size)) {
            b->failed = true;
            return STATUS_FILE_WRITE_FAILED;
        }
        return STATUS_OK;
    }

    Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) override {
        std::lock_guard<std::mutex> lock(mMutex);
        OpenBlock* b = find(handle);
        if (b == nullptr)
            return STATUS_INVALID_HANDLE;
        // Any origin other than SO_BEGIN and SO_CURRENT counts from the end. A failed seek does
        // not mark the block as failed.
        int whence = origin == SO_BEGIN ? SEEK_SET : (origin == SO_CURRENT ? SEEK_CUR : SEEK_END);
        return ::fseeko(b->file.get(), static_cast<off_t>(offset), whence) == 0 ? STATUS_OK : STATUS_SEEK_FAILED;
    }

    uint64_t tell(uint64_t handle, Status* stat) override {
        std::lock_guard<std::mutex> lock(mMutex);
        OpenBlock* b = find(handle);
        // A result of 0 can mean the start of the file or an error; only stat tells them apart.
        off_t pos = b != nullptr ? ::ftello(b->file.get()) : -1;
        if (stat != nullptr)
            *stat = b == nullptr ? STATUS_INVALID_HANDLE : (pos < 0 ? STATUS_SEEK_FAILED : STATUS_OK);
        return pos < 0 ? 0 : static_cast<uint64_t>(pos);
    }

    Status close(uint64_t handle, size_t const* initialShapeIndices, size_t count) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mOpen.find(handle);
        if (it == mOpen.end())
            return STATUS_INVALID_HANDLE;
        // The block leaves the map before anything can fail, so the handle is spent whatever the
        // result, and a second close() gets STATUS_INVALID_HANDLE.
        OpenBlock b = std::move(it->second);
        mOpen.erase(it);
        boost::system::error_code ec;
        bool flushed = std::fflush(b.file.get()) == 0;
        // Measured at the end, not at the current position: after writing 100 bytes and seeking
        // back to 10, the size is still 100. This must come before fclose.
        off_t size = ::fseeko(b.file.get(), 0, SEEK_END) == 0 ? ::ftello(b.file.get()) : -1;
        // release() keeps FileCloser from closing the same file again.
        bool closed = std::fclose(b.file.release()) == 0;
        Status result = STATUS_OK;
        // An earlier write error takes precedence over errors from closing, and either one
        // prevents the file from being placed.
        if (b.failed)
            result = STATUS_FILE_WRITE_FAILED;
        else if (!flushed || !closed || size < 0)
            result = STATUS_COULD_NOT_CLOSE_FILE;
        if (result == STATUS_OK) {
            // Mode 1 must not replace a file that appeared since the open, by this or another process.
            int e = mdrx::detail::placeFile(b.tempPath, b.finalPath, b.mode != OPENMODE_NEVER_OVERWRITE);
            if (e != 0)
                result = e == EEXIST ? STATUS_FILE_ALREADY_EXISTS : STATUS_COULD_NOT_CLOSE_FILE;
        }
        // Covers a failed placement too, so the temporary file goes and nothing is added to
        // mWritten.
        if (result != STATUS_OK) {
            fs::remove(b.tempPath, ec);
            return result;
        }
        WrittenBlock w;
        w.name = b.name;
        w.path = b.finalPath.string();
        w.bytes = static_cast<uint64_t>(size);
        w.encoderId = b.encoderId;
        w.contentType = b.contentType;
        if (initialShapeIndices != nullptr)
            w.initialShapeIndices.assign(initialShapeIndices, initialShapeIndices + count);
        mWritten.push_back(std::move(w));
        return STATUS_OK;
    }

    void logStats(uint64_t handle, size_t const* initialShapeIndices, size_t count, int recordType,
                  AttributeMap const* record) override {
        StatisticsRecord r;
        // Copied through a builder, so the stored record does not depend on the caller's map. This
        // runs before the lock is taken, to keep other threads from waiting on it.
        if (record != nullptr) {
            mdrx::MDRUtils::ObjectPtr<AttributeMapBuilder> copy(AttributeMapBuilder::createFromAttributeMap(record));
            r.record = mdrx::MDRUtils::ObjectPtr<AttributeMap const>(copy->createAttributeMap());
        }
        r.recordType = recordType;
        if (initialShapeIndices != nullptr)
            r.initialShapeIndices.assign(initialShapeIndices, initialShapeIndices + count);
        std::lock_guard<std::mutex> lock(mMutex);
        // A record with an unknown handle is still kept, just without a block name.
        auto n = mNames.find(handle);
        if (n != mNames.end())
            r.blockName = n->second;
        mStats.push_back(std::move(r));
    }

    // Only notes the failure for the report; the returned Status concerns the noting, not the
    // shape.
    Status reportFailedStartShape(size_t initialShapeIndex, Status status, wchar_t const* message) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mFailed.push_back(FailedStartShape{initialShapeIndex, status, message != nullptr ? message : L""});
        return STATUS_OK;
    }

    // Needs no lock, as the text does not change after construction.
    std::string const& getRootPath() const override { return mRootText; }

    // Returns a copy made under the lock, so the caller can go through it while other threads
    // close blocks.
    std::vector<WrittenBlock> getWrittenBlocks() const override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWritten;
    }
    std::vector<StatisticsRecord> getStatisticsRecords() const override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStats;
    }
    std::vector<FailedStartShape> getFailedStartShapes() const override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFailed;
    }

    // Must be called without holding mMutex: each getter locks it, and a std::mutex cannot be
    // locked twice by one thread.
    Status writeReport(std::string const& path) const override {
        return mdrx::detail::writeReport(path, getWrittenBlocks(), getStatisticsRecords(), getFailedStartShapes());
    }

private:
    // The caller must hold mMutex, and use the pointer only while holding it, since close() erases
    // the entry.
    OpenBlock* find(uint64_t handle) {
        auto it = mOpen.find(handle);
        return it != mOpen.end() ? &it->second : nullptr;
    }

    fs::path mRoot;
    std::string mRootText;
    StringEncoding mEncoding;
    std::string mReportPath;
    mutable std::mutex mMutex;
    uint64_t mNextHandle = 1;
    std::map<uint64_t, OpenBlock> mOpen;
    std::map<uint64_t, std::wstring> mNames; // every handle handed out, for the records
    std::vector<WrittenBlock> mWritten;
    std::vector<StatisticsRecord> mStats;
    std::vector<FailedStartShape> mFailed;
};

} // namespace

// Returns null on failure, with the reason in stat if given. On success the caller takes over the
// object.
FileOutputCallbacks* FileOutputCallbacks::create(wchar_t const* rootPath, StringEncoding enc, wchar_t const* reportPath,
                                                 Status* stat) {
    auto answer = [stat](Status s) {
        if (stat != nullptr)
            *stat = s;
    };
    if (rootPath == nullptr || *rootPath == L'\0') {
        answer(STATUS_INVALID_ARGUMENT);
        return nullptr;
    }
    std::string text = mdrx::detail::toUTF8(rootPath);
    // "out//" becomes "out", while "/" alone is left as it is.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    boost::system::error_code ec;
    // Made absolute once, so a later change of the working directory does not move the output. ec
    // is set only if the working directory cannot be read.
    fs::path root = fs::path(text).is_absolute() ? fs::path(text) : fs::current_path(ec) / text;
    if (!ec)
        fs::create_directories(root, ec);
    // Asks again after creating, so that a root which exists as a plain file is refused.
    if (ec || !fs::is_directory(root, ec)) {
        answer(STATUS_COULD_NOT_OPEN_FILE);
        return nullptr;
    }
    answer(STATUS_OK);
    std::string report = reportPath != nullptr ? mdrx::detail::toUTF8(reportPath) : std::string();
    return new FileOutputCallbacksImpl(root.lexically_normal(), enc, report);
}

} // namespace mdr
