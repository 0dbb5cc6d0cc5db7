/*
 * Passes the bytes that the FBX SDK writes on to the host's output callbacks, under the one handle
 * that Open obtains. Write gathers small pieces in a buffer, and each operation that moves the
 * position empties that buffer first, so bytes land where they were meant to. Close delivers the
 * statistics, then the remaining bytes, then releases the handle. Failures set an error flag that
 * stays up until ClearError.
 */
#include "MdrFbxStream.h"

#include "../common/StringUtils.h"

#include "mdrx/Log.h"

#include <algorithm>
#include <cstring>

namespace {
// Used for log lines; a null name becomes an empty string here, while Open hands the host the
// original pointer.
std::string blockName(void const* streamData) {
    return streamData != nullptr ? util::StringUtils::toUTF8FromUTF16(static_cast<wchar_t const*>(streamData))
                                 : std::string();
}
} // namespace

// A capacity of 0 turns buffering off, yet one byte is still allocated so that the buffer pointer
// is never null. The callbacks and the shape index vector are kept as plain pointers and must stay
// alive until Close has run.
FBXEncoder::MdrFbxStream::MdrFbxStream(mdr::SimpleOutputCallbacks* callbacks,
                                       std::vector<size_t> const* fileShapeIndices,
                                       mdr::SimpleOutputCallbacks::OpenMode openMode, size_t bufferCapacity)
    : callbacks(callbacks), buffer(new char[bufferCapacity > 0 ? bufferCapacity : 1]), bufferCapacity(bufferCapacity),
      fileShapeIndices(fileShapeIndices), openMode(openMode) {}

// Does not close the handle or send buffered bytes; that is the work of Close.
FBXEncoder::MdrFbxStream::~MdrFbxStream() = default;

void FBXEncoder::MdrFbxStream::addStats(size_t const* shapeIndices, size_t shapeIndexCount, int recordType,
                                        Record record) {
    pendingStats.push_back({shapeIndices, shapeIndexCount, recordType, std::move(record)});
}

fbxsdk::FbxStream::EState FBXEncoder::MdrFbxStream::GetState() {
    return static_cast<EState>(state);
}

// Both callers set the error flag as well, so GetError reports a failure and isSkipped tells it
// apart from a real one.
void FBXEncoder::MdrFbxStream::skip() {
    skipped = true;
    mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter>(
        "Encoder '%s' : must not override, skipping write operation of '%s'.") %
        ID % name;
}

bool FBXEncoder::MdrFbxStream::Open(void* streamData) {
    // Starts as an error, so a callback that leaves the status untouched counts as a failed open.
    mdr::Status status = mdr::STATUS_UNSPECIFIED_ERROR;
    name = blockName(streamData);
    handle = callbacks->open(ID.c_str(), mdr::CT_GEOMETRY, static_cast<wchar_t const*>(streamData),
                             mdr::SimpleOutputCallbacks::SE_NATIVE,
                             static_cast<mdr::SimpleOutputCallbacks::OpenMode>(openMode), &status);
    if (status == mdr::STATUS_OK) {
        state = eOpen;
        return true;
    }
    error = true;
    if (status == mdr::STATUS_FILE_ALREADY_EXISTS) {
        skip();
    } else {
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("Encoder '%s' : failed to open file/block '%s'.") % ID %
            name;
    }
    return false;
}

bool FBXEncoder::MdrFbxStream::writeBuffer() {
    if (bufferedBytes == 0)
        return true;
    mdr::Status status = callbacks->write(handle, buffer.get(), bufferedBytes);
    // Reset before the status check, so a failed block is not sent a second time and the next
    // write finds room.
    bufferedBytes = 0;
    if (status != mdr::STATUS_OK) {
        error = true;
        return false;
    }
    return true;
}

bool FBXEncoder::MdrFbxStream::Close() {
    // The records need a handle that is still open, so they go out before the close.
    for (auto const& s : pendingStats)
        callbacks->logStats(handle, s.shapeIndices, s.shapeIndexCount, s.recordType, s.record.get());
    bool const written = writeBuffer();
    size_t const* indices = fileShapeIndices != nullptr ? fileShapeIndices->data() : nullptr;
    size_t const count = fileShapeIndices != nullptr ? fileShapeIndices->size() : 0;
    // Called even when the last write failed, so the host can still release the handle.
    mdr::Status const closed = callbacks->close(handle, indices, count);
    // A failed write takes precedence: it is reported as an error below, not as a skip.
    if (written && closed == mdr::STATUS_FILE_ALREADY_EXISTS) {
        // Another writer put the file in place since the open: skipped, as if the open had found it.
        error = true;
        skip();
        return false;
    }
    if (!written || closed != mdr::STATUS_OK) {
        error = true;
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("Encoder '%s' : failed to close file/block.") % ID;
        return false;
    }
    state = eClosed;
    return true;
}

bool FBXEncoder::MdrFbxStream::Flush() {
    return writeBuffer();
}

// Returns the full size or 0, never a partial count. With 1000 of 1024 bytes buffered, a write of
// 100 fills the last 24, sends the block and keeps 76; a write of 3000 sends the block and passes
// the other 2976 straight on.
size_t FBXEncoder::MdrFbxStream::Write(void const* data, fbxsdk::FbxUInt64 size) {
    char const* bytes = static_cast<char const*>(data);
    if (bufferCapacity == 0) {
        if (callbacks->write(handle, bytes, size) != mdr::STATUS_OK) {
            error = true;
            return 0;
        }
        return size;
    }
    size_t const fits = std::min<size_t>(bufferCapacity - bufferedBytes, size);
    std::memcpy(buffer.get() + bufferedBytes, bytes, fits);
    bufferedBytes += fits;
    size_t rest = size - fits;
    bytes += fits;
    // Bytes are left over only if the buffer was filled, so it has just been emptied here and the
    // order of the output is kept.
    if (bufferedBytes == bufferCapacity && !writeBuffer())
        return 0;
    if (rest >= bufferCapacity) {
        // Large writes pass through without a copy.
        if (callbacks->write(handle, bytes, rest) != mdr::STATUS_OK) {
            error = true;
            return 0;
        }
    } else if (rest > 0) {
        std::memcpy(buffer.get(), bytes, rest);
        bufferedBytes = rest;
    }
    return size;
}

size_t FBXEncoder::MdrFbxStream::Read(void*, fbxsdk::FbxUInt64) const {
    error = true;
    return 0;
}

char* FBXEncoder::MdrFbxStream::ReadString(char*, int, bool) {
    error = true;
    return nullptr;
}

int FBXEncoder::MdrFbxStream::GetReaderID() const {
    return -1;
}
int FBXEncoder::MdrFbxStream::GetWriterID() const {
    return -1;
}

void FBXEncoder::MdrFbxStream::Seek(fbxsdk::FbxInt64 const& offset, fbxsdk::FbxFile::ESeekPos const& origin) {
    mdr::SimpleOutputCallbacks::SeekOrigin o = origin == fbxsdk::FbxFile::eBegin ? mdr::SimpleOutputCallbacks::SO_BEGIN
                                               : origin == fbxsdk::FbxFile::eCurrent
                                                   ? mdr::SimpleOutputCallbacks::SO_CURRENT
                                                   : mdr::SimpleOutputCallbacks::SO_END;
    // Bytes still buffered belong before the seek; sent later, they would land at the new place. A
    // relative seek also needs the host's position to have caught up.
    if (!writeBuffer())
        return;
    if (callbacks->seek(handle, offset, o) != mdr::STATUS_OK)
        error = true;
}

fbxsdk::FbxInt64 FBXEncoder::MdrFbxStream::GetPosition() const {
    mdr::Status status = mdr::STATUS_UNSPECIFIED_ERROR;
    uint64_t position = callbacks->tell(handle, &status);
    if (status != mdr::STATUS_OK)
        error = true;
    // The host does not know about buffered bytes yet: at host position 4096 with 100 bytes
    // waiting, the stream stands at 4196.
    return static_cast<fbxsdk::FbxInt64>(position + bufferedBytes);
}

void FBXEncoder::MdrFbxStream::SetPosition(fbxsdk::FbxInt64 position) {
    if (!writeBuffer())
        return;
    if (callbacks->seek(handle, position, mdr::SimpleOutputCallbacks::SO_BEGIN) != mdr::STATUS_OK)
        error = true;
}

int FBXEncoder::MdrFbxStream::GetError() const {
    return error ? 1 : 0;
}
void FBXEncoder::MdrFbxStream::ClearError() {
    error = false;
}
