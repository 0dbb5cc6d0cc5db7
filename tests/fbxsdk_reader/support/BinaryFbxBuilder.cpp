/*
 * Writes binary FBX into a growing byte buffer, with a stack of the records still open. Begin
 * reserves a record's header fields as zeros, the value methods append to the innermost record and
 * count themselves, and End patches in the real sizes. A record's values must come before its
 * first child, since opening a child fixes the parent's value count and length. Value methods and
 * End need an open record; Finish comes last.
 */
#include "BinaryFbxBuilder.h"

#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace readertest {

std::string Zlib(const void* data, size_t size) {
    // compressBound gives the worst-case size; compress2 then sets length to the bytes really
    // used, and the string is cut to that.
    uLongf length = compressBound(static_cast<uLong>(size));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, static_cast<const Bytef*>(data),
                  static_cast<uLong>(size), 6) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(length);
    return out;
}

BinaryFbxBuilder::BinaryFbxBuilder(std::uint32_t version, bool nullRecords)
    : mLarge(version >= 7500), mNullRecords(nullRecords), mVersion(version) {
    const char magic[] = "Kaydara FBX Binary  ";
    // The header comes to 27 bytes: 21 of text with its NUL, 2 of tail and 4 of version.
    Put(magic, sizeof magic); // with its NUL
    const char tail[2] = {0x1A, 0x00};
    Put(tail, 2);
    Put(&version, 4);
}

void BinaryFbxBuilder::Put(const void* p, size_t n) {
    const size_t old = mOut.size();
    mOut.resize(old + n);
    if (n)
        std::memcpy(mOut.data() + old, p, n);
}

void BinaryFbxBuilder::PutField(std::uint64_t v) {
    if (mLarge) {
        Put(&v, 8);
    } else {
        const std::uint32_t w = static_cast<std::uint32_t>(v);
        Put(&w, 4);
    }
}

void BinaryFbxBuilder::PatchField(size_t at, std::uint64_t v) {
    if (mLarge) {
        std::memcpy(mOut.data() + at, &v, 8);
    } else {
        const std::uint32_t w = static_cast<std::uint32_t>(v);
        std::memcpy(mOut.data() + at, &w, 4);
    }
}

void BinaryFbxBuilder::CloseValues(Open& o) {
    // Runs at the first child and again at End. Without the flag, the second call would count the
    // children's bytes as values.
    if (o.valuesClosed)
        return;
    const size_t field = mLarge ? 8 : 4;
    // The header holds the end offset, the value count and the value length in that order, so the
    // last two sit one and two fields in.
    PatchField(o.header + field, o.values);
    PatchField(o.header + 2 * field, mOut.size() - o.valuesStart);
    o.valuesClosed = true;
}

BinaryFbxBuilder& BinaryFbxBuilder::Begin(std::string_view name) {
    if (!mStack.empty()) {
        CloseValues(mStack.back());
        mStack.back().children = true;
    }
    Open o;
    o.header = mOut.size();
    PutField(0);
    PutField(0);
    PutField(0);
    // The name length is a single byte, so names can have at most 255 bytes.
    const std::uint8_t n = static_cast<std::uint8_t>(name.size());
    Put(&n, 1);
    Put(name.data(), name.size());
    o.valuesStart = mOut.size();
    mStack.push_back(o);
    return *this;
}

BinaryFbxBuilder& BinaryFbxBuilder::End() {
    Open o = mStack.back();
    mStack.pop_back();
    CloseValues(o);
    // A null record is an all-zero header: three fields and a name length, so 3 * 8 + 1 = 25 or 3
    // * 4 + 1 = 13 bytes. It goes in before the end offset is patched, because that offset must
    // cover it.
    if (o.children && mNullRecords)
        mOut.insert(mOut.end(), mLarge ? 25 : 13, '\0');
    PatchField(o.header, mOut.size());
    return *this;
}

BinaryFbxBuilder& BinaryFbxBuilder::Scalar(char code, const void* v, size_t size) {
    Put(&code, 1);
    Put(v, size);
    ++mStack.back().values;
    return *this;
}

BinaryFbxBuilder& BinaryFbxBuilder::Sized(char code, std::string_view v) {
    Put(&code, 1);
    const std::uint32_t n = static_cast<std::uint32_t>(v.size());
    Put(&n, 4);
    Put(v.data(), v.size());
    ++mStack.back().values;
    return *this;
}

BinaryFbxBuilder& BinaryFbxBuilder::Array(char code, const void* data, size_t count, size_t elementSize, bool zlib) {
    const std::string payload =
        zlib ? Zlib(data, count * elementSize) : std::string(static_cast<const char*>(data), count * elementSize);
    // The count is in elements but the length is in stored bytes: three uncompressed doubles give
    // 3 and 24.
    return ArrayRaw(code, static_cast<std::uint32_t>(count), zlib ? 1 : 0, static_cast<std::uint32_t>(payload.size()),
                    payload);
}

BinaryFbxBuilder& BinaryFbxBuilder::ArrayRaw(char code, std::uint32_t count, std::uint32_t encoding,
                                             std::uint32_t length, const std::string& data) {
    // The header fields are written unchecked against the data, which lets tests make them
    // disagree.
    Put(&code, 1);
    Put(&count, 4);
    Put(&encoding, 4);
    Put(&length, 4);
    Put(data.data(), data.size());
    ++mStack.back().values;
    return *this;
}

BinaryFbxBuilder& BinaryFbxBuilder::RawValue(const std::string& bytes) {
    Put(bytes.data(), bytes.size());
    ++mStack.back().values;
    return *this;
}

std::vector<char> BinaryFbxBuilder::Finish(bool footer) {
    while (!mStack.empty())
        End();
    // The top level is closed by a null record even when nullRecords is off; that switch affects
    // only nested lists.
    mOut.insert(mOut.end(), mLarge ? 25 : 13, '\0');
    mTopLevelEnd = mOut.size();
    if (footer) {
        mOut.insert(mOut.end(), 16, '\x5A');
        // Pads to a multiple of 16 with 1 to 16 zeros: size 100 gets 12, while 96, already
        // aligned, gets a full 16.
        mOut.insert(mOut.end(), 16 - mOut.size() % 16, '\0');
        mOut.insert(mOut.end(), 4, '\0');
        Put(&mVersion, 4);
        mOut.insert(mOut.end(), 120, '\0');
        const unsigned char magic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                         0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
        Put(magic, 16);
    }
    return mOut;
}

} // namespace readertest
