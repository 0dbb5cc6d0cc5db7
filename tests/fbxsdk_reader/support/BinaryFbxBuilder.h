#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace readertest {

// Composes binary FBX files record by record, for tests that need exact (and broken) layouts.
// Records opened with Begin are closed with End; the end offsets and value lengths are filled
// in then. With nullRecords off, child lists are not closed by null records (as Assimp 5.2 does).
class BinaryFbxBuilder {
public:
    explicit BinaryFbxBuilder(std::uint32_t version = 7400, bool nullRecords = true);

    BinaryFbxBuilder& Begin(std::string_view name);
    BinaryFbxBuilder& End();

    BinaryFbxBuilder& I(std::int32_t v) { return Scalar('I', &v, 4); }
    BinaryFbxBuilder& L(std::int64_t v) { return Scalar('L', &v, 8); }
    BinaryFbxBuilder& D(double v) { return Scalar('D', &v, 8); }
    BinaryFbxBuilder& F(float v) { return Scalar('F', &v, 4); }
    BinaryFbxBuilder& Y(std::int16_t v) { return Scalar('Y', &v, 2); }
    BinaryFbxBuilder& C(char v) { return Scalar('C', &v, 1); }
    BinaryFbxBuilder& S(std::string_view v) { return Sized('S', v); }
    BinaryFbxBuilder& R(std::string_view v) { return Sized('R', v); }
    BinaryFbxBuilder& ArrayD(const std::vector<double>& v, bool zlib = false) {
        return Array('d', v.data(), v.size(), 8, zlib);
    }
    BinaryFbxBuilder& ArrayF(const std::vector<float>& v, bool zlib = false) {
        return Array('f', v.data(), v.size(), 4, zlib);
    }
    BinaryFbxBuilder& ArrayI(const std::vector<std::int32_t>& v, bool zlib = false) {
        return Array('i', v.data(), v.size(), 4, zlib);
    }
    BinaryFbxBuilder& ArrayL(const std::vector<std::int64_t>& v, bool zlib = false) {
        return Array('l', v.data(), v.size(), 8, zlib);
    }
    BinaryFbxBuilder& ArrayB(const std::vector<std::uint8_t>& v, bool zlib = false) {
        return Array('b', v.data(), v.size(), 1, zlib);
    }
    // An array whose header fields are given as they are (for lying headers); `data` follows.
    BinaryFbxBuilder& ArrayRaw(char code, std::uint32_t count, std::uint32_t encoding, std::uint32_t length,
                               const std::string& data);
    // Any bytes, counted as one value.
    BinaryFbxBuilder& RawValue(const std::string& bytes);

    // Closes the top level and appends the footer; the builder is done afterwards.
    std::vector<char> Finish(bool footer = true);
    // Offset just after the top-level null record of the finished file.
    size_t TopLevelEnd() const { return mTopLevelEnd; }
    size_t Position() const { return mOut.size(); }
    bool Large() const { return mLarge; }

private:
    struct Open {
        size_t header;
        size_t valuesStart;
        std::uint64_t values = 0;
        bool valuesClosed = false;
        bool children = false;
    };
    BinaryFbxBuilder& Scalar(char code, const void* v, size_t size);
    BinaryFbxBuilder& Sized(char code, std::string_view v);
    BinaryFbxBuilder& Array(char code, const void* data, size_t count, size_t elementSize, bool zlib);
    void CloseValues(Open& o);
    void PutField(std::uint64_t v);
    void PatchField(size_t at, std::uint64_t v);
    void Put(const void* p, size_t n);

    std::vector<char> mOut;
    std::vector<Open> mStack;
    bool mLarge;
    bool mNullRecords;
    std::uint32_t mVersion;
    size_t mTopLevelEnd = 0;
};

// Compresses bytes into one zlib stream.
std::string Zlib(const void* data, size_t size);

} // namespace readertest
