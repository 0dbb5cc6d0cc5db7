#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <new>
#include <type_traits>

namespace fbxsdk {

namespace detail {
// Takes the whole pages of [p, p + bytes) from the system in one step, for memory about to be
// written. Written page by page, each fresh page costs a fault, several times what it costs to take
// them all at once; pages the process holds already cost little.
void TakePages(void* p, size_t bytes) noexcept;
} // namespace detail

// A growable array of plain values for large mesh data. It grows by an eighth of its size, not
// by doubling, so a filled array wastes little room, and it grows with realloc, which moves
// large blocks without copying them.
//
// An array given a memory resource (its manager's array memory) takes the room for a size set
// at once (reserve, resize, assign, copy) from there while it is empty; growing past that room
// moves it to the heap, so that only the room finally used is ever taken from the resource.
template <class T> class FbxArray {
    static_assert(std::is_trivially_copyable_v<T>, "FbxArray holds plain values");

public:
    FbxArray() = default;
    explicit FbxArray(std::pmr::memory_resource* memory) : mMemory(memory) {}
    FbxArray(const FbxArray& o) { *this = o; }
    FbxArray& operator=(const FbxArray& o) {
        if (this != &o) {
            mSize = 0;
            if (o.mSize != mCapacity)
                Reallocate(o.mSize, true);
            if (o.mSize)
                std::memcpy(mData, o.mData, o.mSize * sizeof(T));
            mSize = o.mSize;
        }
        return *this;
    }
    FbxArray(FbxArray&& o) noexcept : mMemory(o.mMemory) { Swap(o); }
    FbxArray& operator=(FbxArray&& o) noexcept {
        if (this != &o) {
            Release();
            Swap(o);
        }
        return *this;
    }
    ~FbxArray() { Release(); }

    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T& back() { return mData[mSize - 1]; }
    const T& back() const { return mData[mSize - 1]; }

    void push_back(const T& value) {
        if (mSize == mCapacity) {
            const T copy = value; // `value` may live in the block that moves
            Reallocate(mCapacity + mCapacity / 8 + 16, false);
            mData[mSize++] = copy;
            return;
        }
        mData[mSize++] = value;
    }
    // Appends `n` values, which must not lie in this array.
    void append(const T* values, size_t n) {
        if (n == 0)
            return;
        if (mSize + n > mCapacity)
            Reallocate(std::max(mSize + n, mCapacity + mCapacity / 8 + 16), false);
        detail::TakePages(mData + mSize, n * sizeof(T));
        std::memcpy(mData + mSize, values, n * sizeof(T));
        mSize += n;
    }
    void pop_back() { --mSize; }
    void reserve(size_t n) {
        if (n > mCapacity)
            Reallocate(n, true);
    }
    void resize(size_t n, const T& value = T()) {
        if (n > mCapacity)
            Reallocate(n, true);
        if (n > mSize)
            detail::TakePages(mData + mSize, (n - mSize) * sizeof(T));
        for (size_t i = mSize; i < n; ++i)
            mData[i] = value;
        mSize = n;
    }
    void assign(size_t n, const T& value) {
        mSize = 0;
        resize(n, value);
        shrink_to_fit();
    }
    void clear() { mSize = 0; }
    void shrink_to_fit() {
        if (mCapacity > mSize)
            Reallocate(mSize, false);
    }

private:
    void Swap(FbxArray& o) noexcept {
        std::swap(mData, o.mData);
        std::swap(mSize, o.mSize);
        std::swap(mCapacity, o.mCapacity);
        std::swap(mDataMemory, o.mDataMemory);
    }

    void Release() noexcept {
        if (mDataMemory)
            mDataMemory->deallocate(mData, mCapacity * sizeof(T), alignof(T));
        else
            std::free(mData);
        mData = nullptr;
        mCapacity = 0;
        mDataMemory = nullptr;
    }

    // `exact`: the new room is sized for good, not a step of growth.
    void Reallocate(size_t capacity, bool exact) {
        if (capacity == 0) {
            Release();
            return;
        }
        if (exact && mMemory && mCapacity == 0) {
            Release();
            mData = static_cast<T*>(mMemory->allocate(capacity * sizeof(T), alignof(T)));
            mDataMemory = mMemory;
            mCapacity = capacity;
            return;
        }
        if (mDataMemory) {
            // Out of the resource onto the heap.
            T* p = static_cast<T*>(std::malloc(capacity * sizeof(T)));
            if (!p)
                throw std::bad_alloc();
            if (mSize)
                std::memcpy(p, mData, std::min(mSize, capacity) * sizeof(T));
            Release();
            mData = p;
            mCapacity = capacity;
            return;
        }
        void* p = std::realloc(mData, capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        mData = static_cast<T*>(p);
        mCapacity = capacity;
        // Room to grow into is written as the array grows, but for at most an eighth.
        if (!exact && capacity > mSize)
            detail::TakePages(mData + mSize, (capacity - mSize) * sizeof(T));
    }

    T* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    std::pmr::memory_resource* mMemory = nullptr;     // where sizes set at once are taken from
    std::pmr::memory_resource* mDataMemory = nullptr; // where mData is from; null: the heap
};

} // namespace fbxsdk
