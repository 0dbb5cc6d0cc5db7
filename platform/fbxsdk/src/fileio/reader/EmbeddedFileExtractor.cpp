/*
 * Writes the content of an embedded file to a new file in a given folder. The stored name is first
 * cut down to a single path component, then that name and numbered variants of it are tried until
 * an exclusive create succeeds. The caller's name map remembers the next number for each name
 * between calls. OutputFile owns the descriptor during the write and removes the file again unless
 * it was written and closed without error.
 */
#include "EmbeddedFileExtractor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fbxsdk::reader {

namespace {

// Applies before "_N" is added, so a numbered file's name can be a few bytes longer.
constexpr size_t kMaxNameBytes = 200;
// Counted per call: the next call for the same name goes on from the number reached.
constexpr int kMaxAttempts = 1000;

// Closes a descriptor and, unless the write was kept, removes the half-written file.
class OutputFile {
public:
    OutputFile(int fd, std::string path) : mFd(fd), mPath(std::move(path)) {}
    ~OutputFile() {
        if (mFd >= 0)
            ::close(mFd);
        // Runs on every early exit, so a failed write leaves no partial file behind.
        if (!mKept)
            ::unlink(mPath.c_str());
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A single write may take fewer bytes than asked: if 60 of 100 are accepted, the next round
    // sends the other 40. An interrupted call is repeated, and a size of 0 succeeds at once,
    // giving an empty file.
    bool Write(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(mFd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    // Closing can still report a write error, so the file counts as kept only if close succeeds.
    // The descriptor is cleared in either case, so the destructor does not close it a second time.
    bool Keep() {
        const int rc = ::close(mFd);
        mFd = -1;
        mKept = rc == 0;
        return mKept;
    }

private:
    int mFd;
    std::string mPath;
    bool mKept = false;
};

} // namespace

std::string SafeEmbeddedFileName(std::string_view storedName) {
    const size_t slash = storedName.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? storedName : storedName.substr(slash + 1));
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and being taken
    // for control characters.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':')
            c = '_';
    // A stored name ending in a separator, such as "textures/", leaves nothing after the cut and
    // becomes "embedded".
    if (name.empty() || name == "." || name == "..")
        name = "embedded";
    if (name.size() > kMaxNameBytes) {
        // Keep a short extension; cut the rest at a character boundary.
        const size_t dot = name.find_last_of('.');
        // An extension counts as short up to 16 bytes with its dot. A 300-byte name ending in
        // ".png" keeps at most 196 bytes plus those 4.
        std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : std::string();
        size_t keep = kMaxNameBytes - ext.size();
        // A UTF-8 continuation byte has 10 as its top bits. If the first byte to be dropped is
        // one, the cut would split a character, so it moves back to that character's lead byte.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name = name.substr(0, keep) + ext;
    }
    return name;
}

std::string ExtractEmbeddedFile(const std::string& folder, std::string_view storedName, const void* data, size_t size,
                                ExtractedNames& names, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    if (ec) {
        error = "cannot create the folder '" + folder + "': " + ec.message();
        return {};
    }
    const std::string name = SafeEmbeddedFileName(storedName);
    const size_t dot = name.find_last_of('.');
    // "wood.png" is numbered as "wood_1.png". A name whose only dot comes first, such as ".png",
    // has no extension and becomes ".png_1".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    // A reference into the caller's map, starting at 0 for a new name, so each number tried is
    // used up for later calls as well.
    int& next = names[name];
    for (int tries = 0; tries < kMaxAttempts; ++tries) {
        const int attempt = next++;
        const std::string candidate = attempt == 0 ? name : stem + "_" + std::to_string(attempt) + ext;
        const std::string path = (fs::path(folder) / candidate).string();
        int fd;
        // O_EXCL makes the check for an existing name and the creation one step, so nothing can
        // take the name in between.
        do
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Only a taken name is worth another number; other errors end the search at once.
            if (errno == EEXIST)
                continue;
            error = "cannot create '" + path + "': " + std::strerror(errno);
            return {};
        }
        OutputFile out(fd, path);
        if (!out.Write(static_cast<const char*>(data), size) || !out.Keep()) {
            error = "cannot write '" + path + "': " + std::strerror(errno);
            return {};
        }
        return path;
    }
    error = "no free name for '" + name + "' in '" + folder + "'";
    return {};
}

} // namespace fbxsdk::reader
