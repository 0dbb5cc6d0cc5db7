#pragma once

#include "FuzzInput.h"

#include <fbxsdk.h>
#include <fileio/reader/BinaryParser.h>
#include <fileio/reader/DocumentParser.h>
#include <fileio/reader/InputSource.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace readerfuzz {

// Decodes every array of a tree, as reals and as integers.
inline void DecodeAll(const fbxsdk::reader::ElementTree& tree) {
    std::string error;
    std::vector<double> reals;
    std::vector<std::int32_t> ints;
    for (std::uint32_t k = 0; k < tree.ElementCount(); ++k) {
        const fbxsdk::reader::Element& e = tree.At(k);
        tree.ReadNumbers(e, reals, error);
        tree.ReadNumbers(e, ints, error);
    }
}

// Parses the input in the given format and decodes every array it holds (binary input also with
// every array left in the stream, read from it as it is decoded); then, when the input starts as
// that format, imports it into a scene (as FbxImporter does, with format detection) and converts
// the scene to metres and Y up, walking what was built.
inline void ReadAll(const std::uint8_t* data, size_t size, fbxsdk::reader::DocumentFormat format) {
    using namespace fbxsdk;
    using namespace fbxsdk::reader;
    {
        ElementTree tree;
        ReadError error;
        if (!ParseDocument(std::vector<char>(data, data + size), format, tree, error))
            return;
        DecodeAll(tree);
    }
    if (format == DocumentFormat::Binary) {
        InputStream stream(data, size);
        stream.Open(nullptr);
        auto source = std::make_unique<InputSource>();
        source->OpenStream(stream);
        FileBytes head;
        ElementTree tree;
        std::string error;
        ReadError parseError;
        if (source->Read(head, BinaryHeader::kSize, error) &&
            ParseBinaryFrom(std::move(source), std::move(head), tree, parseError, 1))
            DecodeAll(tree);
    }
    // A manager per run: whatever a run leaves behind goes with it, so growth across runs is
    // the fuzzer's finding, not the harness's.
    struct Manager {
        FbxManager* m = FbxManager::Create();
        ~Manager() { m->Destroy(); }
    } owner;
    FbxManager* manager = owner.m;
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
