#pragma once

#include "FBXEncoder.h"

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"
#include "mdrx/MDRUtils.h"

#include <fbxsdk.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// An FBX SDK stream that writes one output block through the host's simple output
// callbacks. Small writes are gathered into blocks of 1024 bytes; the statistics records
// go to the host when the stream is closed.
class FBXEncoder::MdrFbxStream : public fbxsdk::FbxStream {
public:
    // A statistics record, owned by whoever holds it.
    using Record = std::unique_ptr<mdr::AttributeMap const, mdrx::MDRUtils::ObjectDestroyer>;

    MdrFbxStream(mdr::SimpleOutputCallbacks* callbacks, std::vector<size_t> const* fileShapeIndices,
                 mdr::SimpleOutputCallbacks::OpenMode openMode, size_t bufferCapacity = 1024);
    ~MdrFbxStream() override;

    EState GetState() override;
    bool Open(void* streamData) override;
    bool Close() override;
    bool Flush() override;
    size_t Write(void const* data, fbxsdk::FbxUInt64 size) override;
    size_t Read(void* buffer, fbxsdk::FbxUInt64 size) const override;
    char* ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace = false) override;
    int GetReaderID() const override;
    int GetWriterID() const override;
    void Seek(fbxsdk::FbxInt64 const& offset, fbxsdk::FbxFile::ESeekPos const& origin) override;
    fbxsdk::FbxInt64 GetPosition() const override;
    void SetPosition(fbxsdk::FbxInt64 position) override;
    int GetError() const override;
    void ClearError() override;

    bool isSkipped() const { return skipped; }

    // Takes a record of the block for the host, which gets it when the stream closes; the
    // `shapeIndexCount` start shape indices at `shapeIndices` must outlive the stream.
    void addStats(size_t const* shapeIndices, size_t shapeIndexCount, int recordType, Record record);

private:
    struct LoggedStats {
        size_t const* shapeIndices;
        size_t shapeIndexCount;
        int recordType;
        Record record;
    };

    // Hands the buffered bytes to the host; the buffer is empty afterwards whatever the result.
    bool writeBuffer();
    // The host refuses to overwrite the block: logged, and the file counts as done.
    void skip();

    mdr::SimpleOutputCallbacks* callbacks;
    uint64_t handle = 0;
    std::unique_ptr<char[]> buffer;
    size_t bufferCapacity;
    size_t bufferedBytes = 0;
    std::vector<size_t> const* fileShapeIndices;
    int32_t openMode;
    int32_t state = eEmpty;
    // The stream reads nothing, but Read is const in the interface and still flags its misuse.
    mutable bool error = false;
    bool skipped = false;
    std::string name; // of the block, for the log lines
    std::vector<LoggedStats> pendingStats;
};
