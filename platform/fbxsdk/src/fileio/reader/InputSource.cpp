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
    if (mFd >= 0)
        ::close(mFd);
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
    mSize = size >= 0 && stream.GetPosition() == 0 ? size : -1;
}

size_t InputSource::ReadSome(char* into, size_t size, std::string& error) {
    if (mStream)
        return mStream->Read(into, size);
    while (true) {
        const ssize_t n = ::read(mFd, into, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR) {
            error = "cannot read '" + mPath + "': " + std::strerror(errno);
            return 0;
        }
    }
}

bool InputSource::Read(std::vector<char>& out, std::uint64_t size, std::string& error) {
    constexpr std::uint64_t kChunk = std::uint64_t(1) << 24;
    if (mSize >= 0 && mRead < static_cast<std::uint64_t>(mSize)) {
        // A measured input is read into one buffer without copies.
        const std::uint64_t left = std::min({size, static_cast<std::uint64_t>(mSize) - mRead, kMaxFileSize});
        out.reserve(out.size() + static_cast<size_t>(left));
    }
    while (size > 0 && !mEnded) {
        if (mRead >= kMaxFileSize) {
            error = "the file is larger than " + std::to_string(kMaxFileSize) + " bytes";
            return false;
        }
        std::uint64_t want = std::min({size, kMaxFileSize - mRead, kChunk});
        if (mSize >= 0 && mRead < static_cast<std::uint64_t>(mSize))
            want = std::min(want, static_cast<std::uint64_t>(mSize) - mRead);
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(want));
        size_t got = 0;
        while (got < want) {
            const size_t n = ReadSome(out.data() + old + got, static_cast<size_t>(want - got), error);
            if (n == 0)
                break;
            got += n;
        }
        out.resize(old + got);
        mRead += got;
        size -= got;
        if (!error.empty())
            return false;
        if (got < want || (mSize >= 0 && mRead == static_cast<std::uint64_t>(mSize)))
            mEnded = true; // a stream is not read past its measured end
    }
    return true;
}

bool InputSource::ReadToEnd(std::vector<char>& out, std::string& error) {
    while (!mEnded)
        if (!Read(out, kMaxFileSize + 1, error))
            return false;
    return true;
}

} // namespace fbxsdk::reader
