/*
 * Builds small FBX meshes and nodes in memory and takes them through the import code in one of two
 * ways. A test can export a scene to bytes and hand these to the decoder, which also covers
 * reading the format, or run an interpreter directly over the nodes and inspect its state. Both
 * ways capture the log while they run. The FBX objects belong to their manager, so it must outlive
 * the pointers the helpers return.
 */
#pragma once

// Scenes built with the FBX library in memory, written to bytes and decoded in this process.

#include "import/FBXDecoder.h"
#include "import/FBXInterpreter.h"

#include "../support/LogCapture.h"
#include "../support/TempFolder.h"
#include "MemoryStream.h"

#include "mdrx/Geometry.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/URI.h"

#include <fbxsdk.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace importtest {

namespace fs = boost::filesystem;

// Sole owner of the FBX manager. Copying is deleted because two copies would destroy the same
// manager twice.
struct Manager {
    fbxsdk::FbxManager* m = fbxsdk::FbxManager::Create();
    Manager() = default;
    Manager(Manager const&) = delete;
    Manager& operator=(Manager const&) = delete;
    ~Manager() { m->Destroy(); }
};

using TempFolder = testsupport::TempFolder;

// A file that cannot be opened reads as an empty string.
inline std::string readFile(fs::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. Binary mode keeps line ends in the bytes as they are.
inline void writeFile(fs::path const& p, std::string const& bytes) {
    std::ofstream out(p.string(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fixture(std::string const& name) {
    return readFile(fs::path(IMPORT_FIXTURES) / name);
}

// The path is used as given and not made absolute, so callers pass the full path.
inline std::wstring fileKey(fs::path const& p) {
    return mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(p.wstring()))->wstring();
}

// A strip of `quads` unit quads along x in the z = 0 plane (control points 2 per column).
inline fbxsdk::FbxMesh* quadStrip(fbxsdk::FbxManager* m, char const* name, int quads) {
    fbxsdk::FbxMesh* mesh = fbxsdk::FbxMesh::Create(m, name);
    // One column more than quads: three quads need eight points.
    mesh->InitControlPoints(2 * (quads + 1));
    for (int i = 0; i <= quads; ++i) {
        // Even indices lie on y = 0, odd ones on y = 1.
        mesh->GetControlPoints()[2 * i] = fbxsdk::FbxVector4(i, 0, 0);
        mesh->GetControlPoints()[2 * i + 1] = fbxsdk::FbxVector4(i, 1, 0);
    }
    for (int q = 0; q < quads; ++q) {
        mesh->BeginPolygon();
        // Counter-clockwise seen from +z: quad 0 is 0, 2, 3, 1, that is (0,0), (1,0), (1,1),
        // (0,1).
        for (int c : {2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1})
            mesh->AddPolygon(c);
        mesh->EndPolygon();
    }
    return mesh;
}

inline fbxsdk::FbxNode* meshNode(fbxsdk::FbxScene* scene, fbxsdk::FbxNode* parent, char const* name,
                                 fbxsdk::FbxNodeAttribute* attribute) {
    fbxsdk::FbxNode* node = fbxsdk::FbxNode::Create(scene, name);
    // Without an attribute the result is a plain node, usable as a parent.
    if (attribute != nullptr)
        node->AddNodeAttribute(attribute);
    parent->AddChild(node);
    return node;
}

// A UV set of per-corner coordinates (ByPolygonVertex, IndexToDirect) on its own layer; entry
// i of the direct array is (base + i, base + i / 10). A negative index leaves a corner unmapped.
inline fbxsdk::FbxLayerElementUV* addUVSet(fbxsdk::FbxMesh* mesh, char const* name, double base,
                                           std::vector<int> indices = {}) {
    fbxsdk::FbxLayerElementUV* uv = mesh->CreateElementUV(name);
    uv->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygonVertex);
    uv->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
    // Read from the mesh as it stands, so its polygons must be built before the UV set is added.
    int const corners = mesh->GetPolygonVertexCount();
    for (int i = 0; i < corners; ++i)
        uv->GetDirectArray().Add(fbxsdk::FbxVector2(base + i, base + i / 10.0));
    // An empty list means corner i takes entry i, so this helper cannot produce an empty index
    // array for a mesh with corners.
    if (indices.empty())
        for (int i = 0; i < corners; ++i)
            indices.push_back(i);
    for (int i : indices)
        uv->GetIndexArray().Add(i);
    return uv;
}

inline std::string exportScene(fbxsdk::FbxManager* m, fbxsdk::FbxScene* scene, bool binary, bool embed = false) {
    fbxtest::MemoryStream stream;
    fbxsdk::FbxIOSettings* settings = fbxsdk::FbxIOSettings::Create(m, IOSROOT);
    settings->SetBoolProp(EXP_FBX_EMBEDDED, embed);
    fbxsdk::FbxExporter* exporter = fbxsdk::FbxExporter::Create(m, "");
    int const writer = binary ? fbxsdk::FBXSDK_WRITER_FBX_BINARY : fbxsdk::FBXSDK_WRITER_FBX_ASCII;
    // The export is skipped if initialization fails.
    bool const ok = exporter->Initialize(&stream, nullptr, writer, settings) && exporter->Export(scene);
    // The error text is read here because the exporter is gone afterwards. The check does not end
    // the test; the bytes written so far are still returned.
    EXPECT_TRUE(ok) << exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    settings->Destroy();
    return std::string(stream.bytes.begin(), stream.bytes.end());
}

// What one decode answered.
struct Decoded {
    // Null if the decode gave no result or one that is not a geometry.
    std::shared_ptr<mdrx::Geometry> geometry;
    std::wstring warnings;
    std::vector<std::pair<mdr::LogLevel, std::string>> log;

    // Level and whole text must both match; part of a line is not enough.
    bool logged(mdr::LogLevel level, std::string const& text) const {
        for (auto const& l : log)
            if (l.first == level && l.second == text)
                return true;
        return false;
    }
};

inline Decoded decode(std::string const& bytes, std::wstring const& key, mdrx::ResolveMap const* map = nullptr,
                      std::wstring warnings = L"", mdr::Cache* cache = nullptr) {
    Decoded d;
    // Made before the decoder, so lines logged while that is constructed are captured too.
    LogCapture log;
    FBXDecoder decoder;
    std::vector<std::shared_ptr<mdrx::Content>> results;
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    decoder.decode(results, in, cache, key, map, warnings);
    EXPECT_EQ(results.size(), 1u);
    if (!results.empty())
        d.geometry = std::dynamic_pointer_cast<mdrx::Geometry>(results.front());
    // The parameter is the caller's starting text, handed to the decoder and copied out after the
    // call.
    d.warnings = warnings;
    d.log = log.lines();
    return d;
}

// An interpreter set up as the decoder sets it, for walking scenes built in memory.
class Walk {
public:
    // The base name of the key matters: meshes without a name take it.
    explicit Walk(std::wstring const& key = L"file:/assets/house.fbx") {
        interpreter.key = key;
        interpreter.uri = mdrx::URI::create(key);
        interpreter.defaultMaterial = mdrx::MaterialBuilder().createSharedAndReset();
    }

    bool run(fbxsdk::FbxNode const* root) { return interpreter.handleNode(root); }

    // Null for a mesh the walk did not meet. The lookup needs only the unique ID, so it works
    // after the walk has emptied the mesh.
    std::shared_ptr<mdrx::Mesh> prototype(fbxsdk::FbxMesh const* mesh) const {
        auto const e = interpreter.meshBuilders.find(mesh->GetUniqueID());
        return e == interpreter.meshBuilders.end() ? nullptr : e->second.builder->createShared();
    }

    size_t count(mdr::LogLevel level, std::string const& text) const {
        size_t n = 0;
        for (auto const& l : log.lines())
            if (l.first == level && l.second == text)
                ++n;
        return n;
    }

    FBXInterpreter interpreter;
    // Declared after the interpreter, so capture starts once that is constructed and ends before
    // it is destroyed.
    LogCapture log;
};

} // namespace importtest
