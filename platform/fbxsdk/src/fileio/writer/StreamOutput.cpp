/*
 * Gathers output in a fixed buffer and hands it to the stream when the next piece no longer fits.
 * Start() has to come first, because seeks are relative to the position it records, and Finish()
 * last, to push out the buffered rest. mFlushed counts the bytes handed over and mUsed those still
 * waiting; their sum is the offset scale that Patch() uses.
 */
#include "StreamOutput.h"

#include <algorithm>
#include <cstring>

namespace fbxsdk::writer {

StreamOutput::StreamOutput(FbxStream& stream, size_t bufferSize) : mStream(stream), mBuffer(bufferSize) {}

bool StreamOutput::Start() {
    mBase = mStream.GetPosition();
    if (mStream.GetError() != 0 || mBase < 0) {
        Fail("The stream cannot report its position");
        return false;
    }
    return true;
}

bool StreamOutput::WriteToStream(const void* data, size_t size) {
    if (size == 0)
        return true;
    if (mStream.Write(data, size) != size || mStream.GetError() != 0) {
        Fail("Writing to the stream failed");
        return false;
    }
    return true;
}

bool StreamOutput::SeekStream(std::uint64_t offset) {
    const FbxInt64 target = mBase + static_cast<FbxInt64>(offset);
    const FbxFile::ESeekPos origin = FbxFile::eBegin;
    mStream.Seek(target, origin);
    if (mStream.GetError() != 0) {
        Fail("Seeking in the stream failed");
        return false;
    }
    return true;
}

void StreamOutput::FlushBuffer() {
    if (mUsed == 0 || !Ok())
        return;
    WriteToStream(mBuffer.data(), mUsed);
    mFlushed += mUsed;
    mUsed = 0;
}

void StreamOutput::Write(const void* data, size_t size) {
    if (!Ok())
        return;
    const char* p = static_cast<const char*>(data);
    if (mUsed + size <= mBuffer.size()) {
        std::memcpy(mBuffer.data() + mUsed, p, size);
        mUsed += size;
        return;
    }
    // Older bytes must leave first, or a large piece written directly would overtake them.
    FlushBuffer();
    if (size >= mBuffer.size()) {
        // Large pieces go straight to the stream.
        if (WriteToStream(p, size))
            mFlushed += size;
        return;
    }
    std::memcpy(mBuffer.data(), p, size);
    mUsed = size;
}

void StreamOutput::WriteZeros(size_t size) {
    static const char zeros[256] = {};
    while (size > 0 && Ok()) {
        const size_t n = std::min(size, sizeof zeros);
        Write(zeros, n);
        size -= n;
    }
}

// The range must already have been written; it is not checked against Position(). With mFlushed at
// 1000, an 8-byte patch at 996 puts its last 4 bytes at the start of the buffer and its first 4
// into the stream.
void StreamOutput::Patch(std::uint64_t offset, const void* data, size_t size) {
    if (!Ok())
        return;
    const char* p = static_cast<const char*>(data);
    // The part still buffered is changed in place.
    if (offset + size > mFlushed) {
        const std::uint64_t from = std::max(offset, mFlushed);
        const size_t skip = static_cast<size_t>(from - offset);
        std::memcpy(mBuffer.data() + (from - mFlushed), p + skip, size - skip);
        size = skip;
    }
    if (size == 0)
        return;
    // The part already in the stream is rewritten there; then the stream goes back to its end.
    if (SeekStream(offset) && WriteToStream(p, size))
        SeekStream(mFlushed);
}

// After an earlier failure the buffered bytes stay unwritten, the stream is not flushed and the
// result is false.
bool StreamOutput::Finish() {
    FlushBuffer();
    if (Ok() && (!mStream.Flush() || mStream.GetError() != 0))
        Fail("Flushing the stream failed");
    return Ok();
}

} // namespace fbxsdk::writer
