/*
 * Streams binary FBX records whose headers are completed afterwards: Begin writes a zeroed header
 * and the name, values and child nodes follow, and End patches in the end offset, the value count
 * and the size of the values. Open nodes sit on a stack, so calls must nest, and values go to the
 * innermost node before its first child or Block. Arrays and streamed raw data pass through one
 * shared stage buffer in pieces. Errors collect in the StreamOutput, where callers ask for them
 * through Ok and Error.
 */
#include "BinaryNodeWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fbxsdk::writer {

namespace {

// memcpy allows unaligned targets, such as the count at byte 1 of the array header.
template <class T> void PutLE(unsigned char* p, T v) {
    // The library targets little-endian machines, as the file format does.
    std::memcpy(p, &v, sizeof v);
}

// 1 MiB, which holds 131072 doubles, 262144 ints or 1048576 bools per piece.
constexpr size_t kStageBytes = 1 << 20;

} // namespace

// Has to agree with the fill callbacks, which write elements of this size into the stage buffer.
size_t ElementSize(ArrayKind kind) {
    switch (kind) {
    case ArrayKind::Double:
    case ArrayKind::Long:
        return 8;
    case ArrayKind::Float:
    case ArrayKind::Int:
        return 4;
    case ArrayKind::Bool:
        return 1;
    }
    return 1;
}

BinaryNodeWriter::BinaryNodeWriter(StreamOutput& out, size_t compressThresholdBytes, int compressionLevel)
    : mOut(out), mDeflater(compressionLevel), mStage(kStageBytes), mCompressThreshold(compressThresholdBytes) {}

void BinaryNodeWriter::Begin(std::string_view name) {
    // The parent's values end where its first child begins, so the position is noted before a byte
    // of the child goes out.
    if (!mStack.empty() && !mStack.back().valuesClosed)
        CloseValues(mStack.back());
    const std::uint64_t header = mOut.Position();
    unsigned char h[kNullRecordSize] = {};
    // The length is a single byte at offset 24, behind three 8-byte fields, so a longer name is
    // cut to 255 bytes.
    const size_t nameLength = std::min<size_t>(name.size(), 255);
    h[24] = static_cast<unsigned char>(nameLength);
    mOut.Write(h, sizeof h);
    mOut.Write(name.data(), nameLength);
    mStack.push_back(Open{header, mOut.Position()});
}

// Fixes the end of the value bytes. A value written after this would fall outside the size that
// End stores.
void BinaryNodeWriter::CloseValues(Open& node) {
    node.valuesClosed = true;
    node.valuesEnd = mOut.Position();
}

void BinaryNodeWriter::Value(char code, const void* data, size_t size) {
    mOut.Write(&code, 1);
    mOut.Write(data, size);
    ++mStack.back().valueCount;
}

void BinaryNodeWriter::Int(std::int32_t value) {
    Value('I', &value, sizeof value);
}
void BinaryNodeWriter::Long(std::int64_t value) {
    Value('L', &value, sizeof value);
}
void BinaryNodeWriter::Double(double value) {
    Value('D', &value, sizeof value);
}
void BinaryNodeWriter::Char(char value) {
    Value('C', &value, 1);
}

void BinaryNodeWriter::String(std::string_view value) {
    // Refused before a byte goes out, because the length field in front of the text has 32 bits.
    if (value.size() > std::numeric_limits<std::uint32_t>::max()) {
        mOut.Fail("A string is too long for the file");
        return;
    }
    const char code = 'S';
    const std::uint32_t length = static_cast<std::uint32_t>(value.size());
    mOut.Write(&code, 1);
    mOut.Write(&length, 4);
    mOut.Write(value.data(), value.size());
    ++mStack.back().valueCount;
}

void BinaryNodeWriter::ObjectName(std::string_view name, std::string_view className) {
    std::string packed;
    packed.reserve(name.size() + 2 + className.size());
    // The length 2 must be given, as the separator starts with a zero byte. "Cube" and "Model"
    // pack into 4 + 2 + 5 = 11 bytes.
    packed.append(name).append("\x00\x01", 2).append(className);
    String(packed);
}

void BinaryNodeWriter::Raw(const void* data, size_t size) {
    const char code = 'R';
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    mOut.Write(&code, 1);
    mOut.Write(&length, 4);
    mOut.Write(data, size);
    ++mStack.back().valueCount;
}

// The length goes out before the data, so fill has to deliver size bytes in total. A short read is
// accepted and the rest asked for again; a return of 0 counts as a failure.
void BinaryNodeWriter::RawStream(std::uint64_t size, const RawFill& fill) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        mOut.Fail("An embedded file is too large for the file");
        return;
    }
    const char code = 'R';
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    mOut.Write(&code, 1);
    mOut.Write(&length, 4);
    std::uint64_t left = size;
    while (left > 0 && mOut.Ok()) {
        const size_t n = fill(mStage.data(), static_cast<size_t>(std::min<std::uint64_t>(left, mStage.size())));
        if (n == 0) {
            mOut.Fail("Reading a file to embed failed");
            return;
        }
        mOut.Write(mStage.data(), n);
        left -= n;
    }
    ++mStack.back().valueCount;
}

// Calls fill with ascending ranges that do not overlap, which callbacks with running state rely
// on. 300000 doubles come in pieces of 131072, 131072 and 37856.
void BinaryNodeWriter::Array(ArrayKind kind, size_t count, const ArrayFill& fill) {
    const size_t elementSize = ElementSize(kind);
    const std::uint64_t rawBytes = static_cast<std::uint64_t>(count) * elementSize;
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        mOut.Fail("An array is too long for the file");
        return;
    }
    // An array exactly at the threshold stays raw.
    const bool compress = rawBytes > mCompressThreshold;
    unsigned char h[13];
    h[0] = static_cast<unsigned char>(kind);
    PutLE<std::uint32_t>(h + 1, static_cast<std::uint32_t>(count));
    PutLE<std::uint32_t>(h + 5, compress ? 1 : 0);
    // The compressed length is not known yet, so 0 holds its place until the patch at offset 9.
    PutLE<std::uint32_t>(h + 9, static_cast<std::uint32_t>(compress ? 0 : rawBytes));
    const std::uint64_t at = mOut.Position();
    mOut.Write(h, sizeof h);
    ++mStack.back().valueCount;

    const size_t perPiece = mStage.size() / elementSize;
    if (compress)
        mDeflater.Begin();
    for (size_t first = 0; first < count && mOut.Ok(); first += perPiece) {
        const size_t n = std::min(perPiece, count - first);
        fill(first, n, mStage.data());
        if (compress)
            mDeflater.Feed(mStage.data(), n * elementSize, mOut);
        else
            mOut.Write(mStage.data(), n * elementSize);
    }
    if (!compress)
        return;
    const std::uint64_t compressed = mDeflater.End(mOut);
    if (compressed > std::numeric_limits<std::uint32_t>::max()) {
        mOut.Fail("A compressed array is too long for the file");
        return;
    }
    unsigned char length[4];
    PutLE<std::uint32_t>(length, static_cast<std::uint32_t>(compressed));
    mOut.Patch(at + 9, length, sizeof length);
}

void BinaryNodeWriter::Block() {
    Open& node = mStack.back();
    if (!node.valuesClosed)
        CloseValues(node);
    node.block = true;
}

void BinaryNodeWriter::End() {
    // Copied, because pop_back destroys the stack entry.
    Open node = mStack.back();
    mStack.pop_back();
    if (!node.valuesClosed)
        CloseValues(node);
    // Nodes with children, and blocks even when empty, end with a null record.
    if (node.block || mOut.Position() > node.valuesEnd)
        mOut.WriteZeros(kNullRecordSize);
    // The position is taken after the null record, so the end offset covers it and a reader can
    // jump from here to the next sibling.
    unsigned char h[24];
    PutLE<std::uint64_t>(h, mOut.Position());
    PutLE<std::uint64_t>(h + 8, node.valueCount);
    PutLE<std::uint64_t>(h + 16, node.valuesEnd - node.valuesStart);
    mOut.Patch(node.header, h, sizeof h);
}

void BinaryNodeWriter::EndDocument() {
    mOut.WriteZeros(kNullRecordSize);
}

} // namespace fbxsdk::writer
