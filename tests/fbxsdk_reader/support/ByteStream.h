/*
 * Serves bytes held in memory to the FBX SDK as a stream, so an import needs no file on disk. Open
 * rewinds to the first byte, Read copies from the current position and moves it on, and Seek and
 * SetPosition move it directly. The position stays between 0 and the byte count, which lets Read
 * subtract it from the size without underflow. Write stores nothing and returns 0.
 */
#pragma once

#include <fbxsdk/core/FbxStream.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace readertest {

// A read-only FbxStream over bytes, counting how it is opened and closed.
class ByteStream : public fbxsdk::FbxStream {
public:
    explicit ByteStream(std::vector<char> bytes) : mBytes(std::move(bytes)) {}

    EState GetState() override { return mState; }
    bool Open(void*) override {
        ++opens;
        mState = eOpen;
        mPos = 0;
        return true;
    }
    bool Close() override {
        ++closes;
        mState = eClosed;
        return true;
    }
    bool Flush() override { return true; }
    size_t Write(const void*, fbxsdk::FbxUInt64) override { return 0; }
    size_t Read(void* buffer, fbxsdk::FbxUInt64 size) const override {
        // Hands out at most 7 bytes per call, so callers must loop.
        const size_t n = std::min<size_t>({static_cast<size_t>(size), mBytes.size() - mPos, 7});
        if (n)
            std::memcpy(buffer, mBytes.data() + mPos, n);
        // Read is const in the base class, so the position has to be mutable. At the end of the
        // bytes n is 0, the copy is skipped and the position stays put.
        mPos += n;
        return n;
    }
    char* ReadString(char*, int, bool) override { return nullptr; }
    int GetReaderID() const override { return 0; }
    int GetWriterID() const override { return -1; }
    void Seek(const fbxsdk::FbxInt64& offset, const fbxsdk::FbxFile::ESeekPos& origin) override {
        const long long base = origin == fbxsdk::FbxFile::eBegin     ? 0
                               : origin == fbxsdk::FbxFile::eCurrent ? static_cast<long long>(mPos)
                                                                     : static_cast<long long>(mBytes.size());
        // With 10 bytes, seeking 5 past the end gives 15 and lands on 10, and seeking 20 back from
        // the end gives -10 and lands on 0.
        mPos = static_cast<size_t>(std::clamp<long long>(base + offset, 0, static_cast<long long>(mBytes.size())));
    }
    fbxsdk::FbxInt64 GetPosition() const override { return static_cast<fbxsdk::FbxInt64>(mPos); }
    void SetPosition(fbxsdk::FbxInt64 position) override { Seek(position, fbxsdk::FbxFile::eBegin); }
    int GetError() const override { return 0; }
    void ClearError() override {}

    int opens = 0;
    int closes = 0;

private:
    std::vector<char> mBytes;
    mutable size_t mPos = 0;
    EState mState = eClosed;
};

} // namespace readertest
