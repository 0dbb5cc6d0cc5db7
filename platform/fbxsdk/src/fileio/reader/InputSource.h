#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fbxsdk {
class FbxStream;
}

namespace fbxsdk::reader {

// The bytes of an FBX file, read from a path or from an application's stream, from the start.
// Reads stop at kMaxFileSize. A stream must already be open; it is read, never closed.
class InputSource {
public:
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    ~InputSource();

    // False, with the reason in `error`, when the file cannot be opened.
    bool OpenFile(const char* path, std::string& error);
    // Rewinds the stream to its start and measures it when it can.
    void OpenStream(FbxStream& stream);
    InputSource() = default;

    // Appends up to `size` bytes to `out`; stops early at the end of the input.
    bool Read(std::vector<char>& out, std::uint64_t size, std::string& error);
    // Appends everything that is left.
    bool ReadToEnd(std::vector<char>& out, std::string& error);

private:
    size_t ReadSome(char* into, size_t size, std::string& error);

    int mFd = -1;
    FbxStream* mStream = nullptr;
    std::string mPath;
    std::int64_t mSize = -1; // -1 when unknown
    std::uint64_t mRead = 0;
    bool mEnded = false;
};

} // namespace fbxsdk::reader
