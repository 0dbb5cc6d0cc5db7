#include "ArrayDecoder.h"

namespace fbxsdk::reader {

namespace {

// Compressed bytes read from the file's source at a time.
constexpr size_t kReadPiece = size_t(1) << 20;

} // namespace

// mExternal keeps a reference to mRead, which is declared before it and therefore outlives it.
ArrayDecoder::ArrayDecoder(const ElementTree& tree) : mTree(tree), mExternal(tree, mRead) {}
ArrayDecoder::~ArrayDecoder() = default;

bool ArrayDecoder::ExternalInput::Next(const void*& data, size_t& size, std::string& error) {
    size = static_cast<size_t>(std::min<std::uint64_t>(kReadPiece, mValue->size - mOffset));
    if (size == 0)
        return true;
    char* into = static_cast<char*>(mBuffer.Get(size));
    if (!mTree.ReadExternal(*mValue, mOffset, into, size, error))
        return false;
    mOffset += size;
    data = into;
    return true;
}

// Buffers grow to the largest piece asked for and are not cleared: every byte handed out is
// written before it is read.
void* ArrayDecoder::Buffer::Get(size_t size) {
    if (size > bytes) {
        data.reset();
        data.reset(new std::uint64_t[(size + 7) / 8]);
        bytes = size;
    }
    return data.get();
}

void* ArrayDecoder::Converted(size_t bytes) {
    return mConverted.Get(bytes);
}

bool ArrayDecoder::Open(const Value& value, size_t piece, std::string& error) {
    mValue = &value;
    mPiece = piece;
    mNext = 0;
    if (value.encoding != 1)
        return true;
    const size_t inflated = size_t(value.count) * StoredElementSize(value.type);
    if (value.external)
        mExternal.Begin(value);
    if (!(value.external ? mInflater.Start(mExternal, inflated, error)
                         : mInflater.Start(value.u.p, static_cast<size_t>(value.size), inflated, error)))
        return false;
    // An empty array's stream must end at once; others are checked after their last piece.
    return value.count > 0 || mInflater.Finish(error);
}

const char* ArrayDecoder::Next(size_t& count, std::string& error) {
    const Value& value = *mValue;
    if (mNext >= value.count)
        return nullptr;
    const size_t elementSize = StoredElementSize(value.type);
    const size_t n = std::min(mPiece, size_t(value.count) - mNext);
    const char* piece = nullptr;
    // Pieces are sized to the array: a small array takes a small buffer.
    const size_t room = std::min(mPiece, size_t(value.count)) * elementSize;
    if (value.encoding == 1) {
        void* into = mInflated.Get(room);
        // The last piece is handed out only once the stream has ended there with a sound checksum.
        if (!mInflater.Next(into, n * elementSize, error) || (mNext + n == value.count && !mInflater.Finish(error)))
            return nullptr;
        piece = static_cast<const char*>(into);
    } else if (value.external) {
        char* into = static_cast<char*>(mInflated.Get(room));
        if (!mTree.ReadExternal(value, mNext * elementSize, into, n * elementSize, error))
            return nullptr;
        piece = into;
    } else {
        piece = value.u.p + mNext * elementSize;
    }
    mNext += n;
    count = n;
    return piece;
}

} // namespace fbxsdk::reader
