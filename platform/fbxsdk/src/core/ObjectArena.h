#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <vector>

namespace fbxsdk::detail {

// Memory for the objects of one manager and their parts (properties, connection lists, layer
// elements, mesh arrays of a size set at once). It is handed out from blocks of 120 KB, below
// the heap's mapping threshold so that they reuse memory the process holds already (a fresh
// mapping costs a page fault per page), and given back only when the arena goes. Few blocks mean
// few large heap requests, each of which may have to sort the heap's free lists first. A freed
// small part goes on a list by its size and serves the next request of that size, so that lists
// growing step by step (an object's changed properties) leave no holes behind. A part with a
// block of its own gives the block back when it is freed, so that a mesh's arrays can go before
// the manager.
class ObjectArena final : public std::pmr::memory_resource {
public:
    // Mesh arrays of more than 1 KB get heap blocks of their own: they then fill the room that
    // freed geometry of the same sizes left in the heap, where 120 KB blocks find no place and
    // would grow the process instead.
    static constexpr size_t kArrayOwnBlockBytes = 1024;

    // Requests larger than ownBlockBytes get a heap block of their own.
    explicit ObjectArena(size_t ownBlockBytes = kOwnBlockBytes) : mOwnBlockBytes(ownBlockBytes) {}
    ~ObjectArena() override;
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct FreeBlock {
        void operator()(void* p) const { ::operator delete(p); }
    };
    static constexpr size_t kBlockBytes = 120 * 1024;
    // By default larger requests get a block of their own, so that little of a block is left
    // unused.
    static constexpr size_t kOwnBlockBytes = 32 * 1024;

    void* Block(size_t bytes);

    // A block of one part, linked with the others of the arena; the part follows it.
    struct alignas(std::max_align_t) OwnBlock {
        OwnBlock* prev;
        OwnBlock* next;
    };

    // Small parts are handed out in steps of kStep bytes, aligned to kStep; freed ones up to
    // kMaxFreed bytes wait on free lists, one per size, for requests of their size.
    static constexpr size_t kStep = alignof(void*);
    static constexpr size_t kMaxFreed = 1024;
    // The room a small part of `bytes` takes: at least one step.
    static size_t WholeSteps(size_t bytes) { return bytes == 0 ? kStep : (bytes + kStep - 1) / kStep * kStep; }
    struct FreePart {
        FreePart* next;
    };
    FreePart* mFree[kMaxFreed / kStep + 1] = {};

    size_t mOwnBlockBytes;
    OwnBlock* mOwnBlocks = nullptr;
    std::vector<std::unique_ptr<void, FreeBlock>> mBlocks;
    char* mNext = nullptr;
    size_t mLeft = 0;
};

} // namespace fbxsdk::detail
