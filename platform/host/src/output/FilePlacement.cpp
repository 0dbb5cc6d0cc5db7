#include "output/FilePlacement.h"

#include "mdrx/HostHooks.h"
#include "mdrx/StatusException.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mdrx {
namespace detail {
namespace {

namespace fs = boost::filesystem;

// Tests make a step answer as a file system without it would.
bool unsupportedByTest(char const* operation) {
    try {
        hooks::checkCall(operation);
        return false;
    } catch (StatusException const&) {
        return true;
    }
}

int renameNoReplace(char const* from, char const* to) {
    if (unsupportedByTest("FileOutputCallbacks::renameNoReplace"))
        return EINVAL;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int hardLink(char const* from, char const* to) {
    if (unsupportedByTest("FileOutputCallbacks::link"))
        return EPERM;
    return ::link(from, to) == 0 ? 0 : errno;
}

// The last way, for file systems with neither: the name is taken by creating an empty file exclusively, then
// the finished file is renamed over it. Only the empty file is ever visible in between.
int reserveAndRename(char const* from, char const* to) {
    int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat reserved {};
    bool const known = ::fstat(fd, &reserved) == 0;
    ::close(fd);
    if (::rename(from, to) == 0)
        return 0;
    int const e = errno;
    // Take back the reservation unless another writer has replaced it meanwhile.
    struct stat now {};
    if (known && ::lstat(to, &now) == 0 && now.st_dev == reserved.st_dev && now.st_ino == reserved.st_ino)
        ::unlink(to);
    return e;
}

bool writeAll(int fd, std::string const& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Closes and keeps the first failure's errno.
bool closeChecked(int fd, bool ok, int& error) {
    if (!ok)
        error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    return ok;
}

} // namespace

fs::path temporaryBeside(fs::path const& target) {
    static std::atomic<unsigned long> counter{0};
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                   std::to_string(++counter) + ".part");
}

int placeFile(fs::path const& temp, fs::path const& target, bool replace) {
    char const* from = temp.c_str();
    char const* to = target.c_str();
    if (replace)
        return ::rename(from, to) == 0 ? 0 : errno;
    int e = renameNoReplace(from, to);
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP)
        return e;
    e = hardLink(from, to);
    if (e == 0) {
        ::unlink(from);
        return 0;
    }
    if (e != EPERM && e != ENOTSUP && e != ENOSYS)
        return e;
    return reserveAndRename(from, to);
}

bool writeWholeFile(std::string const& path, std::string const& bytes, std::string& error) {
    int e = 0;
    auto fail = [&error](int code) {
        error = std::strerror(code);
        return false;
    };
    struct stat old {};
    bool const exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe cannot be replaced; it gets the bytes as a stream.
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        return closeChecked(fd, writeAll(fd, bytes), e) || fail(e);
    }
    fs::path target(path);
    boost::system::error_code ec;
    if (exists) {
        // Through a link to the file it names, so that the link stays.
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path const temp = temporaryBeside(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno);
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = closeChecked(fd, ok, e);
    if (ok) {
        e = placeFile(temp, target, true);
        ok = e == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(e);
    }
    return true;
}

} // namespace detail
} // namespace mdrx
