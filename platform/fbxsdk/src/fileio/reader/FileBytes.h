#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace fbxsdk::reader {

// The bytes of a file read into memory. Unlike a vector it does not clear what it is about to
// overwrite: a file of tens of megabytes is written once, by the read, and not twice.
class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(const std::vector<char>& bytes);
    FileBytes(FileBytes&&) noexcept = default;
    FileBytes& operator=(FileBytes&&) noexcept = default;

    const char* data() const { return mData.get(); }
    char* data() { return mData.get(); }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    const char& operator[](size_t i) const { return mData.get()[i]; }

    // Makes room for `capacity` bytes in all.
    void Reserve(size_t capacity);
    // Appends `n` bytes left for the caller to fill (growing the block when needed); answers them.
    char* Extend(size_t n);
    // Drops the bytes from `size` on.
    void Truncate(size_t size) {
        if (size < mSize)
            mSize = size;
    }

private:
    struct Free {
        void operator()(char* p) const;
    };

    std::unique_ptr<char, Free> mData;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

} // namespace fbxsdk::reader
