// Every fixture imports into the scene its manifest describes: the node tree with its local
// transforms (as Assimp computes them), meshes, layers, materials, textures and media.
#include "Fixtures.h"
#include "ImportSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

using namespace fbxsdk;
using nlohmann::json;
using readertest::ImportedScene;

namespace {

// Imports a fixture through the public importer and compares the finished scene with the JSON
// manifest, which holds both the raw file records and the node tree as Assimp sees it. SetUp
// registers a callback that notes the size of embedded videos, then imports; the parameterised
// tests read the resulting scene and the collected sizes. ExpectTree walks the node hierarchy
// recursively, while the other tests find nodes and materials by name and geometry and texture
// records by id. Two plain tests at the end pin facts about particular fixtures, one of them by
// comparing the binary and text encodings of the same content.
const json& Entry(const std::string& file) {
    static const json manifest = [] {
        const std::vector<char> bytes = readertest::LoadFixture("manifest.json");
        return json::parse(bytes.begin(), bytes.end());
    }();
    for (const json& f : manifest["files"])
        if (f["file"] == file)
            return f;
    throw std::runtime_error("no manifest entry for " + file);
}

// What Assimp reads; for the Assimp binary file, what it reads from a copy with null records.
const json& AssimpView(const json& entry) {
    return entry["assimp"]["status"] == "ok" ? entry["assimp"] : entry["assimp_on_copy_with_null_records_added"];
}

// Records the embedded videos offered during an import, as file name to byte count. A name offered
// twice keeps its last size.
struct Collected {
    std::map<std::string, size_t> sizes;
    // Static because it is registered as a plain function with a user pointer, through which it
    // gets back to the instance. Other classes are ignored but still answered with eHandled, so
    // the importer doesn't write those files out either.
    static FbxCallback::State Read(void* user, FbxClassId id, const char* name, const void*, size_t size) {
        if (id == FbxVideo::ClassId)
            static_cast<Collected*>(user)->sizes[name] = size;
        return FbxCallback::eHandled;
    }
};

class ImportFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        entry = &Entry(GetParam());
        // The callback must be registered before Import, because embedded content is delivered
        // while the import runs. `scene` starts out empty but already has a manager to create the
        // callback with.
        callback = FbxEmbeddedFileCallback::Create(scene.manager, "EmbeddedFileCallback");
        callback->RegisterReadFunction(&Collected::Read, &collected);
        scene.Import(readertest::LoadFixture(GetParam()), callback);
        // If this fails, GoogleTest skips the test body, so the tests below may take an imported
        // scene for granted.
        ASSERT_TRUE(scene.imported) << scene.Status();
    }

    const json* entry = nullptr;
    ImportedScene scene;
    FbxEmbeddedFileCallback* callback = nullptr;
    Collected collected;
};

// Compares our node tree with Assimp's, local matrices included (Assimp's rows are columns here).
void ExpectTree(const FbxNode& node, const json& expected) {
    // The traces nest with the recursion, so a failure deep in the tree prints the names of its
    // ancestors too.
    SCOPED_TRACE(node.GetName());
    const FbxAMatrix local = node.EvaluateLocalTransform();
    const auto m = expected["matrix_rowmajor"].get<std::vector<double>>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Indices are swapped between the two sides. For r = 0, c = 3 the manifest's element
            // 3, the x translation, is compared with local.Get(3, 0), because FbxAMatrix keeps the
            // translation in its last row.
            const double e = m[static_cast<size_t>(4 * r + c)];
            // The tolerance is relative for large elements and absolute for small ones: 0.01 for
            // an element of 100, 0.0001 for one of 0.5.
            EXPECT_NEAR(local.Get(c, r), e, 1e-4 * std::max(1.0, std::fabs(e))) << r << "," << c;
        }
    // The counts must agree before children are paired by position. A fatal failure returns from
    // this call alone, so the siblings of this node are still compared by the caller.
    ASSERT_EQ(static_cast<size_t>(node.GetChildCount()), expected["children"].size());
    for (int i = 0; i < node.GetChildCount(); ++i) {
        EXPECT_EQ(node.GetChild(i)->GetName(), expected["children"][static_cast<size_t>(i)]["name"].get<std::string>());
        ExpectTree(*node.GetChild(i), expected["children"][static_cast<size_t>(i)]);
    }
}

TEST_P(ImportFixture, NodeTreeAndTransformsMatchAssimp) {
    const json& nodes = AssimpView(*entry)["nodes"];
    // The two root nodes are not compared with each other; the comparison starts at their
    // children.
    const FbxNode& root = *scene.scene->GetRootNode();
    ASSERT_EQ(static_cast<size_t>(root.GetChildCount()), nodes["children"].size());
    for (int i = 0; i < root.GetChildCount(); ++i)
        ExpectTree(*root.GetChild(i), nodes["children"][static_cast<size_t>(i)]);
}

TEST_P(ImportFixture, GlobalSettings) {
    const json& g = (*entry)["global_settings"];
    // These are the values as stored in the file, so an import that converted axes or units would
    // fail here.
    const FbxGlobalSettings& s = scene.scene->GetGlobalSettings();
    EXPECT_EQ(s.UpAxis.Get(), g["UpAxis"].get<int>());
    EXPECT_EQ(s.UpAxisSign.Get(), g["UpAxisSign"].get<int>());
    EXPECT_EQ(s.FrontAxis.Get(), g["FrontAxis"].get<int>());
    EXPECT_EQ(s.FrontAxisSign.Get(), g["FrontAxisSign"].get<int>());
    EXPECT_EQ(s.CoordAxis.Get(), g["CoordAxis"].get<int>());
    EXPECT_EQ(s.OriginalUpAxis.Get(), g["OriginalUpAxis"].get<int>());
    EXPECT_NEAR(s.GetSystemUnit().GetScaleFactor(), g["UnitScaleFactor"].get<double>(), 1e-6); // 6 decimals
}

TEST_P(ImportFixture, ModelsMeshesAndMaterials) {
    const json& records = (*entry)["records"];
    std::map<std::int64_t, std::string> geometryNames;
    for (const json& g : records["geometries"])
        geometryNames[g["id"].get<std::int64_t>()] = g["name"];
    for (const json& model : records["models"]) {
        SCOPED_TRACE(model["name"].get<std::string>());
        // Models are looked up by name, so a fixture needs distinct model names for this test to
        // find the right node.
        const FbxNode* node = scene.Node(model["name"].get<std::string>().c_str());
        ASSERT_NE(node, nullptr);
        // A model without a parent in the file hangs from the scene's own root, whose name is
        // RootNode. The std::string on the right makes this a comparison of text and not of
        // pointers.
        EXPECT_EQ(node->GetParent()->GetName(),
                  model["parent"].is_null() ? std::string("RootNode") : model["parent"]["name"].get<std::string>());
        // Material order matters: the polygon indices checked further down are positions in this
        // list.
        ASSERT_EQ(static_cast<size_t>(node->GetMaterialCount()), model["materials_in_connection_order"].size());
        for (int m = 0; m < node->GetMaterialCount(); ++m)
            EXPECT_EQ(node->GetMaterial(m)->GetName(),
                      model["materials_in_connection_order"][static_cast<size_t>(m)].get<std::string>());
        // A model can have geometry, just a node attribute, or neither. The second must become an
        // eNull attribute and the third must leave the node without one.
        const bool hasAttribute = !model["geometry"].empty() || !model["node_attribute"].empty();
        ASSERT_EQ(node->GetNodeAttribute() != nullptr, hasAttribute);
        if (model["geometry"].empty()) {
            if (hasAttribute) {
                EXPECT_EQ(node->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eNull);
            }
            continue;
        }
        const FbxMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Mesh");
        // The model entry holds a reference to its geometry; the details are in the geometry
        // record with the same id.
        const json* g = nullptr;
        for (const json& candidate : records["geometries"])
            if (candidate["id"] == model["geometry"][0]["id"])
                g = &candidate;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(mesh->GetName(), (*g)["name"].get<std::string>());
        EXPECT_EQ(mesh->GetControlPointsCount(), (*g)["control_points"].get<int>());
        EXPECT_EQ(mesh->GetPolygonVertexCount(), (*g)["polygon_vertex_count"].get<int>());
        // Histogram of polygon sizes with string keys, to match the JSON object: a cube made of
        // quads gives {"4": 6}.
        std::map<std::string, int> sizes;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            ++sizes[std::to_string(mesh->GetPolygonSize(p))];
        EXPECT_EQ(sizes, ((*g)["face_sizes"].get<std::map<std::string, int>>()));
        FbxStringList uvNames;
        mesh->GetUVSetNames(uvNames);
        ASSERT_EQ(static_cast<size_t>(uvNames.GetCount()), (*g)["uv_sets"].size());
        for (const json& uv : (*g)["uv_sets"]) {
            // One index addresses both the name list and the UV elements, so this also checks that
            // the two are in the same order.
            const int index = uv["index"].get<int>();
            EXPECT_EQ(uvNames.GetStringAt(index), uv["name"].get<std::string>());
            const FbxLayerElementUV* e = mesh->GetElementUV(index);
            EXPECT_EQ(e->GetDirectArray().GetCount(), uv["uv_values"].get<int>());
            EXPECT_EQ(e->GetIndexArray().GetCount(), uv["uv_index_len"].get<int>());
            EXPECT_EQ(e->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
        }
        ASSERT_EQ(mesh->GetElementNormalCount(), 1);
        EXPECT_EQ(mesh->GetElementNormal(0)->GetDirectArray().GetCount(), (*g)["normals"][0]["values"].get<int>());
        // Material slots per polygon, as a histogram.
        const json& layer = (*g)["material_layer"][0];
        const FbxLayerElementMaterial* materials = mesh->GetElementMaterial(0);
        ASSERT_NE(materials, nullptr);
        // A mapping other than AllSame in the manifest is taken to mean one material index per
        // polygon.
        EXPECT_EQ(materials->GetMappingMode(),
                  layer["mapping"] == "AllSame" ? FbxLayerElement::eAllSame : FbxLayerElement::eByPolygon);
        // Indices 0, 0, 1 give {"0": 2, "1": 1}. The histogram checks how often a slot is used,
        // not which polygon uses it.
        std::map<std::string, int> slots;
        for (int i = 0; i < materials->GetIndexArray().GetCount(); ++i)
            ++slots[std::to_string(materials->GetIndexArray().GetAt(i))];
        EXPECT_EQ(slots, (layer["index_histogram"].get<std::map<std::string, int>>()));
    }
}

TEST_P(ImportFixture, MaterialPropertiesAndTextures) {
    const json& records = (*entry)["records"];
    for (const json& m : records["materials"]) {
        SCOPED_TRACE(m["name"].get<std::string>());
        FbxSurfaceMaterial* material = nullptr;
        // Searches without stopping at a match, so the last material of that name would win; names
        // should be distinct within a fixture.
        for (int i = 0; i < scene.scene->GetSrcObjectCount<FbxSurfaceMaterial>(); ++i)
            if (m["name"] == scene.scene->GetSrcObject<FbxSurfaceMaterial>(i)->GetName())
                material = scene.scene->GetSrcObject<FbxSurfaceMaterial>(i);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->ShadingModel.Get(), m["ShadingModel"].get<std::string>().c_str());
        const FbxDouble3 diffuse = material->FindProperty(FbxSurfaceMaterial::sDiffuse).Get<FbxDouble3>();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(diffuse[k], m["DiffuseColor"][static_cast<size_t>(k)].get<double>(), 1e-6);
        for (const json& t : m["textures"]) {
            // Textures are connected to a property of the material, not to the material itself, so
            // the property has to be found and valid before its sources are counted.
            const FbxProperty p = material->FindProperty(t["property"].get<std::string>().c_str());
            ASSERT_TRUE(p.IsValid());
            ASSERT_EQ(p.GetSrcObjectCount<FbxFileTexture>(), 1);
            const FbxFileTexture* texture = p.GetSrcObject<FbxFileTexture>(0);
            EXPECT_EQ(texture->GetName(), t["texture"]["name"].get<std::string>());
            // The material entry gives just the texture's id and name here; file names and the
            // video come from the full texture record.
            for (const json& r : records["textures"])
                if (r["id"] == t["texture"]["id"]) {
                    EXPECT_EQ(texture->GetFileName(), r["FileName"].get<std::string>());
                    EXPECT_EQ(texture->GetRelativeFileName(), r["RelativeFilename"].get<std::string>());
                    // The video is asserted first because the next line dereferences it.
                    ASSERT_NE(texture->GetVideo(), nullptr);
                    EXPECT_EQ(texture->GetVideo()->GetName(), r["video"][0]["name"].get<std::string>());
                }
        }
    }
}

// The maps must be equal, so a video without content must not be offered to the callback. A file
// with no embedded media expects an empty map. The key is the file name as stored in the video.
TEST_P(ImportFixture, EmbeddedMediaReachTheCallback) {
    std::map<std::string, size_t> expected;
    for (const json& v : (*entry)["records"]["videos"])
        if (v["content_present"].get<bool>())
            expected[v["Filename"]] = v["content_bytes"].get<size_t>();
    EXPECT_EQ(collected.sizes, expected);
}

// The list is written out by hand, so a fixture added to the manifest is not tested here until it
// is named below.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImportFixture,
                         ::testing::Values("blender_basic.fbx", "blender_embedded.fbx", "blender_instances.fbx",
                                           "blender_zup_cm.fbx", "blender_units_m.fbx", "blender_multimat.fbx",
                                           "assimp_binary.fbx", "assimp_ascii.fbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Cut at the dot because GoogleTest accepts no punctuation other than
                             // underscores in test names.
                             return name.substr(0, name.find('.'));
                         });

// What the fixture notes single out.
TEST(ImportFixtureFacts, BlenderRootNodesCarryTheConversion) {
    ImportedScene s(readertest::LoadFixture("blender_basic.fbx"));
    ASSERT_TRUE(s.imported) << s.Status();
    EXPECT_EQ(s.scene->GetGlobalSettings().GetSystemUnit(), FbxSystemUnit::cm);
    for (const char* name : {"Cube", "Sphere"}) {
        const FbxNode* node = s.Node(name);
        EXPECT_NEAR(node->LclRotation.Get()[0], -90.0, 1e-4);
        EXPECT_EQ(node->LclScaling.Get(), FbxDouble3(100, 100, 100));
        EXPECT_EQ(node->InheritType.Get(), 1);
    }
    EXPECT_EQ(s.Node("Sphere")->LclTranslation.Get(), FbxDouble3(300, 0, 0));
}

TEST(ImportFixtureFacts, AssimpFilesReadAlikeInBothEncodings) {
    ImportedScene binary(readertest::LoadFixture("assimp_binary.fbx"));
    ImportedScene text(readertest::LoadFixture("assimp_ascii.fbx"));
    ASSERT_TRUE(binary.imported) << binary.Status();
    ASSERT_TRUE(text.imported) << text.Status();
    EXPECT_TRUE(binary.importer->IsBinary());
    EXPECT_EQ(binary.importer->GetFileVersion(), 7500);
    EXPECT_EQ(text.importer->GetFileVersion(), 7500);
    for (const char* name : {"Ground", "Block", "Wedge"}) {
        SCOPED_TRACE(name);
        const FbxMesh* a = binary.Node(name)->GetMesh();
        const FbxMesh* b = text.Node(name)->GetMesh();
        // Both meshes are checked before use, and the counts below are asserted equal so that
        // indices taken from `a` are valid in `b`.
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetControlPointsCount(), b->GetControlPointsCount());
        for (int i = 0; i < a->GetControlPointsCount(); ++i)
            EXPECT_EQ(a->GetControlPoints()[i], b->GetControlPoints()[i]);
        ASSERT_EQ(a->GetPolygonVertexCount(), b->GetPolygonVertexCount());
        for (int p = 0; p < a->GetPolygonCount(); ++p)
            for (int k = 0; k < a->GetPolygonSize(p); ++k) {
                // Corners are compared one by one, so the polygons must match in order and in
                // starting corner, not just in shape.
                EXPECT_EQ(a->GetPolygonVertex(p, k), b->GetPolygonVertex(p, k));
                FbxVector4 na, nb;
                ASSERT_TRUE(a->GetPolygonVertexNormal(p, k, na));
                ASSERT_TRUE(b->GetPolygonVertexNormal(p, k, nb));
                // Assimp writes the binary normals at float precision.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(na[c], nb[c], 1e-6);
                FbxVector2 ua, ub;
                bool ma = false, mb = false;
                ASSERT_TRUE(a->GetPolygonVertexUV(p, k, "", ua, ma));
                ASSERT_TRUE(b->GetPolygonVertexUV(p, k, "", ub, mb));
                // UVs and control points must match exactly; the normals alone get a tolerance.
                EXPECT_EQ(ua, ub);
            }
        // One side is turned into a std::string because comparing two char pointers would compare
        // addresses.
        EXPECT_EQ(binary.Node(name)->GetMaterial(0)->GetName(),
                  std::string(text.Node(name)->GetMaterial(0)->GetName()));
    }
}

} // namespace
