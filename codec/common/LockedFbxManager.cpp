#include "LockedFbxManager.h"

#include <fbxsdk.h>

namespace fbx {
namespace {
// Constant-initialised, so it exists before any load-time code runs; never destroyed.
std::recursive_mutex fbxMutex;
} // namespace

LockedFbxManager::~LockedFbxManager() {
    reset();
}

void LockedFbxManager::create() {
    // A failing lock throws std::system_error from the guard's constructor and frees it.
    std::unique_ptr<std::lock_guard<std::recursive_mutex>> guard(new std::lock_guard<std::recursive_mutex>(fbxMutex));
    // Replacing an older guard unlocks once; the new guard keeps this thread holding the mutex.
    lock = std::move(guard);
    fbxsdk::FbxManager* old = manager;
    manager = fbxsdk::FbxManager::Create();
    if (old != nullptr)
        old->Destroy();
}

void LockedFbxManager::reset() {
    if (manager != nullptr) {
        fbxsdk::FbxManager* m = manager;
        manager = nullptr;
        m->Destroy();
    }
    if (lock) {
        auto g = std::move(lock);
        g.reset();
    }
}

} // namespace fbx
