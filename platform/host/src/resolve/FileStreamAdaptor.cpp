/*
 * Opens "file" URIs as input streams over a POSIX descriptor. The factory makes a
 * FileStreamAdaptor, whose createStream checks the path, opens it, checks the descriptor again and
 * hands it to a RegularFileStream. That stream holds a RegularFileBuffer, which reads with pread
 * and closes the descriptor when it is destroyed. The stream belongs to the caller until it is
 * given back through destroyStream.
 */
#include "resolve/FileStreamAdaptor.h"

#include "mdrx/StatusException.h"
#include "mdrx/StreamAdaptor.h"

#include "Internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <streambuf>
#include <vector>

namespace mdrx {
namespace {

std::wstring const FILE_ADAPTOR_ID(L"com.talo.mdr.codecs.FileStreamAdaptor");
std::wstring const FILE_ADAPTOR_NAME(L"File Stream Adaptor");
std::wstring const FILE_ADAPTOR_DESCRIPTION(L"Opens file URIs as streams.");

// Reads a regular file, no further than the size it had when it was opened (a file that grows
// meanwhile is read as it was), with reads at explicit positions so that seeking costs nothing.
// A failed read throws, which the stream turns into badbit.
class RegularFileBuffer : public std::streambuf {
public:
    // Takes over the descriptor, which the destructor closes. If the allocation of mBuffer throws,
    // that destructor does not run and the descriptor is still the caller's to close.
    RegularFileBuffer(int fd, uint64_t size) : mFd(fd), mSize(size), mBuffer(kBufferBytes) { setEmpty(0); }
    ~RegularFileBuffer() override { ::close(mFd); }
    // A copy would close the same descriptor a second time.
    RegularFileBuffer(RegularFileBuffer const&) = delete;
    RegularFileBuffer& operator=(RegularFileBuffer const&) = delete;

protected:
    int_type underflow() override {
        if (gptr() == egptr()) {
            // The position is taken before the buffer changes, and mStart moves after readAt has
            // returned, so a read that throws leaves the position where it was.
            uint64_t const at = position();
            size_t const n = readAt(at, mBuffer.data(), mBuffer.size());
            mStart = at;
            setg(mBuffer.data(), mBuffer.data(), mBuffer.data() + n);
        }
        return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

    // Serves what is buffered first, then reads the rest directly if it is at least a full buffer.
    // With 100 bytes buffered and 200000 asked for, 100 are copied and 199900 are read straight
    // into `out`. A smaller rest goes through underflow.
    std::streamsize xsgetn(char* out, std::streamsize count) override {
        std::streamsize done = 0;
        while (done < count) {
            if (gptr() == egptr() && count - done >= static_cast<std::streamsize>(mBuffer.size())) {
                // Large reads go straight to the caller's memory.
                uint64_t const at = position();
                size_t const n = readAt(at, out + done, static_cast<size_t>(count - done));
                // Moves the logical position past the bytes that bypassed the buffer; without this
                // the next read would deliver them again.
                setEmpty(at + n);
                done += static_cast<std::streamsize>(n);
                // No further round is needed: readAt comes back short only at the end of the file.
                break;
            }
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
            std::streamsize const n = std::min<std::streamsize>(egptr() - gptr(), count - done);
            std::memcpy(out + done, gptr(), static_cast<size_t>(n));
            // The cast loses nothing, since n is at most the buffer's 65536 bytes.
            gbump(static_cast<int>(n));
            done += n;
        }
        return done;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        uint64_t const here = position();
        if (dir == std::ios_base::cur && offset == 0)
            return pos_type(static_cast<off_type>(here));
        off_type const base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? static_cast<off_type>(here)
                                                          : static_cast<off_type>(mSize);
        // The end is the size recorded at opening. A target past it is accepted and reads from
        // there give end of file; a negative one is refused and leaves the position alone.
        off_type const target = base + offset;
        if (target < 0)
            return pos_type(off_type(-1));
        auto const to = static_cast<uint64_t>(target);
        // A target inside the buffered range, its end included, just moves the read pointer. With
        // mStart 65536 and 1000 bytes buffered, 65536 to 66536 keep the buffer; any other target
        // empties it, and the next read fills it from there.
        if (to >= mStart && to <= mStart + static_cast<uint64_t>(egptr() - eback()))
            setg(eback(), eback() + (to - mStart), egptr());
        else
            setEmpty(to);
        return pos_type(target);
    }

    pos_type seekpos(pos_type to, std::ios_base::openmode which) override {
        return seekoff(off_type(to), std::ios_base::beg, which);
    }

    std::streamsize showmanyc() override {
        uint64_t const here = position();
        // By the rule of streambuf, -1 says that no more characters will come.
        return here < mSize ? static_cast<std::streamsize>(mSize - here) : -1;
    }

private:
    static constexpr size_t kBufferBytes = size_t(1) << 16;

    // The logical read position: the file offset of the buffer's first byte plus what has been
    // consumed of it.
    uint64_t position() const { return mStart + static_cast<uint64_t>(gptr() - eback()); }

    void setEmpty(uint64_t at) {
        mStart = at;
        setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    }

    size_t readAt(uint64_t at, char* out, size_t count) {
        if (at >= mSize)
            return 0;
        // Cuts the request at the recorded size: with 100 bytes left, a request for 65536 reads
        // 100.
        count = static_cast<size_t>(std::min<uint64_t>(count, mSize - at));
        size_t done = 0;
        // pread may return fewer bytes than asked for or be interrupted by a signal, so it is
        // repeated until the count is reached or the file ends.
        while (done < count) {
            ssize_t const n = ::pread(mFd, out + done, count - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::ios_base::failure(std::strerror(errno));
            if (n == 0) // the file became shorter
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    int mFd;
    uint64_t mSize;
    // File offset of the byte at eback(); it has to change together with the get area, or
    // position() is wrong.
    uint64_t mStart = 0;
    std::vector<char> mBuffer;
};

class RegularFileStream : public std::istream {
public:
    // The base is built before mBuffer, so it starts with no buffer, which sets badbit; rdbuf then
    // attaches the finished buffer and clears that state.
    RegularFileStream(int fd, uint64_t size) : std::istream(nullptr), mBuffer(fd, size) { rdbuf(&mBuffer); }

private:
    RegularFileBuffer mBuffer;
};

char const* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something";
}

// Streams of "file" URIs, read in binary. Only regular files are opened: a folder or a file that
// does not open answers a stream that is not open, and anything else (a FIFO, a device, a
// socket), which could block or never end, throws status 8 without being opened.
class FileStreamAdaptor : public StreamAdaptor {
public:
    std::istream* createStream(std::shared_ptr<URI> uri) const override {
        if (!uri || !uri->isFilePath())
            throw StatusException(mdr::STATUS_INVALID_URI);
        std::string const path = detail::toUTF8(uri->getPath());
        struct stat before;
        // stat follows symbolic links, so a link to a regular file is accepted.
        if (::stat(path.c_str(), &before) != 0 || S_ISDIR(before.st_mode))
            return notOpen();
        if (!S_ISREG(before.st_mode))
            throw notRegular(*uri, before.st_mode);
        // Not blocking: what is opened may have been swapped for a FIFO since it was looked at.
        int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return notOpen();
        // Zeroed so that a failed fstat leaves mode 0, which kindOf calls "something". The size
        // used below comes from this call on the descriptor and not from the earlier look at the
        // path.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            throw notRegular(*uri, opened.st_mode);
        }
        try {
            return new RegularFileStream(fd, static_cast<uint64_t>(opened.st_size));
        } catch (...) {
            ::close(fd);
            // The stream did not come into being, so nothing else would close the descriptor.
            throw;
        }
    }
    void destroyStream(std::istream* stream) const override { delete stream; }

private:
    static std::istream* notOpen() {
        auto* closed = new std::ifstream();
        // A new ifstream that has opened nothing still reports good(), so failbit is set for
        // callers that test the stream. It is made with new because destroyStream deletes it.
        closed->setstate(std::ios::failbit);
        return closed;
    }
    static StatusException notRegular(URI const& uri, mode_t mode) {
        return StatusException(mdr::STATUS_COULD_NOT_OPEN_FILE,
                               "cannot open " + uri.str() + ": it is " + kindOf(mode) + ", not a regular file");
    }
};

class FileStreamAdaptorFactory : public StreamAdaptorFactory {
public:
    Extension* create() const override { return new FileStreamAdaptor(); }
    std::wstring const& getID() const override { return FILE_ADAPTOR_ID; }
    std::wstring const& getName() const override { return FILE_ADAPTOR_NAME; }
    std::wstring const& getDescription() const override { return FILE_ADAPTOR_DESCRIPTION; }
    bool canHandleURI(std::shared_ptr<URI> uri) const override { return uri && uri->isFilePath(); }
};

} // namespace

namespace detail {

ExtensionFactory* fileStreamAdaptorFactory() {
    // Built on the first call and shared by later ones; the pointer is to a static object, so a
    // caller must not delete it.
    static FileStreamAdaptorFactory factory;
    return &factory;
}

} // namespace detail
} // namespace mdrx
