/*
 * Keeps a growable block on the C heap, where Extend hands out unfilled room and calls Reserve
 * when space runs short.
 */
#include "FileBytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace fbxsdk::reader {

void FileBytes::Free::operator()(char* p) const {
    std::free(p);
}

FileBytes::FileBytes(const std::vector<char>& bytes) {
    if (!bytes.empty())
        std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
}

void FileBytes::Reserve(size_t capacity) {
    if (capacity <= mCapacity)
        return;
    // realloc moves large blocks by remapping them, without copying.
    void* p = std::realloc(mData.get(), capacity);
    if (!p)
        throw std::bad_alloc();
    // realloc has already dealt with the old block, so it must not be freed again.
    mData.release();
    mData.reset(static_cast<char*>(p));
    mCapacity = capacity;
}

char* FileBytes::Extend(size_t n) {
    // Grows by half at least: a full block of 100 asked for 10 more reserves 150.
    if (n > mCapacity - mSize)
        Reserve(mSize + std::max(n, mSize / 2));
    char* at = mData.get() + mSize;
    mSize += n;
    return at;
}

} // namespace fbxsdk::reader
