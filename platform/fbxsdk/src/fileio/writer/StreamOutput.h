#pragma once

#include <fbxsdk/core/FbxStream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fbxsdk::writer {

// Buffered output through an FbxStream. Keeps the position of what was written (from the start
// of the file) and lets earlier bytes be rewritten: in the buffer while they are still there,
// through a seek on the stream otherwise. Any failed stream operation stops all output.
class StreamOutput {
public:
    StreamOutput(FbxStream& stream, size_t bufferSize);

    // Takes the stream's current position as the start of the file.
    bool Start();
    void Write(const void* data, size_t size);
    void WriteZeros(size_t size);
    std::uint64_t Position() const { return mFlushed + mUsed; }
    void Patch(std::uint64_t offset, const void* data, size_t size);
    // Writes out what is buffered and flushes the stream.
    bool Finish();

    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }
    void Fail(const std::string& message) {
        if (mError.empty())
            mError = message;
    }

private:
    void FlushBuffer();
    bool WriteToStream(const void* data, size_t size);
    bool SeekStream(std::uint64_t offset);

    FbxStream& mStream;
    std::vector<char> mBuffer;
    size_t mUsed = 0;
    std::uint64_t mFlushed = 0;
    FbxInt64 mBase = 0;
    std::string mError;
};

} // namespace fbxsdk::writer
