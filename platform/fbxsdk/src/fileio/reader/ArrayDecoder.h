#pragma once

#include "ElementTree.h"
#include "Inflater.h"
#include "NumberConversion.h"
#include "TextArray.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbxsdk::reader {

// Decodes the array values of a tree piece by piece: a piece is a few hundred kilobytes, so
// inflated elements are converted and stored while they are still in the cache, and nothing the
// size of a whole array is held on the way. Elements stored as the caller wants them are handed
// over where they lie (in the inflated piece, or in the file for raw arrays). Arrays whose data
// stayed in the file's source are read from it in pieces as they are decoded. The inflater and
// buffers are kept from one array to the next.
class ArrayDecoder {
public:
    explicit ArrayDecoder(const ElementTree& tree);
    ~ArrayDecoder();
    ArrayDecoder(const ArrayDecoder&) = delete;
    ArrayDecoder& operator=(const ArrayDecoder&) = delete;

    // Calls sink(const T* values, size_t n) for consecutive pieces of the array's elements
    // converted to T (double, float, int32_t, int64_t or uint8_t); each piece holds whole tuples of
    // `tuple` elements but perhaps the last. False, with the reason in `error`, when the data is
    // malformed: a zlib stream that does not inflate to exactly the declared size or fails its
    // checksum, a text array whose number of values differs from its declared count, or a value
    // that is not an array. A failure can come after some pieces were delivered.
    template <class T, class Sink> bool Decode(const Value& value, size_t tuple, Sink&& sink, std::string& error);

private:
    // Begins reading the stored elements of a binary array in pieces of `piece` elements.
    bool Open(const Value& value, size_t piece, std::string& error);
    // The next piece, stored as the file stores it, and its number of elements; null after the
    // last piece or on failure (then `error` says why).
    const char* Next(size_t& count, std::string& error);
    // A buffer of at least `bytes` bytes, aligned for any element type.
    void* Converted(size_t bytes);

    struct Buffer {
        std::unique_ptr<std::uint64_t[]> data;
        size_t bytes = 0;
        void* Get(size_t size);
    };

    // The stored data of an external array, read from the file's source in pieces.
    class ExternalInput : public Inflater::Input {
    public:
        ExternalInput(const ElementTree& tree, Buffer& buffer) : mTree(tree), mBuffer(buffer) {}
        void Begin(const Value& value) {
            mValue = &value;
            mOffset = 0;
        }
        bool Next(const void*& data, size_t& size, std::string& error) override;

    private:
        const ElementTree& mTree;
        Buffer& mBuffer;
        const Value* mValue = nullptr;
        std::uint64_t mOffset = 0;
    };

    const ElementTree& mTree;
    Inflater mInflater;
    Buffer mInflated;
    Buffer mConverted;
    Buffer mRead;
    ExternalInput mExternal;
    const Value* mValue = nullptr;
    size_t mPiece = 0;
    size_t mNext = 0; // elements handed out so far
};

template <class T, class Sink>
bool ArrayDecoder::Decode(const Value& value, size_t tuple, Sink&& sink, std::string& error) {
    tuple = std::max<size_t>(tuple, 1);
    if (value.type == 'a') {
        std::vector<T> all;
        if (!ParseTextArray(value, all, error))
            return false;
        const size_t piece = std::max(tuple, (size_t(65536) / tuple) * tuple);
        for (size_t first = 0; first < all.size(); first += piece)
            sink(all.data() + first, std::min(piece, all.size() - first));
        return true;
    }
    if (!value.IsArray()) {
        error = "the value is not an array";
        return false;
    }
    // About 256 KB of stored elements per piece, whole tuples.
    const size_t elementSize = StoredElementSize(value.type);
    const size_t piece = std::max(tuple, ((size_t(256) << 10) / elementSize / tuple) * tuple);
    if (!Open(value, piece, error))
        return false;
    const bool same = SameLayout<T>(value.type);
    size_t n = 0;
    while (const char* stored = Next(n, error)) {
        if (same && reinterpret_cast<std::uintptr_t>(stored) % alignof(T) == 0) {
            sink(reinterpret_cast<const T*>(stored), n);
        } else {
            T* converted = static_cast<T*>(Converted(n * sizeof(T)));
            ConvertStored(value.type, stored, n, converted);
            sink(static_cast<const T*>(converted), n);
        }
    }
    return mNext == value.count;
}

} // namespace fbxsdk::reader
