/*
 * Captures what an exporter writes in a growable byte vector and makes chosen stream operations
 * fail on demand. Open must succeed before Write accepts data, and Write and Seek share one
 * position, which need not be the end of the data. A failing operation sets an error code that
 * stays until ClearError, while the public counters and bytes let a test see what was called and
 * written.
 */
#pragma once

#include <fbxsdk.h>

#include <cstring>
#include <string>
#include <vector>

namespace fbxtest {

// An FbxStream over a byte vector. Each operation can be made to fail, to check that the
// exporter reports failures instead of producing a file.
class MemoryStream : public fbxsdk::FbxStream {
public:
    // Failure points: the n-th call (counting from 1) of the operation fails; 0 never fails.
    struct Faults {
        bool open = false;
        // Call n and all later ones fail: with write = 3, calls 1 and 2 succeed and 3, 4 and so on
        // fail, even after ClearError.
        int write = 0;
        int seek = 0;
        bool close = false;
        bool flush = false;
        bool position = false;
    };

    MemoryStream() = default;
    explicit MemoryStream(const Faults& faults) : mFaults(faults) {}

    EState GetState() override { return mState; }
    bool Open(void* streamData) override {
        ++opens;
        openData = streamData;
        if (mFaults.open) {
            mError = 1;
            return false;
        }
        mState = eOpen;
        return true;
    }
    bool Close() override {
        ++closes;
        // A refused close leaves the state at eOpen, so the state check in Write still passes.
        if (mFaults.close) {
            mError = 1;
            return false;
        }
        mState = eClosed;
        return true;
    }
    bool Flush() override {
        if (mFaults.flush) {
            mError = 1;
            return false;
        }
        return true;
    }
    size_t Write(const void* data, fbxsdk::FbxUInt64 size) override {
        // mWrites advances only on an open stream with a write fault set; the public `writes`
        // counts the calls that succeeded.
        if (mState != eOpen || (mFaults.write && ++mWrites >= mFaults.write)) {
            mError = 1;
            return 0;
        }
        // Overwriting earlier bytes keeps the size. A write beyond the end fills the gap with
        // zeros: 4 bytes at position 10 of an empty vector give 14 bytes.
        if (mPos + size > bytes.size())
            bytes.resize(static_cast<size_t>(mPos + size));
        std::memcpy(bytes.data() + mPos, data, static_cast<size_t>(size));
        mPos += static_cast<size_t>(size);
        ++writes;
        return static_cast<size_t>(size);
    }
    size_t Read(void*, fbxsdk::FbxUInt64) const override { return 0; }
    char* ReadString(char*, int, bool) override { return nullptr; }
    int GetReaderID() const override { return -1; }
    int GetWriterID() const override { return -1; }
    void Seek(const fbxsdk::FbxInt64& offset, const fbxsdk::FbxFile::ESeekPos& origin) override {
        ++seeks;
        if (mFaults.seek && seeks >= mFaults.seek) {
            mError = 1;
            return;
        }
        const long long base = origin == fbxsdk::FbxFile::eBegin     ? 0
                               : origin == fbxsdk::FbxFile::eCurrent ? static_cast<long long>(mPos)
                                                                     : static_cast<long long>(bytes.size());
        const long long target = base + offset;
        // A target before the start leaves the position as it was; one past the end is accepted,
        // and the vector grows at the next Write.
        if (target < 0) {
            mError = 1;
            return;
        }
        mPos = static_cast<size_t>(target);
    }
    fbxsdk::FbxInt64 GetPosition() const override {
        if (mFaults.position) {
            mError = 1;
            return -1;
        }
        return static_cast<fbxsdk::FbxInt64>(mPos);
    }
    void SetPosition(fbxsdk::FbxInt64 position) override { mPos = static_cast<size_t>(position); }
    int GetError() const override { return mError; }
    void ClearError() override { mError = 0; }

    std::vector<unsigned char> bytes;
    int opens = 0, closes = 0, writes = 0, seeks = 0;
    void* openData = nullptr;

private:
    Faults mFaults;
    EState mState = eEmpty;
    size_t mPos = 0;
    int mWrites = 0;
    // Mutable because GetPosition is const and still has to record its failure.
    mutable int mError = 0;
};

} // namespace fbxtest
