#pragma once

#include <fbxsdk/core/FbxFile.h>
#include <fbxsdk/core/FbxTypes.h>

#include <cstddef>

namespace fbxsdk {

// A byte stream supplied by the application; exporters and importers do all their I/O through it.
// The order of the virtual operations is part of the interface.
class FbxStream {
public:
    enum EState { eClosed = 0, eOpen = 1, eEmpty = 2 };

    FbxStream() = default;
    FbxStream(const FbxStream&) = delete;
    FbxStream& operator=(const FbxStream&) = delete;

    virtual EState GetState() = 0;
    virtual bool Open(void* streamData) = 0;
    virtual bool Close() = 0;
    virtual bool Flush() = 0;
    virtual size_t Write(const void* data, FbxUInt64 size) = 0;
    virtual size_t Read(void* buffer, FbxUInt64 size) const = 0;
    // Reads a line (up to and with its '\n'), or a word with stopAtFirstWhiteSpace, of at most
    // maxSize - 1 bytes into `buffer` and ends it with a NUL; null when nothing could be read. The
    // default reads through Read; streams may do better.
    virtual char* ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace = false);
    virtual int GetReaderID() const = 0;
    virtual int GetWriterID() const = 0;
    virtual void Seek(const FbxInt64& offset, const FbxFile::ESeekPos& seekPos) = 0;
    virtual FbxInt64 GetPosition() const = 0;
    virtual void SetPosition(FbxInt64 position) = 0;
    virtual int GetError() const = 0;
    virtual void ClearError() = 0;
    virtual ~FbxStream() = default;
};

} // namespace fbxsdk
