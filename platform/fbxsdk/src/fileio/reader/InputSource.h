#pragma once

#include "FileBytes.h"

#include <cstdint>
#include <string>

namespace fbxsdk {
class FbxStream;
}

namespace fbxsdk::reader {

// The bytes of an FBX file, read from a path or from an application's stream, from the start or
// at given offsets. Reads stop at kMaxFileSize. A stream must already be open; it is read, and
// closed only when asked to (CloseStreamWhenDone).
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
    bool Read(FileBytes& out, std::uint64_t size, std::string& error);
    // Appends everything that is left.
    bool ReadToEnd(FileBytes& out, std::string& error);

    // The input's size, or -1 when it cannot be measured.
    std::int64_t Size() const { return mSize; }
    // Reads exactly `size` bytes from `offset` on (of a measured input); false, with the reason in
    // `error`, when they cannot be had.
    bool ReadAt(std::uint64_t offset, char* into, size_t size, std::string& error);
    // Closes the stream when this is destroyed (for a stream that the reader opened).
    void CloseStreamWhenDone() { mCloseStream = true; }

private:
    size_t ReadSome(char* into, size_t size, std::string& error);

    int mFd = -1;
    FbxStream* mStream = nullptr;
    std::string mPath;
    std::int64_t mSize = -1;     // -1 when unknown
    std::uint64_t mRead = 0;     // bytes read from the start by Read
    std::uint64_t mPosition = 0; // where the stream stands
    bool mEnded = false;
    bool mCloseStream = false;
};

} // namespace fbxsdk::reader
