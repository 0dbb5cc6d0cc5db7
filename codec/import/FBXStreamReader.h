#pragma once

#include <fbxsdk/core/FbxStream.h>

#include <ios>
#include <istream>

// Lets the FBX SDK read from a standard input stream. It never writes; the stream stays the
// creator's and must outlive the reader.
class FBXStreamReader : public fbxsdk::FbxStream {
public:
    FBXStreamReader(std::streampos size, std::istream* stream, int state, int readerId)
        : size(size), stream(stream), state(state), readerId(readerId) {}
    ~FBXStreamReader() override = default;

    EState GetState() override;
    bool Open(void* streamData) override;
    bool Close() override;
    bool Flush() override;
    size_t Write(void const* data, fbxsdk::FbxUInt64 size) override;
    size_t Read(void* buffer, fbxsdk::FbxUInt64 size) const override;
    int GetReaderID() const override;
    int GetWriterID() const override;
    void Seek(fbxsdk::FbxInt64 const& offset, fbxsdk::FbxFile::ESeekPos const& seekPos) override;
    fbxsdk::FbxInt64 GetPosition() const override;
    void SetPosition(fbxsdk::FbxInt64 position) override;
    int GetError() const override;
    void ClearError() override;

    // Measured by the creator: the position at the stream's end.
    std::streampos size;
    std::istream* stream;
    // 0 closed, 1 open.
    int state;
    int readerId;
};
