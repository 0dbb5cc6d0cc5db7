/*
 * Imports FBX bytes into a fresh manager and scene, and computes where a mesh's points end up in
 * the world. Import wraps the bytes in a ByteStream, sets the importer up and fills the scene; the
 * two flags then tell how far it got, and Status gives the importer's error text.
 */
#pragma once

#include "ByteStream.h"

#include <fbxsdk.h>

#include <string>
#include <vector>

namespace readertest {

// A manager with a scene imported from bytes, destroyed with everything in it.
struct ImportedScene {
    // The scene and the importer are created from the manager, so it must stay declared before
    // them: members are initialized in declaration order.
    fbxsdk::FbxManager* manager = fbxsdk::FbxManager::Create();
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(manager, "");
    fbxsdk::FbxImporter* importer = fbxsdk::FbxImporter::Create(manager, "");
    bool initialized = false;
    bool imported = false;

    ImportedScene() = default;
    explicit ImportedScene(std::vector<char> bytes, fbxsdk::FbxEmbeddedFileCallback* callback = nullptr,
                           const std::string& extractionFolder = "") {
        Import(std::move(bytes), callback, extractionFolder);
    }
    ~ImportedScene() { manager->Destroy(); }
    ImportedScene(const ImportedScene&) = delete;
    ImportedScene& operator=(const ImportedScene&) = delete;

    void Import(std::vector<char> bytes, fbxsdk::FbxEmbeddedFileCallback* callback = nullptr,
                const std::string& extractionFolder = "") {
        // The stream is local, so initialization and import both have to happen within this call.
        ByteStream stream(std::move(bytes));
        importer->SetEmbeddedFileReadCallback(callback);
        importer->SetEmbeddingExtractionFolder(extractionFolder.c_str());
        initialized = importer->Initialize(&stream, nullptr, -1, nullptr);
        // The scene is left untouched when initialization fails, and both flags are then false.
        imported = initialized && importer->Import(scene);
    }
    std::string Status() const { return importer->GetStatus().GetErrorString(); }
    fbxsdk::FbxNode* Node(const char* name) const { return scene->GetRootNode()->FindChild(name); }
};

// World positions of a mesh node's control points: global transform times geometric transform.
inline std::vector<fbxsdk::FbxVector4> WorldPoints(const fbxsdk::FbxNode& node) {
    using namespace fbxsdk;
    const FbxAMatrix geometric(node.GetGeometricTranslation(FbxNode::eSourcePivot),
                               node.GetGeometricRotation(FbxNode::eSourcePivot),
                               node.GetGeometricScaling(FbxNode::eSourcePivot));
    // The geometric transform moves only the node's own mesh and is not inherited by children, so
    // the global transform lacks it. It stands on the right to act on the points first. A node
    // without a mesh gives an empty list.
    const FbxAMatrix m = node.EvaluateGlobalTransform() * geometric;
    std::vector<FbxVector4> out;
    if (const FbxMesh* mesh = node.GetMesh())
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
            out.push_back(m.MultT(mesh->GetControlPoints()[i]));
    return out;
}

} // namespace readertest
