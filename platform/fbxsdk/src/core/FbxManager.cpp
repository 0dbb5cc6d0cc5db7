#include "ObjectArena.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/fileio/FbxIOPluginRegistry.h>

#include <stdexcept>

namespace fbxsdk {

FbxManager::FbxManager()
#if defined(__SANITIZE_ADDRESS__)
    // Checked builds give every object and list its own heap block, so that the address
    // sanitizer sees each use after free and each overrun.
    : mMemory(std::pmr::new_delete_resource()), mArrayMemory(std::pmr::new_delete_resource()),
#else
    : mArena(std::make_unique<detail::ObjectArena>()),
      mArrayArena(std::make_unique<detail::ObjectArena>(detail::ObjectArena::kArrayOwnBlockBytes)),
      mMemory(mArena.get()), mArrayMemory(mArrayArena.get()),
#endif
      mObjects(mMemory), mRegistry(std::make_unique<FbxIOPluginRegistry>()) {
}

FbxManager::~FbxManager() {
    // Objects are freed without unlinking them one by one: nothing survives the manager.
    mTearingDown = true;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        Free(*it);
}

FbxManager* FbxManager::Create() {
    return std::unique_ptr<FbxManager>(new FbxManager).release();
}

void FbxManager::Destroy() {
    std::unique_ptr<FbxManager> self(this);
}

void FbxManager::Adopt(FbxObject* object, void* memory, size_t size, size_t alignment, FbxObject* container) {
    // Object classes are far smaller than these fields can say, and an object's FbxObject part
    // lies at its start.
    const auto offset = static_cast<size_t>(reinterpret_cast<char*>(object) - static_cast<char*>(memory));
    Entry entry{object, static_cast<std::uint32_t>(size), static_cast<std::uint16_t>(alignment),
                static_cast<std::uint16_t>(offset)};
    if (entry.size != size || entry.alignment != alignment || entry.offset != offset) {
        object->~FbxObject();
        mMemory->deallocate(memory, size, alignment);
        throw std::length_error("An object class too large for its manager");
    }
    try {
        mObjects.push_back(entry);
    } catch (...) {
        Free(entry);
        throw;
    }
    object->mUniqueId = NextUniqueId();
    object->mManagerSlot = mObjects.size() - 1;
    ++mLiveObjects;
    object->ConstructObject(container);
}

void FbxManager::Free(Entry& entry) {
    if (!entry.object)
        return;
    FbxObject* object = entry.object;
    entry.object = nullptr;
    void* memory = reinterpret_cast<char*>(object) - entry.offset;
    object->~FbxObject();
    mMemory->deallocate(memory, entry.size, entry.alignment);
}

void FbxManager::Release(FbxObject* object) {
    if (mIOSettings == static_cast<void*>(object))
        mIOSettings = nullptr;
    --mLiveObjects;
    Free(mObjects[object->mManagerSlot]);
}

} // namespace fbxsdk
