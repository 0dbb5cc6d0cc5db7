#pragma once

#include <fbxsdk/scene/FbxDocument.h>

namespace fbxsdk {

class FbxNode;
class FbxGlobalSettings;

// A document with a node hierarchy (under its root node) and global settings.
class FbxScene : public FbxDocument {
    FBXSDK_OBJECT_DECLARE(FbxScene, FbxDocument)
public:
    FbxNode* GetRootNode() const { return mRootNode; }
    FbxGlobalSettings& GetGlobalSettings() { return *mGlobalSettings; }
    const FbxGlobalSettings& GetGlobalSettings() const { return *mGlobalSettings; }

    // Number of nodes in the scene (root included), and node i of them.
    int GetNodeCount() const;
    FbxNode* GetNode(int index) const;

protected:
    FbxScene(FbxManager& manager, const char* name) : FbxDocument(manager, name) {}
    void ConstructObject(FbxObject* container) override;

private:
    FbxNode* mRootNode = nullptr;
    FbxGlobalSettings* mGlobalSettings = nullptr;
};

} // namespace fbxsdk
