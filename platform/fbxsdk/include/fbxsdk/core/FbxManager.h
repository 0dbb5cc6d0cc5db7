#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <new>
#include <vector>

#include <fbxsdk/core/FbxTypes.h>

namespace fbxsdk {

class FbxObject;
class FbxIOSettings;
class FbxIOPluginRegistry;

// Owns every object created in it; Destroy frees the manager and all of them.
class FbxManager {
public:
    static FbxManager* Create();
    void Destroy();

    FbxManager(const FbxManager&) = delete;
    FbxManager& operator=(const FbxManager&) = delete;

    FbxIOPluginRegistry* GetIOPluginRegistry() const { return mRegistry.get(); }
    void SetIOSettings(FbxIOSettings* settings) { mIOSettings = settings; }
    FbxIOSettings* GetIOSettings() const { return mIOSettings; }

    // Number of live objects created in this manager.
    int GetObjectCount() const { return mLiveObjects; }

    // Grows with every change of a property value or a connection of the manager's objects, so
    // that values derived from them (nodes' global transforms) can be kept until one changes.
    FbxUInt64 GetChangeCount() const { return mChangeCount; }
    void NoteChange() { ++mChangeCount; }

    // Used by the classes' Create functions.
    template <class T> T* CreateObject(const char* name, FbxObject* container) {
        void* memory = mMemory->allocate(sizeof(T), alignof(T));
        T* object = nullptr;
        try {
            object = ::new (memory) T(*this, name);
        } catch (...) {
            mMemory->deallocate(memory, sizeof(T), alignof(T));
            throw;
        }
        Adopt(object, memory, sizeof(T), alignof(T), container);
        return object;
    }

    // Where the objects of this manager and their small parts (properties, connection lists)
    // live: handed out from large blocks and given back all at once with the manager, so that
    // making and tearing down a scene of many objects costs few heap operations.
    std::pmr::memory_resource* GetObjectMemory() const { return mMemory; }
    // The same for the bulk data of meshes (control points, polygons, element arrays), kept apart
    // so that the objects lie close together.
    std::pmr::memory_resource* GetArrayMemory() const { return mArrayMemory; }

private:
    FbxManager();
    ~FbxManager();
    friend struct std::default_delete<FbxManager>;
    friend class FbxObject;

    // An object and the memory it was made in: where the object lies within it, and its size
    // and alignment (16 bytes for each of a scene's many objects).
    struct Entry {
        FbxObject* object;
        std::uint32_t size;
        std::uint16_t alignment;
        std::uint16_t offset;
    };

    void Adopt(FbxObject* object, void* memory, size_t size, size_t alignment, FbxObject* container);
    // Frees one object (after it has been disconnected).
    void Release(FbxObject* object);
    void Free(Entry& entry);
    FbxUInt64 NextUniqueId() { return mNextId++; }

    // Declared first, so that they outlive everything placed in them.
    std::unique_ptr<std::pmr::memory_resource> mArena;
    std::unique_ptr<std::pmr::memory_resource> mArrayArena;
    std::pmr::memory_resource* mMemory;
    std::pmr::memory_resource* mArrayMemory;
    // In the object memory too; a deque grows without moving what it holds.
    std::pmr::deque<Entry> mObjects;
    int mLiveObjects = 0;
    bool mTearingDown = false;
    FbxUInt64 mNextId = 1000000;
    FbxUInt64 mChangeCount = 1;
    std::unique_ptr<FbxIOPluginRegistry> mRegistry;
    FbxIOSettings* mIOSettings = nullptr;
};

} // namespace fbxsdk
