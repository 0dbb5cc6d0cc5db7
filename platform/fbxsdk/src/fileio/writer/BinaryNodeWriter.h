#pragma once

#include "Deflater.h"
#include "NodeWriter.h"
#include "StreamOutput.h"

#include <vector>

namespace fbxsdk::writer {

// Binary FBX node records with 64-bit headers (file versions 7500 and later). Arrays above a
// size threshold are written as zlib streams; the array is produced and compressed piece by
// piece, so no array is ever held whole.
class BinaryNodeWriter : public NodeWriter {
public:
    BinaryNodeWriter(StreamOutput& out, size_t compressThresholdBytes, int compressionLevel);

    void Begin(std::string_view name) override;
    void Int(std::int32_t value) override;
    void Long(std::int64_t value) override;
    void Double(double value) override;
    void Char(char value) override;
    void String(std::string_view value) override;
    void ObjectName(std::string_view name, std::string_view className) override;
    void Raw(const void* data, size_t size) override;
    void RawStream(std::uint64_t size, const RawFill& fill) override;
    void Array(ArrayKind kind, size_t count, const ArrayFill& fill) override;
    void Block() override;
    void End() override;
    // The record that ends the top-level node list.
    void EndDocument();

    bool Ok() const override { return mOut.Ok(); }
    const char* Error() const override { return mOut.Error().c_str(); }

    static constexpr size_t kNullRecordSize = 25;

private:
    struct Open {
        std::uint64_t header;
        std::uint64_t valuesStart;
        std::uint64_t valuesEnd = 0;
        std::uint64_t valueCount = 0;
        bool valuesClosed = false;
        bool block = false;
    };
    void CloseValues(Open& node);
    void Value(char code, const void* data, size_t size);

    StreamOutput& mOut;
    std::vector<Open> mStack;
    Deflater mDeflater;
    std::vector<unsigned char> mStage;
    size_t mCompressThreshold;
};

} // namespace fbxsdk::writer
