#include "ObjectArena.h"

#include <fbxsdk/core/FbxArray.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace fbxsdk::detail {

void* ObjectArena::Block(size_t bytes) {
    // Room in the list first, so that a block is never allocated without its owner.
    if (mBlocks.size() == mBlocks.capacity())
        mBlocks.reserve(2 * mBlocks.capacity() + 16);
    mBlocks.emplace_back(::operator new(bytes));
    // Blocks are filled as objects are made, all but the last one of the arena.
    TakePages(mBlocks.back().get(), bytes);
    return mBlocks.back().get();
}

ObjectArena::~ObjectArena() {
    while (mOwnBlocks) {
        OwnBlock* next = mOwnBlocks->next;
        ::operator delete(mOwnBlocks);
        mOwnBlocks = next;
    }
}

void* ObjectArena::do_allocate(size_t bytes, size_t alignment) {
    if (alignment > alignof(std::max_align_t))
        throw std::bad_alloc();
    if (bytes > mOwnBlockBytes) {
        if (bytes > SIZE_MAX - sizeof(OwnBlock))
            throw std::bad_alloc();
        auto* block = static_cast<OwnBlock*>(::operator new(sizeof(OwnBlock) + bytes));
        block->prev = nullptr;
        block->next = mOwnBlocks;
        if (mOwnBlocks)
            mOwnBlocks->prev = block;
        mOwnBlocks = block;
        return block + 1;
    }
    bytes = WholeSteps(bytes);
    alignment = std::max(alignment, kStep);
    if (bytes <= kMaxFreed && alignment == kStep)
        if (FreePart*& free = mFree[bytes / kStep]) {
            FreePart* part = free;
            free = part->next;
            return part;
        }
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

void ObjectArena::do_deallocate(void* p, size_t bytes, size_t) {
    if (p == nullptr)
        return;
    if (bytes <= mOwnBlockBytes) {
        // Every small part starts at a multiple of kStep and spans whole steps, whatever the
        // alignment it was asked for, so it serves any later request of its size.
        bytes = WholeSteps(bytes);
        if (bytes <= kMaxFreed) {
            FreePart*& free = mFree[bytes / kStep];
            free = ::new (p) FreePart{free};
        }
        return;
    }
    OwnBlock* block = static_cast<OwnBlock*>(p) - 1;
    if (block->prev)
        block->prev->next = block->next;
    else
        mOwnBlocks = block->next;
    if (block->next)
        block->next->prev = block->prev;
    ::operator delete(block);
}

} // namespace fbxsdk::detail
