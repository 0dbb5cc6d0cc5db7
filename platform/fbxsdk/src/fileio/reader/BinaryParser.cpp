/*
 * Checks the header of a binary FBX file, then walks its nested records by file offset and adds
 * them to the element tree. Parse settles the width of the header fields; ParseList and
 * ParseRecord then call each other down the nesting, and ParseValues stores a record's values
 * before its children are read. Need precedes the reads of record data and may move mBase, so with
 * a windowed loader a pointer from At lasts only until the next Need. Fail keeps the reason in
 * mError, which Parse and ParseChildren pass on as a ReadError.
 */
#include "BinaryParser.h"

#include "NumberConversion.h"
#include "ReaderLimits.h"

#include <algorithm>
#include <cstring>

namespace fbxsdk::reader {

namespace {

const char kSignature[] = "Kaydara FBX Binary  "; // followed by a NUL, 0x1A and the byte order

// Copies the bytes out because a value in the file can start at any offset, where a cast pointer
// could be misaligned. The byte order is left as stored.
template <class T> T Load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// The array's size counts its terminating NUL, so 21 bytes are compared: 20 characters and the
// NUL.
bool HasBinarySignature(const char* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool ReadBinaryHeader(const char* data, size_t size, BinaryHeader& header, ReadError& error) {
    if (!HasBinarySignature(data, size))
        return error.Fail(FbxStatus::eInvalidFile, "not a binary FBX file (no \"Kaydara FBX Binary\" signature)");
    // A file of 21 to 26 bytes passes the signature test, but bytes 22 to 26 are read below.
    if (size < BinaryHeader::kSize)
        return error.Fail(FbxStatus::eInvalidFile, "binary FBX file truncated in its header");
    if (data[22] != 0)
        return error.Fail(FbxStatus::eInvalidFile, "big-endian binary FBX files are not supported");
    header.version = Load<std::uint32_t>(data + 23);
    if (header.version < kMinBinaryVersion || header.version > kMaxBinaryVersion)
        return error.Fail(FbxStatus::eInvalidFileVersion,
                          "binary FBX version " + std::to_string(header.version) + " is not supported (versions " +
                              std::to_string(kMinBinaryVersion) + " to " + std::to_string(kMaxBinaryVersion) + " are)");
    return true;
}

// Keeps only the first message, so a later failure on the way out cannot hide where the trouble
// began.
bool BinaryParser::Fail(std::uint64_t offset, const std::string& what) {
    if (mError.empty())
        mError = "binary FBX: " + what + " (offset " + std::to_string(offset) + ")";
    return false;
}

// Callers bound the range by the record or list first; this only makes it readable. Comparing size
// with mReadableEnd - pos avoids a sum that could wrap. With [100, 200) readable, 40 bytes at 150
// pass at once, while 60 bytes at 150, or a read at 90, go to the loader.
bool BinaryParser::Need(std::uint64_t pos, std::uint64_t size) {
    if (!mLoader || (pos >= mReadableBegin && pos <= mReadableEnd && size <= mReadableEnd - pos))
        return true;
    std::string why;
    if (!mLoader->Need(pos, size, why))
        return Fail(pos, why);
    // The loader may have moved its window, so the mapping from file offset to memory is taken
    // anew before At is used.
    if (mWindowed)
        mBase = mLoader->Window(mBaseOffset);
    mReadableBegin = pos;
    mReadableEnd = mLoader->ReadableEnd(pos);
    return true;
}

std::uint64_t BinaryParser::ReadField(std::uint64_t pos) const {
    return mLarge ? Load<std::uint64_t>(At(pos)) : Load<std::uint32_t>(At(pos));
}

const char* BinaryParser::Keep(std::uint64_t pos, std::uint64_t size) {
    return mWindowed ? mTree.StoreBytes(At(pos), static_cast<size_t>(size)) : At(pos);
}

bool BinaryParser::Parse(ReadError& error) {
    const FileBytes& bytes = mTree.Bytes();
    mBase = bytes.data();
    mBaseOffset = 0;
    mSize = mLoader ? mLoader->Size() : bytes.size();
    // This only tells which kind of loader it is. The first Need sets mBase from the window; it is
    // sure to reach the loader because the readable stretch starts out empty.
    if (mLoader) {
        std::uint64_t offset = 0;
        mWindowed = mLoader->Window(offset) != nullptr;
    }
    // The header comes from the tree's own bytes, not through the loader, so the tree must hold
    // the first 27 bytes beforehand.
    BinaryHeader header;
    if (!ReadBinaryHeader(bytes.data(), bytes.size(), header, error))
        return false;
    mTree.SetVersion(header.version);
    mLarge = header.version >= kLargeHeaderVersion;
    // Three fields (end offset, number of values, length of the values) and one byte for the
    // name's length: 3 * 8 + 1 = 25 or 3 * 4 + 1 = 13.
    mHeaderSize = mLarge ? 25 : 13;
    if (!ParseList(BinaryHeader::kSize, mSize, 0, 0, true))
        return error.Fail(FbxStatus::eInvalidFile, mError);
    return true;
}

bool BinaryParser::ParseList(std::uint64_t begin, std::uint64_t end, std::uint32_t parent, int depth, bool topLevel) {
    // Each level of nesting takes two calls on the stack, so the depth is capped before going
    // further down.
    if (depth > kMaxDepth)
        return Fail(begin, "records nested deeper than " + std::to_string(kMaxDepth) + " levels");
    std::uint64_t pos = begin;
    while (pos < end) {
        if (end - pos < mHeaderSize)
            return Fail(pos, topLevel ? "the file ends inside a record header (truncated file?)"
                                      : "a record header runs past the end of its parent record");
        if (!Need(pos, mHeaderSize))
            return false;
        if (ReadField(pos) == 0) {
            // The null record that ends a list; anything after it in the parent is not read.
            return true;
        }
        std::uint64_t next = 0;
        if (!ParseRecord(pos, end, parent, depth, next))
            return false;
        pos = next;
    }
    // A nested list may simply stop at its record's end, but the top level is bounded only by the
    // file's size, so its closing null record is required as the sign that the file is complete.
    if (topLevel)
        return Fail(pos, "the file ends without the record that closes the top level (truncated file?)");
    return true;
}

// Offsets are absolute in the file. A record at 27 with a 13-byte header, an 18-byte name and no
// value bytes has its name at 40 and its values and children at 58; its end offset must be at
// least 58 and at most `limit`.
bool BinaryParser::ParseRecord(std::uint64_t pos, std::uint64_t limit, std::uint32_t parent, int depth,
                               std::uint64_t& next) {
    const std::uint64_t endOffset = ReadField(pos);
    const std::uint64_t numValues = ReadField(pos + (mLarge ? 8 : 4));
    const std::uint64_t valueListLen = ReadField(pos + (mLarge ? 16 : 8));
    const std::uint8_t nameLen = static_cast<std::uint8_t>(*At(pos + mHeaderSize - 1));
    if (endOffset > limit)
        return Fail(pos, "record ends at " + std::to_string(endOffset) + ", past the end of its " +
                             (limit == mSize ? std::string("file") : std::string("parent record")) + " at " +
                             std::to_string(limit) + (limit == mSize ? " (truncated file?)" : ""));
    const std::uint64_t nameStart = pos + mHeaderSize;
    if (endOffset < nameStart + nameLen)
        return Fail(pos, "record ends at " + std::to_string(endOffset) + ", before the end of its own header");
    const std::uint64_t valuesStart = nameStart + nameLen;
    // The subtraction cannot wrap, since the check above puts endOffset at or after valuesStart.
    if (valueListLen > endOffset - valuesStart)
        return Fail(pos, "the values of the record run past its end");
    // A value takes at least its type byte, so a count above the number of bytes is impossible.
    if (numValues > valueListLen)
        return Fail(pos, "the record declares more values than its value bytes can hold");
    // This may move the window the header was read from, which is why the fields were copied into
    // locals first.
    if (!Need(nameStart, nameLen))
        return false;
    const std::uint32_t element = mTree.AddElement(parent, Keep(nameStart, nameLen), nameLen, pos);
    if (element == kNoElement)
        return Fail(pos, "more than " + std::to_string(kMaxElements) + " records");
    const std::uint64_t valuesEnd = valuesStart + valueListLen;
    // The values must go in before any child is added, because the tree keeps an element's values
    // as one unbroken run.
    if (!ParseValues(valuesStart, valuesEnd, numValues, element))
        return false;
    // Bytes left after the values are the nested list. One that holds just a null record still
    // marks the element as a block.
    if (valuesEnd < endOffset) {
        mTree.MarkBlock(element);
        if (mChildrenWhenAsked)
            mTree.MarkPending(element, true);
        else if (!ParseList(valuesEnd, endOffset, element, depth + 1, false))
            return false;
    }
    // The next record starts at the end offset, wherever the nested list stopped, so pending
    // children are skipped the same way.
    next = endOffset;
    return true;
}

bool BinaryParser::ParseChildren(std::uint32_t element, int depth, ReadError& error) {
    const Element& e = mTree.At(element);
    if (!e.pending)
        return true;
    // Cleared before parsing, so that the children are not added a second time by another call.
    mTree.MarkPending(element, false);
    // The record's header was checked when the record was parsed.
    const std::uint64_t pos = e.position;
    // The window may have moved on since ParseRecord read this header.
    if (!Need(pos, mHeaderSize))
        return error.Fail(FbxStatus::eInvalidFile, mError);
    const std::uint64_t endOffset = ReadField(pos);
    const std::uint64_t valuesEnd =
        pos + mHeaderSize + static_cast<std::uint8_t>(*At(pos + mHeaderSize - 1)) + ReadField(pos + (mLarge ? 16 : 8));
    if (!ParseList(valuesEnd, endOffset, element, depth, false))
        return error.Fail(FbxStatus::eInvalidFile, mError);
    return true;
}

// Reads exactly `count` values. Bytes left over before `end` are passed over, as the children
// start at `end` in any case.
bool BinaryParser::ParseValues(std::uint64_t pos, std::uint64_t end, std::uint64_t count, std::uint32_t element) {
    for (std::uint64_t k = 0; k < count; ++k) {
        if (pos >= end)
            return Fail(pos, "the record's values end before its declared " + std::to_string(count) + " values");
        // The type code and the fixed part of the value that follows it (at most 12 bytes).
        if (!Need(pos, std::min<std::uint64_t>(13, end - pos)))
            return false;
        const char type = *At(pos++);
        // The Need above was cut short at the record's end, so each case compares `left` with its
        // size before it reads.
        const std::uint64_t left = end - pos;
        Value v;
        v.type = type;
        switch (type) {
        case 'C':
        case 'B':
            if (left < 1)
                return Fail(pos, "truncated value");
            // Read as unsigned, unlike 'Z' below: the byte 0xFF gives 255 here and -1 there.
            v.u.i = static_cast<std::uint8_t>(*At(pos));
            pos += 1;
            break;
        case 'Z':
            if (left < 1)
                return Fail(pos, "truncated value");
            v.u.i = static_cast<std::int8_t>(*At(pos));
            pos += 1;
            break;
        case 'Y':
            if (left < 2)
                return Fail(pos, "truncated value");
            v.u.i = Load<std::int16_t>(At(pos));
            pos += 2;
            break;
        case 'I':
            if (left < 4)
                return Fail(pos, "truncated value");
            v.u.i = Load<std::int32_t>(At(pos));
            pos += 4;
            break;
        case 'F':
            if (left < 4)
                return Fail(pos, "truncated value");
            // Widened to double, so 'F' and 'D' are both read back from u.d.
            v.u.d = Load<float>(At(pos));
            pos += 4;
            break;
        case 'L':
            if (left < 8)
                return Fail(pos, "truncated value");
            v.u.i = Load<std::int64_t>(At(pos));
            pos += 8;
            break;
        case 'D':
            if (left < 8)
                return Fail(pos, "truncated value");
            v.u.d = Load<double>(At(pos));
            pos += 8;
            break;
        case 'S':
        case 'R': {
            if (left < 4)
                return Fail(pos, "truncated value");
            // Copied before the next Need, which may move the window. A length of 5 advances pos
            // by 9: the 4 length bytes and the text.
            const std::uint32_t length = Load<std::uint32_t>(At(pos));
            if (length > left - 4)
                return Fail(pos, "a string of " + std::to_string(length) + " bytes runs past the end of its record");
            if (!Need(pos + 4, length))
                return false;
            v.u.p = Keep(pos + 4, length);
            v.size = length;
            pos += 4 + std::uint64_t(length);
            break;
        }
        case 'f':
        case 'd':
        case 'l':
        case 'i':
        case 'b':
        case 'c': {
            if (left < 12)
                return Fail(pos, "truncated array header");
            const std::uint32_t length = Load<std::uint32_t>(At(pos));
            const std::uint32_t encoding = Load<std::uint32_t>(At(pos + 4));
            const std::uint32_t compressed = Load<std::uint32_t>(At(pos + 8));
            if (compressed > left - 12)
                return Fail(pos,
                            "an array of " + std::to_string(compressed) + " bytes runs past the end of its record");
            // Computed in 64 bits, as a 32-bit count times the element size could wrap.
            const std::uint64_t bytes = std::uint64_t(length) * StoredElementSize(type);
            if (encoding == 0) {
                if (bytes != compressed)
                    return Fail(pos, "an uncompressed array of " + std::to_string(length) + " elements holds " +
                                         std::to_string(compressed) + " bytes");
            } else if (encoding == 1) {
                // Inflating happens later, so the claimed count is held to a plausible ratio here;
                // ReadArray reserves memory by that count.
                if (bytes > kMaxArrayBytes || bytes > (std::uint64_t(compressed) + 1) * kMaxInflateRatio)
                    return Fail(pos, "a compressed array of " + std::to_string(compressed) + " bytes claims " +
                                         std::to_string(length) + " elements, more than it can hold");
            } else {
                return Fail(pos, "unknown array encoding " + std::to_string(encoding));
            }
            // Asked before Need, so that data left in the file is not loaded. For such a value u.i
            // holds the file offset of the data, which ReadExternal starts from, and u.p is not
            // set.
            if (mLoader && mLoader->Leave(pos + 12, compressed)) {
                v.external = true;
                v.u.i = static_cast<std::int64_t>(pos + 12);
            } else {
                if (!Need(pos + 12, compressed))
                    return false;
                v.u.p = Keep(pos + 12, compressed);
            }
            v.encoding = static_cast<std::uint8_t>(encoding);
            v.count = length;
            v.size = compressed;
            pos += 12 + std::uint64_t(compressed);
            break;
        }
        default:
            // pos is already past the type code, so the message steps back to it.
            return Fail(pos - 1, "unknown value type code " + std::to_string(static_cast<unsigned char>(type)));
        }
        if (!mTree.AddValue(element, v))
            return Fail(pos, "more than " + std::to_string(kMaxValues) + " values");
    }
    return true;
}

} // namespace fbxsdk::reader
