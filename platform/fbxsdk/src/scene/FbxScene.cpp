/*
 * Sets up a scene as a document with its own global settings and root node, and finds nodes among
 * its source objects by type.
 */
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxGlobalSettings.h>
#include <fbxsdk/scene/FbxScene.h>
#include <fbxsdk/scene/geometry/FbxNode.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxScene)

void FbxScene::ConstructObject(FbxObject* container) {
    FbxDocument::ConstructObject(container);
    mGlobalSettings = FbxGlobalSettings::Create(this, "GlobalSettings");
    mRootNode = FbxNode::Create(this, "RootNode");
}

int FbxScene::GetNodeCount() const {
    return GetSrcObjectCount<FbxNode>();
}

// The index counts nodes only, so it differs from a plain GetSrcObject index.
FbxNode* FbxScene::GetNode(int index) const {
    return GetSrcObject<FbxNode>(index);
}

} // namespace fbxsdk
