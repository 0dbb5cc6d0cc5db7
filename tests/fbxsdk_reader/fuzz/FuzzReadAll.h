#pragma once

#include "FuzzInput.h"

#include <fbxsdk.h>
#include <fileio/reader/DocumentParser.h>

#include <cstdint>
#include <vector>

namespace readerfuzz {

// Parses the input in the given format and decodes every array it holds; then, when the input
// starts as that format, imports it into a scene (as FbxImporter does, with format detection) and
// converts the scene to metres and Y up, walking what was built.
inline void ReadAll(const std::uint8_t* data, size_t size, fbxsdk::reader::DocumentFormat format) {
    using namespace fbxsdk;
    using namespace fbxsdk::reader;
    {
        ElementTree tree;
        std::string error;
        if (!ParseDocument(std::vector<char>(data, data + size), format, tree, error))
            return;
        std::vector<double> reals;
        std::vector<std::int32_t> ints;
        for (std::uint32_t k = 0; k < tree.ElementCount(); ++k) {
            const Element& e = tree.At(k);
            tree.ReadNumbers(e, reals, error);
            tree.ReadNumbers(e, ints, error);
        }
    }
    static FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    InputStream stream(data, size);
    if (importer->Initialize(&stream, nullptr, -1, nullptr)) {
        importer->Import(scene);
        FbxSystemUnit::m.ConvertScene(scene);
        FbxAxisSystem::OpenGL.ConvertScene(scene);
        for (int i = 0; i < scene->GetNodeCount(); ++i) {
            FbxNode* node = scene->GetNode(i);
            (void)node->EvaluateGlobalTransform();
            (void)node->GetTypeName();
            if (const FbxMesh* mesh = node->GetMesh()) {
                FbxStringList names;
                mesh->GetUVSetNames(names);
                for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                    (void)mesh->GetPolyHoleInfo(p);
                    for (int c = 0; c < mesh->GetPolygonSize(p); ++c) {
                        FbxVector4 n;
                        mesh->GetPolygonVertexNormal(p, c, n);
                        FbxVector2 uv;
                        bool unmapped = false;
                        for (int u = 0; u < names.GetCount(); ++u)
                            mesh->GetPolygonVertexUV(p, c, names.GetStringAt(u), uv, unmapped);
                    }
                }
            }
        }
    }
    importer->Destroy();
    scene->Destroy();
}

} // namespace readerfuzz
