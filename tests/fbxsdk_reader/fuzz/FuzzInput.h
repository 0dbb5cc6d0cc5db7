/*
 * Presents a block of memory as an FbxStream, so that fuzz targets can drive stream-based readers
 * without a file. Read and Seek share one position, which stays between 0 and the input size; Open
 * rewinds it. The bytes are borrowed, not copied, and must outlive the stream.
 */
#pragma once

#include <fbxsdk/core/FbxStream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace readerfuzz {

// A read-only FbxStream over the fuzzer's input.
class InputStream : public fbxsdk::FbxStream {
public:
    InputStream(const std::uint8_t* data, size_t size) : mData(data), mSize(size) {}
    EState GetState() override { return mState; }
    bool Open(void*) override {
        mState = eOpen;
        mPos = 0;
        return true;
    }
    bool Close() override {
        mState = eClosed;
        return true;
    }
    bool Flush() override { return true; }
    size_t Write(const void*, fbxsdk::FbxUInt64) override { return 0; }
    // Gives a short count at the end instead of failing: with 10 bytes and the position at 8, a
    // request for 5 returns 2, and the next returns 0.
    size_t Read(void* buffer, fbxsdk::FbxUInt64 size) const override {
        const size_t n = std::min<size_t>(static_cast<size_t>(size), mSize - mPos);
        if (n)
            std::memcpy(buffer, mData + mPos, n);
        mPos += n;
        return n;
    }
    int GetReaderID() const override { return 0; }
    int GetWriterID() const override { return -1; }
    void Seek(const fbxsdk::FbxInt64& offset, const fbxsdk::FbxFile::ESeekPos& origin) override {
        const long long base = origin == fbxsdk::FbxFile::eBegin     ? 0
                               : origin == fbxsdk::FbxFile::eCurrent ? static_cast<long long>(mPos)
                                                                     : static_cast<long long>(mSize);
        // Clamping keeps the subtraction in Read from wrapping around. Seeking 20 past the start
        // of 10 bytes lands on 10.
        mPos = static_cast<size_t>(std::clamp<long long>(base + offset, 0, static_cast<long long>(mSize)));
    }
    fbxsdk::FbxInt64 GetPosition() const override { return static_cast<fbxsdk::FbxInt64>(mPos); }
    void SetPosition(fbxsdk::FbxInt64 position) override { Seek(position, fbxsdk::FbxFile::eBegin); }
    int GetError() const override { return 0; }
    void ClearError() override {}

private:
    const std::uint8_t* mData;
    size_t mSize;
    // Mutable because Read is const in the base class yet has to advance.
    mutable size_t mPos = 0;
    EState mState = eClosed;
};

} // namespace readerfuzz
