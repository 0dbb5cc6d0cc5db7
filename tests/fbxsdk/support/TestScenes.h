#pragma once

#include "MemoryStream.h"

#include <fbxsdk.h>

#include <string>
#include <vector>

namespace fbxtest {

// A manager for one test, destroyed with everything in it.
struct ManagerHolder {
    fbxsdk::FbxManager* manager = fbxsdk::FbxManager::Create();
    ~ManagerHolder() { manager->Destroy(); }
    ManagerHolder() = default;
    ManagerHolder(const ManagerHolder&) = delete;
    ManagerHolder& operator=(const ManagerHolder&) = delete;
};

// What a test mesh is made of, to build it through the API and to compare what readers see.
struct MeshSpec {
    std::string name;
    std::vector<double> points;              // x, y, z per control point
    std::vector<std::vector<int>> polygons;  // control points per polygon
    std::vector<bool> holes;                 // per polygon (empty: no hole element)
    bool indexedNormals = false;             // IndexToDirect (one normal per control point) or Direct per corner
    std::vector<std::vector<double>> uvSets; // u, v per corner, per set; an empty set leaves its layer empty
};

// A grid of quads in the z = 0 plane, with a bump so normals differ, and `uvSets` UV sets.
MeshSpec GridSpec(const std::string& name, int columns, int rows, int uvSets);

// Builds the mesh the way the encoder does: material element AllSame, control points,
// polygons, normals (ByPolygonVertex), UV sets named uvSet<k> on layer k (ByPolygonVertex,
// IndexToDirect) and, when given, a hole element.
fbxsdk::FbxMesh* BuildMesh(fbxsdk::FbxManager* manager, const MeshSpec& spec);

// The normal stored for corner `corner` (of all corners) of a spec's mesh.
fbxsdk::FbxVector4 SpecNormal(const MeshSpec& spec, size_t corner, int controlPoint);

// Writes the scene in one format through a memory stream; answers false (with `error`) on failure.
bool ExportScene(fbxsdk::FbxManager* manager, fbxsdk::FbxScene* scene, bool binary, MemoryStream& stream,
                 std::string* error = nullptr, bool embed = false);

// The scene most file tests use: root -> "group" (a transform) -> "gridA" and "gridB" (one
// shared grid mesh with uvSet0 and uvSet2, Phong material with a file texture) and "prism" (a
// pentagon, quads and a triangle, indexed normals, Lambert material with a layered texture).
struct SampleScene {
    ManagerHolder holder;
    fbxsdk::FbxScene* scene = nullptr;
    MeshSpec grid, prism;
    fbxsdk::FbxAMatrix groupTransform, gridTransform;
    fbxsdk::FbxDouble3 lambertColour{0.25, 0.5, 0.75}, phongColour{0.9, 0.1, 0.2}, specular{0.3, 0.3, 0.3};
};

void BuildSampleScene(SampleScene& b);

} // namespace fbxtest
