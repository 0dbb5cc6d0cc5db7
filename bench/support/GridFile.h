#pragma once

// A binary FBX file of one grid mesh of quads, written with the FBX library: a height field with
// normals per corner and one UV set indexed by control point, one material for all.

#include "FbxFileStream.h"

#include <fbxsdk.h>

#include <cmath>
#include <cstdio>

namespace bench {

inline double GridHeight(int x, int y) {
    return std::sin(x * 0.05) * std::cos(y * 0.07) * 3.0;
}

// A mesh of the manager with one layer whose material element gives every polygon material 0.
inline fbxsdk::FbxMesh* OneMaterialMesh(fbxsdk::FbxManager* m, const char* name) {
    using namespace fbxsdk;
    FbxMesh* mesh = FbxMesh::Create(m, name);
    mesh->CreateLayer();
    FbxLayerElementMaterial* material = FbxLayerElementMaterial::Create(mesh, "");
    material->SetMappingMode(FbxLayerElement::eAllSame);
    material->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    material->GetIndexArray().Add(0);
    mesh->GetLayer(0)->SetMaterials(material);
    return mesh;
}

// Writes `columns` x `rows` quads under the node "gridNode"; false (with a message) on failure.
inline bool WriteGridFile(const char* path, int columns, int rows) {
    using namespace fbxsdk;
    FbxManager* m = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(m, "read_bench");
    FbxMesh* mesh = OneMaterialMesh(m, "grid");
    const int width = columns + 1;
    mesh->InitControlPoints(width * (rows + 1));
    FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, "uvSet0");
    uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            mesh->GetControlPoints()[y * width + x] = FbxVector4(x * 0.1, y * 0.1, GridHeight(x, y));
            uv->GetDirectArray().Add(FbxVector2(x / double(columns), y / double(rows)));
        }
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerElement::eDirect);
    mesh->ReservePolygonCount(columns * rows);
    mesh->ReservePolygonVertexCount(4 * columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * width + x;
            mesh->BeginPolygon();
            for (int v : {a, a + 1, a + width + 1, a + width}) {
                mesh->AddPolygon(v);
                uv->GetIndexArray().Add(v);
                const int vx = v % width, vy = v / width;
                const double dx = (GridHeight(vx + 1, vy) - GridHeight(vx - 1, vy)) / 0.2,
                             dy = (GridHeight(vx, vy + 1) - GridHeight(vx, vy - 1)) / 0.2,
                             len = std::sqrt(dx * dx + dy * dy + 1);
                normals->GetDirectArray().Add(FbxVector4(-dx / len, -dy / len, 1 / len, 1.0));
            }
            mesh->EndPolygon();
        }
    mesh->GetLayer(0)->SetNormals(normals);
    mesh->GetLayer(0)->SetUVs(uv, FbxLayerElement::eTextureDiffuse);
    FbxNode* node = FbxNode::Create(m, "gridNode");
    node->AddNodeAttribute(mesh);
    node->AddMaterial(FbxSurfaceLambert::Create(m, "grid_mat"));
    scene->GetRootNode()->AddChild(node);
    FbxFileStream stream("wb");
    FbxExporter* exporter = FbxExporter::Create(m, "");
    const int writer = m->GetIOPluginRegistry()->FindWriterIDByDescription("FBX binary (*.fbx)");
    const bool ok = exporter->Initialize(&stream, const_cast<char*>(path), writer, nullptr) && exporter->Export(scene);
    if (!ok)
        std::printf("writing failed: %s\n", exporter->GetStatus().GetErrorString());
    m->Destroy();
    return ok;
}

} // namespace bench
