#pragma once

#include <memory>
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

    // Used by the classes' Create functions.
    template <class T> T* CreateObject(const char* name, FbxObject* container) {
        std::unique_ptr<T> object(new T(*this, name));
        T* raw = object.get();
        Adopt(std::unique_ptr<FbxObject>(std::move(object)), container);
        return raw;
    }

private:
    FbxManager();
    ~FbxManager();
    friend struct std::default_delete<FbxManager>;
    friend class FbxObject;

    void Adopt(std::unique_ptr<FbxObject> object, FbxObject* container);
    // Frees one object (after it has been disconnected).
    void Release(FbxObject* object);
    FbxUInt64 NextUniqueId() { return mNextId++; }

    std::vector<std::unique_ptr<FbxObject>> mObjects;
    int mLiveObjects = 0;
    bool mTearingDown = false;
    FbxUInt64 mNextId = 1000000;
    std::unique_ptr<FbxIOPluginRegistry> mRegistry;
    FbxIOSettings* mIOSettings = nullptr;
};

} // namespace fbxsdk
