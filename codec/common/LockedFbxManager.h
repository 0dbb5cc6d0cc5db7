#pragma once

#include <memory>
#include <mutex>

namespace fbxsdk {
class FbxManager;
}

namespace fbx {

// An FBX SDK manager together with the process-wide FBX lock: the lock is
// taken before the manager is made and released after it is destroyed.
class LockedFbxManager {
public:
    LockedFbxManager() = default;
    LockedFbxManager(LockedFbxManager const&) = delete;
    LockedFbxManager& operator=(LockedFbxManager const&) = delete;
    ~LockedFbxManager();

    // Takes the lock (waiting for other threads), then makes a new manager, which may be null.
    void create();
    // Destroys the manager, then releases the lock; an empty holder stays empty.
    void reset();

    std::unique_ptr<std::lock_guard<std::recursive_mutex>> lock;
    fbxsdk::FbxManager* manager = nullptr;
};

} // namespace fbx
