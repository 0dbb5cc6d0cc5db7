#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/fileio/FbxIOPluginRegistry.h>

namespace fbxsdk {

FbxManager::FbxManager() : mRegistry(std::make_unique<FbxIOPluginRegistry>()) {}

FbxManager::~FbxManager() {
    // Objects are freed without unlinking them one by one: nothing survives the manager.
    mTearingDown = true;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        it->reset();
}

FbxManager* FbxManager::Create() {
    return std::unique_ptr<FbxManager>(new FbxManager).release();
}

void FbxManager::Destroy() {
    std::unique_ptr<FbxManager> self(this);
}

void FbxManager::Adopt(std::unique_ptr<FbxObject> object, FbxObject* container) {
    FbxObject* raw = object.get();
    raw->mUniqueId = NextUniqueId();
    raw->mManagerSlot = mObjects.size();
    mObjects.push_back(std::move(object));
    ++mLiveObjects;
    raw->ConstructObject(container);
}

void FbxManager::Release(FbxObject* object) {
    if (mIOSettings == static_cast<void*>(object))
        mIOSettings = nullptr;
    --mLiveObjects;
    mObjects[object->mManagerSlot].reset();
}

} // namespace fbxsdk
