/*
 * Supplies bytes from a file descriptor or an FbxStream behind one interface. Read and ReadToEnd
 * go forward from the start and append to a FileBytes, while ReadAt fetches a range of a measured
 * input. A stream has a single position that both share, and Read does not seek, so forward
 * reading of a stream must be finished before the first ReadAt.
 */
#include "InputSource.h"

#include "ReaderLimits.h"

#include <fbxsdk/core/FbxStream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fbxsdk::reader {

InputSource::~InputSource() {
    // The descriptor is owned here; the stream belongs to the caller unless CloseStreamWhenDone
    // was called.
    if (mFd >= 0)
        ::close(mFd);
    if (mStream && mCloseStream)
        mStream->Close();
}

bool InputSource::OpenFile(const char* path, std::string& error) {
    mPath = path ? path : "";
    do
        mFd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    while (mFd < 0 && errno == EINTR);
    if (mFd < 0) {
        error = "cannot open '" + mPath + "': " + std::strerror(errno);
        return false;
    }
    // If fstat fails or the path is not a regular file, such as a pipe, mSize stays -1: it can be
    // read forward but not by ReadAt.
    struct stat st {};
    if (::fstat(mFd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot read '" + mPath + "': it is a folder";
            return false;
        }
        if (S_ISREG(st.st_mode))
            mSize = st.st_size;
    }
    return true;
}

void InputSource::OpenStream(FbxStream& stream) {
    mStream = &stream;
    stream.Seek(0, FbxFile::eEnd);
    const FbxInt64 size = stream.GetPosition();
    stream.Seek(0, FbxFile::eBegin);
    // The size counts only if the stream really went back to 0; otherwise it is treated as
    // unmeasured.
    mSize = size >= 0 && stream.GetPosition() == 0 ? size : -1;
}

size_t InputSource::ReadSome(char* into, size_t size, std::string& error) {
    if (mStream) {
        const size_t n = mStream->Read(into, size);
        mPosition += n;
        return n;
    }
    while (true) {
        const ssize_t n = ::read(mFd, into, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        // An interrupted read is tried again. Other errors return 0, as the end of the file does,
        // and the text in `error` tells the two apart.
        if (errno != EINTR) {
            error = "cannot read '" + mPath + "': " + std::strerror(errno);
            return 0;
        }
    }
}

bool InputSource::Read(FileBytes& out, std::uint64_t size, std::string& error) {
    constexpr std::uint64_t kChunk = std::uint64_t(1) << 24;
    if (mSize >= 0 && mRead < static_cast<std::uint64_t>(mSize)) {
        // A measured input is read into one block, in one read where the source allows.
        const std::uint64_t left = std::min({size, static_cast<std::uint64_t>(mSize) - mRead, kMaxFileSize});
        out.Reserve(out.size() + static_cast<size_t>(left));
    }
    while (size > 0 && !mEnded) {
        // Reached only while more is wanted and no end was seen; a measured file of exactly the
        // limit has set mEnded by now.
        if (mRead >= kMaxFileSize) {
            error = "the file is larger than " + std::to_string(kMaxFileSize) + " bytes";
            return false;
        }
        std::uint64_t want = std::min({size, kMaxFileSize - mRead});
        if (mSize >= 0 && mRead < static_cast<std::uint64_t>(mSize))
            want = std::min(want, static_cast<std::uint64_t>(mSize) - mRead);
        else
            want = std::min(want, kChunk); // unmeasured: grow a piece at a time
        // Room is added, filled in place and cut back to what arrived, so `out` keeps no unfilled
        // bytes even when a read fails.
        const size_t old = out.size();
        char* into = out.Extend(static_cast<size_t>(want));
        size_t got = 0;
        std::string failure;
        // A single read may return less than asked, so only 0 counts as the end.
        while (got < want) {
            const size_t n = ReadSome(into + got, static_cast<size_t>(want - got), failure);
            if (n == 0)
                break;
            got += n;
        }
        out.Truncate(old + got);
        mRead += got;
        size -= got;
        if (!failure.empty()) {
            error = failure;
            return false;
        }
        // For a measured file of 1000 bytes, a first Read of 100 leaves mRead at 100; the next one
        // takes 900 and sets mEnded.
        if (got < want || (mSize >= 0 && mRead == static_cast<std::uint64_t>(mSize)))
            mEnded = true; // a stream is not read past its measured end
    }
    return true;
}

bool InputSource::ReadToEnd(FileBytes& out, std::string& error) {
    // Asking for one byte beyond the limit makes Read meet its limit check, so an oversized input
    // fails instead of being cut silently.
    while (!mEnded)
        if (!Read(out, kMaxFileSize + 1, error))
            return false;
    return true;
}

} // namespace fbxsdk::reader

namespace fbxsdk::reader {

bool InputSource::ReadAt(std::uint64_t offset, char* into, size_t size, std::string& error) {
    // Comparing with what is left after `offset` avoids a sum that could wrap. In a file of 100
    // bytes, 20 bytes at offset 90 are refused because only 10 are left.
    if (mSize < 0 || offset > static_cast<std::uint64_t>(mSize) || size > static_cast<std::uint64_t>(mSize) - offset) {
        error = "cannot read " + std::to_string(size) + " bytes at offset " + std::to_string(offset) + " of the file";
        return false;
    }
    if (mStream) {
        // Ranges that follow each other need no seek.
        if (mPosition != offset) {
            mStream->Seek(static_cast<FbxInt64>(offset), FbxFile::eBegin);
            // The position is read back, since that is how a seek that did not work shows here.
            if (mStream->GetPosition() != static_cast<FbxInt64>(offset)) {
                mPosition = ~std::uint64_t(0); // unknown: the next read seeks again
                error = "the stream cannot go to offset " + std::to_string(offset);
                return false;
            }
            mPosition = offset;
        }
        for (size_t got = 0; got < size;) {
            const size_t n = ReadSome(into + got, size - got, error); // a stream tells no reason
            if (n == 0) {
                error = "the stream ends before offset " + std::to_string(offset + size) +
                        ", inside data its records declare (truncated stream?)";
                return false;
            }
            got += n;
        }
        return true;
    }
    for (size_t got = 0; got < size;) {
        // pread leaves the descriptor's own position alone, so Read is not disturbed.
        const ssize_t n = ::pread(mFd, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ends before the size measured when it was opened.
        if (n <= 0) {
            error = "cannot read '" + mPath + "': " + (n < 0 ? std::strerror(errno) : "it ends early");
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace fbxsdk::reader
