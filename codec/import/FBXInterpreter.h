#pragma once

#include "mdrx/Material.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/URI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace mdr {
class Cache;
}
namespace mdrx {
class ResolveMap;
}
namespace fbxsdk {
class FbxMesh;
class FbxNode;
class FbxSurfaceMaterial;
} // namespace fbxsdk

// Memory that a decode could not have: the decode fails with it, its message naming what the memory
// was for and how much of it there was.
class OutOfMemoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks an imported FBX scene (in metres, Y up, right-handed) and gathers what the decoder
// builds its geometry from: one mesh builder per FBX mesh, one instance per node that shows a
// mesh with faces, and one runtime material per FBX material. The decoder sets the inputs
// (key, uri, resolveMap, cache, embeddedNames, defaultMaterial) before the walk.
class FBXInterpreter {
public:
    struct MeshBuilderInfo {
        std::shared_ptr<mdrx::MeshBuilder> builder;
        // Materials of the mesh's first node.
        int32_t materialCount = 0;
        // Some face carries the material index materialCount (it had none of its own).
        bool hasUnassignedFaces = false;
    };

    struct MeshInst {
        uint64_t meshId = 0;
        // The node's placement: 16 values in the memory order of an FbxAMatrix.
        std::vector<double> transformation;
        // Material index of the node -> unique id of its material.
        std::map<int32_t, uint64_t> materialIds;
    };

    // Handles the node and then its children, depth first; false stops the walk.
    bool handleNode(fbxsdk::FbxNode const* node);
    void convertMesh(fbxsdk::FbxMesh const* mesh);

    std::map<uint64_t, MeshBuilderInfo> meshBuilders;
    std::vector<MeshInst> meshInstances;
    std::map<uint64_t, std::shared_ptr<mdrx::Material>> materials;
    std::shared_ptr<mdrx::Material> defaultMaterial;
    std::wstring key;
    std::shared_ptr<mdrx::URI> uri;
    mdrx::ResolveMap const* resolveMap = nullptr;
    mdr::Cache* cache = nullptr;
    std::vector<std::wstring> warnings;
    std::set<std::string> embeddedNames;

private:
    // The node itself, without its children: answers the node whose children come next (the
    // level that stands for a level-of-detail group, else the node) and sets `result` to false
    // when the walk is to stop after them.
    fbxsdk::FbxNode const* handleOwnPart(fbxsdk::FbxNode const* node, bool& result);
    // Makes the runtime material of an FBX material and stores it under its unique id; failures
    // become warnings.
    void parseMaterial(fbxsdk::FbxSurfaceMaterial const* material);
};
