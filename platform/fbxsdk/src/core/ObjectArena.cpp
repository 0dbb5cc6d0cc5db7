/*
 * Serves small requests by advancing mNext through the current block; large ones go straight to
 * Block and leave that position untouched.
 */
#include "ObjectArena.h"

#include <cstdint>
#include <new>

namespace fbxsdk::detail {

void* ObjectArena::Block(size_t bytes) {
    // Room in the list first, so that a block is never allocated without its owner.
    if (mBlocks.size() == mBlocks.capacity())
        mBlocks.reserve(2 * mBlocks.capacity() + 16);
    mBlocks.emplace_back(::operator new(bytes));
    return mBlocks.back().get();
}

void* ObjectArena::do_allocate(size_t bytes, size_t alignment) {
    if (alignment > alignof(std::max_align_t))
        throw std::bad_alloc();
    if (bytes > mOwnBlockBytes)
        return Block(bytes);
    // Distance to the next multiple of alignment, a power of two: an address ending in 0x0C with
    // alignment 8 gives a pad of 4.
    const size_t pad = static_cast<size_t>(-reinterpret_cast<std::uintptr_t>(mNext)) & (alignment - 1);
    if (mNext == nullptr || pad + bytes > mLeft) {
        mNext = static_cast<char*>(Block(kBlockBytes));
        mLeft = kBlockBytes;
        return do_allocate(bytes, alignment);
    }
    void* p = mNext + pad;
    mNext += pad + bytes;
    mLeft -= pad + bytes;
    return p;
}

} // namespace fbxsdk::detail
