/*
 * Lets the FBX SDK read or write an ordinary file through C stdio. The methods share one FILE
 * handle: Open sets it, and Close or the destructor gives it back. Write, Read, Seek and
 * GetPosition pass that handle on without a check, so they need a successful Open first.
 */
#pragma once

#include <fbxsdk.h>

#include <cstdio>

namespace bench {

// An FbxStream on a file: Open takes the path as its stream data and opens it with the mode given
// at construction ("rb" or "wb"). A seek that fails counts as an error until ClearError.
class FbxFileStream : public fbxsdk::FbxStream {
public:
    explicit FbxFileStream(const char* mode) : mMode(mode) {}
    ~FbxFileStream() override {
        if (mFile)
            std::fclose(mFile);
    }
    EState GetState() override { return mFile ? eOpen : eClosed; }
    bool Open(void* data) override {
        mFile = std::fopen(static_cast<const char*>(data), mMode);
        return mFile != nullptr;
    }
    bool Close() override {
        // Closing a stream that is not open reports false. The handle is dropped even when fclose
        // fails, because the FILE is gone either way and the destructor must not close it again.
        const bool ok = mFile && std::fclose(mFile) == 0;
        mFile = nullptr;
        return ok;
    }
    bool Flush() override { return mFile && std::fflush(mFile) == 0; }
    size_t Write(const void* d, fbxsdk::FbxUInt64 n) override {
        return std::fwrite(d, 1, static_cast<size_t>(n), mFile);
    }
    size_t Read(void* d, fbxsdk::FbxUInt64 n) const override { return std::fread(d, 1, static_cast<size_t>(n), mFile); }
    char* ReadString(char*, int, bool) override { return nullptr; }
    int GetReaderID() const override { return -1; }
    int GetWriterID() const override { return -1; }
    void Seek(const fbxsdk::FbxInt64& offset, const fbxsdk::FbxFile::ESeekPos& pos) override {
        if (std::fseek(mFile, static_cast<long>(offset),
                       pos == fbxsdk::FbxFile::eBegin     ? SEEK_SET
                       : pos == fbxsdk::FbxFile::eCurrent ? SEEK_CUR
                                                          : SEEK_END) != 0)
            mError = 1;
    }
    fbxsdk::FbxInt64 GetPosition() const override { return std::ftell(mFile); }
    void SetPosition(fbxsdk::FbxInt64 p) override {
        if (std::fseek(mFile, static_cast<long>(p), SEEK_SET) != 0)
            mError = 1;
    }
    // A failed fseek need not set the FILE's own error flag, so mError records it separately.
    int GetError() const override { return mError || (mFile && std::ferror(mFile)); }
    void ClearError() override {
        mError = 0;
        if (mFile)
            std::clearerr(mFile);
    }

private:
    // Only the pointer is kept, so the mode string must outlive the stream, as a literal does.
    const char* mMode;
    std::FILE* mFile = nullptr;
    int mError = 0;
};

} // namespace bench
