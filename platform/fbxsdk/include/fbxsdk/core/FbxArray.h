#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace fbxsdk {

// A growable array of plain values for large mesh data. It grows by an eighth of its size, not
// by doubling, so a filled array wastes little room, and it grows with realloc, which moves
// large blocks without copying them.
template <class T> class FbxArray {
    static_assert(std::is_trivially_copyable_v<T>, "FbxArray holds plain values");

public:
    FbxArray() = default;
    FbxArray(const FbxArray& o) { *this = o; }
    FbxArray& operator=(const FbxArray& o) {
        if (this != &o) {
            Reallocate(o.mSize);
            if (o.mSize)
                std::memcpy(mData.get(), o.mData.get(), o.mSize * sizeof(T));
            mSize = o.mSize;
        }
        return *this;
    }
    FbxArray(FbxArray&&) noexcept = default;
    FbxArray& operator=(FbxArray&&) noexcept = default;

    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T* data() { return mData.get(); }
    const T* data() const { return mData.get(); }
    T& operator[](size_t i) { return mData.get()[i]; }
    const T& operator[](size_t i) const { return mData.get()[i]; }
    T& back() { return mData.get()[mSize - 1]; }
    const T& back() const { return mData.get()[mSize - 1]; }

    void push_back(const T& value) {
        if (mSize == mCapacity) {
            const T copy = value; // `value` may live in the block that moves
            Reallocate(mCapacity + mCapacity / 8 + 16);
            mData.get()[mSize++] = copy;
            return;
        }
        mData.get()[mSize++] = value;
    }
    void pop_back() { --mSize; }
    void reserve(size_t n) {
        if (n > mCapacity)
            Reallocate(n);
    }
    void resize(size_t n, const T& value = T()) {
        if (n > mCapacity)
            Reallocate(n);
        for (size_t i = mSize; i < n; ++i)
            mData.get()[i] = value;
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
            Reallocate(mSize);
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };

    void Reallocate(size_t capacity) {
        if (capacity == 0) {
            mData.reset();
            mCapacity = 0;
            return;
        }
        void* p = std::realloc(mData.get(), capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        mData.release();
        mData.reset(static_cast<T*>(p));
        mCapacity = capacity;
    }

    std::unique_ptr<T, Free> mData;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

} // namespace fbxsdk
