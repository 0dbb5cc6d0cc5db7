// Scene building and file writing: scene names and document information, normal and UV layers,
// and files the host must not overwrite.

#include "EncoderSupport.h"

#include <fbxsdk.h>
#include <gtest/gtest.h>

namespace {

using namespace encodertest;

// The tests look at the FBX scene in memory, between the call that builds it and the one that
// writes and drops it. sceneMesh keeps its encoder in a member because the mesh it returns belongs
// to that encoder's scene. The pointer is good only until finish or the next call of sceneMesh.
class Scene : public EncoderFixture {
protected:
    // The one FBX mesh of the scene made of one start shape whose one leaf is `mesh`. With shape
    // groups the scene stays open after encode, so it can be looked at; the encoder is `encoder`.
    fbxsdk::FbxMesh* sceneMesh(std::shared_ptr<mdrx::Mesh> const& mesh, std::map<std::wstring, Value> o) {
        // A new context drops the start shapes of an earlier call, so "lot" has index 0 each time.
        contextHolder.reset(new mdrx::GenerateContext());
        addShapeWith(L"lot", [mesh](size_t index) {
            return std::vector<std::shared_ptr<mdrx::Shape>>{leaf(index, geometry({mesh}))};
        });
        // These two are set after the caller's options and therefore override them. `o` is a copy,
        // so the caller's map does not change.
        o[L"createShapeGroups"] = true;
        o[L"meshGranularity"] = std::wstring(L"AS_GENERATED");
        encoderOptions = options(o);
        encoder.reset(new FBXEncoder(FBXEncoder::ID, encoderOptions.get(), &callbacks));
        encoder->init(context());
        encoder->encode(context(), 0);
        std::vector<fbxsdk::FbxMesh*> const meshes = meshesOf(encoder->getContext()->file->scene);
        // Null stands for no mesh as well as for several, so callers have to check it before use.
        return meshes.size() == 1 ? meshes[0] : nullptr;
    }

    // Declared before `encoder` and so destroyed after it, because the encoder is given a raw
    // pointer to these options.
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> encoderOptions;
    std::unique_ptr<FBXEncoder> encoder;
};

TEST_F(Scene, ScenesAreNamedByBaseNameAndCounterOrStartShapeAndCarryTheDocumentInformation) {
    std::wstring const START_SHAPE = L"START_SHAPE";
    struct Case {
        char const* label;
        std::map<std::wstring, Value> options;
        bool writeFirst; // a file was written before, so the counter is 1
        std::string scene;
        std::string vendor, application, version, subject, author;
    };
    // The scene name is "scene_", the base name, and then either the file counter or, with one
    // file per start shape, the start shape's name: "city" and "roof1" give "scene_city_roof1".
    // The same text serves as the document title. Options that are not set leave their document
    // fields empty.
    std::vector<Case> const cases = {
        {"defaults", {}, false, "scene_base_name_0", "", "", "", "", ""},
        {"no budget", {{L"memoryBudget", 0}}, false, "scene_base_name_0", "", "", "", "", ""},
        {"second file", {{L"createShapeGroups", true}}, true, "scene_base_name_1", "", "", "", "", ""},
        {"start shape",
         {{L"fileGranularity", START_SHAPE}, {L"baseName", std::wstring(L"city")}},
         false,
         "scene_city_roof1",
         "",
         "",
         "",
         "",
         ""},
        {"document",
         {{L"applicationVendor", std::wstring(L"Talo")},
          {L"applicationName", std::wstring(L"Modeller")},
          {L"applicationVersion", std::wstring(L"3.2")},
          {L"applicationString", std::wstring(L"city export")},
          {L"author", std::wstring(L"J\u00fcrg")}},
         false,
         "scene_base_name_0",
         "Talo",
         "Modeller",
         "3.2",
         "city export",
         "J\xC3\xBCrg"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with a new context, so that "roof1" is its only start shape.
        contextHolder.reset(new mdrx::GenerateContext());
        size_t const roof = addShape(L"roof1", 1);
        auto opts = options(c.options);
        FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
        e.init(context());
        FBXEncoder::Context& x = *e.getContext();
        // Encoding and writing one scene moves the counter from 0 to 1, which then shows in the
        // name of the scene made below.
        if (c.writeFirst) {
            e.encode(context(), roof);
            e.writeScene(x, nullptr);
        }
        // An update without prepared geometry still makes the scene.
        e.updateScene(x, context(), context().getInitialShape(roof));
        ASSERT_NE(x.file->scene, nullptr);
        EXPECT_STREQ(x.file->scene->GetName(), c.scene.c_str());
        fbxsdk::FbxDocumentInfo* info = x.file->scene->GetDocumentInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->GetTitle().Buffer(), c.scene.c_str());
        EXPECT_STREQ(info->Original_ApplicationVendor.Get().Buffer(), c.vendor.c_str());
        EXPECT_STREQ(info->Original_ApplicationName.Get().Buffer(), c.application.c_str());
        EXPECT_STREQ(info->Original_ApplicationVersion.Get().Buffer(), c.version.c_str());
        EXPECT_STREQ(info->GetSubject().Buffer(), c.subject.c_str());
        EXPECT_STREQ(info->GetAuthor().Buffer(), c.author.c_str());
        EXPECT_EQ(x.file->scene->GetGlobalSettings().GetSystemUnit(), fbxsdk::FbxSystemUnit::m);
        e.writeScene(x, L"roof1");
    }
}

TEST_F(Scene, ShapeGroupsGetANodeNamedAfterTheStartShape) {
    addShape(L"lot", 2);
    // AS_GENERATED keeps the two leaves as separate meshes, which gives the group node two
    // children.
    auto opts = options({{L"createShapeGroups", true}, {L"meshGranularity", std::wstring(L"AS_GENERATED")}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    e.encode(context(), 0);
    fbxsdk::FbxNode* root = e.getContext()->file->scene->GetRootNode();
    // Only the group node hangs directly under the root; the mesh nodes are one level further
    // down.
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "lot");
    EXPECT_EQ(root->GetChild(0)->GetChildCount(), 2);
    e.finish(context());
}

// A quad and a triangle with two normals: the quad's corners take 0, 0, 1, 1, the triangle's 1, 0, 1.
std::shared_ptr<mdrx::Mesh> twoNormalMesh() {
    mdrx::MeshBuilder mb;
    mb.setName(L"bent");
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0});
    // Normal 0 points along y and normal 1 along z.
    mb.addNormalCoords({0, 1, 0, 0, 0, 1});
    uint32_t const quadFace = mb.addFace();
    uint32_t const quadNormals[] = {0, 0, 1, 1};
    for (uint32_t i = 0; i < 4; ++i) {
        mb.addFaceVertexIndex(quadFace, i);
        mb.addFaceNormalIndex(quadFace, quadNormals[i]);
    }
    uint32_t const triangle = mb.addFace();
    // The triangle shares vertices 1 and 2 with the quad. At vertex 1 the quad uses normal 0 and
    // the triangle normal 1, so one normal per vertex could not represent this mesh.
    uint32_t const triangleVertices[] = {1, 4, 2};
    uint32_t const triangleNormals[] = {1, 0, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        mb.addFaceVertexIndex(triangle, triangleVertices[i]);
        mb.addFaceNormalIndex(triangle, triangleNormals[i]);
    }
    return mb.createShared();
}

TEST_F(Scene, NormalsAreIndexedOrOnePerCorner) {
    struct Case {
        std::wstring indexing;
        fbxsdk::FbxLayerElement::EReferenceMode reference;
        std::vector<double> direct; // y and z of each normal of the direct array
        std::vector<int> index;
    };
    // Both forms describe the same seven corners. INDEXED keeps the two normals and adds seven
    // indices. SEPARATED writes out a normal per corner, 14 numbers in the table, and has no
    // indices: the triangle's 1, 0, 1 become (0, 1), (1, 0), (0, 1).
    std::vector<Case> const cases = {
        {L"INDEXED", fbxsdk::FbxLayerElement::eIndexToDirect, {1, 0, 0, 1}, {0, 0, 1, 1, 1, 0, 1}},
        {L"SEPARATED", fbxsdk::FbxLayerElement::eDirect, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.indexing.begin(), c.indexing.end()));
        // Normals are passed through and merging is off, because merged or renumbered entries
        // would no longer match the arrays in the table.
        fbxsdk::FbxMesh* mesh = sceneMesh(twoNormalMesh(), {{L"normalsIndexing", c.indexing},
                                                            {L"vertexNormals", std::wstring(L"PASS")},
                                                            {L"mergeNormals", false},
                                                            {L"mergeVertices", false}});
        ASSERT_NE(mesh, nullptr);
        fbxsdk::FbxLayerElementNormal const* normals = mesh->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), fbxsdk::FbxLayerElement::eByPolygonVertex);
        EXPECT_EQ(normals->GetReferenceMode(), c.reference);
        std::vector<double> direct;
        for (int i = 0; i < normals->GetDirectArray().GetCount(); ++i) {
            fbxsdk::FbxVector4 const n = normals->GetDirectArray().GetAt(i);
            // Both normals have x = 0, so the table leaves it out and it is checked here, together
            // with w.
            EXPECT_EQ(n[0], 0.0);
            EXPECT_EQ(n[3], 1.0);
            direct.push_back(n[1]);
            direct.push_back(n[2]);
        }
        EXPECT_EQ(direct, c.direct);
        std::vector<int> index;
        for (int i = 0; i < normals->GetIndexArray().GetCount(); ++i)
            index.push_back(normals->GetIndexArray().GetAt(i));
        EXPECT_EQ(index, c.index);
        // `mesh` and `normals` must not be used after this, as the scene they belong to is gone.
        encoder->finish(context());
    }
}

// A quad with UV sets 0 and 2 and nothing in set 1 between them.
std::shared_ptr<mdrx::Mesh> gappedUVMesh() {
    mdrx::MeshBuilder mb;
    mb.setName(L"gapped");
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    mb.addUVCoords(0, {0, 0, 1, 0, 1, 1, 0, 1});
    // Set 2 has two coordinates where set 0 has four, so the array sizes show which set ended up
    // in a layer.
    mb.addUVCoords(2, {0.5, 0.5, 0.25, 0.25});
    uint32_t const f = mb.addFace();
    uint32_t const second[] = {0, 1, 1, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        mb.addFaceVertexIndex(f, i);
        mb.addFaceUVIndex(f, 0, i);
        mb.addFaceUVIndex(f, 2, second[i]);
    }
    return mb.createShared();
}

TEST_F(Scene, UVSetsNoneFirstOrAllAndAnEmptySetBetween) {
    struct Case {
        std::wstring coordinates;
        int layers;
        std::vector<std::string> names; // per layer, "" for a layer without UVs
        std::vector<int> pairs;         // direct array entries per layer
    };
    // A layer's number is the number of its UV set. With ALL the empty set 1 therefore keeps its
    // place as a layer without UVs, and set 2 does not move down. NONE still leaves one layer.
    std::vector<Case> const cases = {
        {L"NONE", 1, {""}, {0}},
        {L"FIRST", 1, {"uvSet0"}, {4}},
        {L"ALL", 3, {"uvSet0", "", "uvSet2"}, {4, 0, 2}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.coordinates.begin(), c.coordinates.end()));
        // Merging is off so that the direct arrays keep the four and two entries they were built
        // with.
        fbxsdk::FbxMesh* mesh =
            sceneMesh(gappedUVMesh(), {{L"textureCoordinates", c.coordinates}, {L"mergeTexcoords", false}});
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), c.layers);
        for (int k = 0; k < c.layers; ++k) {
            fbxsdk::FbxLayerElementUV const* uv = mesh->GetLayer(k)->GetUVs(fbxsdk::FbxLayerElement::eTextureDiffuse);
            // A layer without UVs gives null here, so the loop has to go on before the pointer is
            // used.
            if (c.names[k].empty()) {
                EXPECT_EQ(uv, nullptr) << k;
                continue;
            }
            ASSERT_NE(uv, nullptr) << k;
            EXPECT_STREQ(uv->GetName(), c.names[k].c_str());
            EXPECT_EQ(uv->GetMappingMode(), fbxsdk::FbxLayerElement::eByPolygonVertex);
            EXPECT_EQ(uv->GetReferenceMode(), fbxsdk::FbxLayerElement::eIndexToDirect);
            EXPECT_EQ(uv->GetDirectArray().GetCount(), c.pairs[k]) << k;
            // There is one index per corner of the quad, however many coordinates the set has: set
            // 2 reaches its two entries through 0, 1, 1, 0.
            EXPECT_EQ(uv->GetIndexArray().GetCount(), 4) << k;
        }
        encoder->finish(context());
    }
}

TEST_F(Scene, AFileTheHostMustNotOverwriteIsSkippedAndTheNextFileTakesTheNextNumber) {
    addShape(L"a", 1);
    addShape(L"b", 1);
    // Only the first file is refused; the second has another name and opens normally.
    callbacks.openFailures[L"base_name_0.fbx"] = mdr::STATUS_FILE_ALREADY_EXISTS;
    auto opts = options({{L"existingFiles", std::wstring(L"SKIP")}, {L"createShapeGroups", true}});
    FBXEncoder e(FBXEncoder::ID, opts.get(), &callbacks);
    e.init(context());
    FBXEncoder::Context& x = *e.getContext();
    e.encode(context(), 0);
    e.writeScene(x, nullptr);
    EXPECT_EQ(logged(mdr::LOG_WARNING, "Encoder 'com.talo.mdr.codecs.FBXEncoder' : must not override, skipping write "
                                       "operation of 'base_name_0.fbx'."),
              1u);
    EXPECT_TRUE(loggedStarting(mdr::LOG_ERROR, "").empty());
    // The counter goes up although nothing was written. If it stayed at 0, the next scene would
    // ask for the refused name again. The scene, its manager and the collected start shapes are
    // dropped as after a real write, so nothing of "a" gets into the next file.
    EXPECT_EQ(x.fileCounter, 1);
    EXPECT_EQ(x.file->scene, nullptr);
    EXPECT_EQ(x.file->fbxManager.manager, nullptr);
    EXPECT_TRUE(x.file->initialShapeIndices.empty());

    e.encode(context(), 1);
    EXPECT_STREQ(x.file->scene->GetName(), "scene_base_name_1");
    // finish writes the scene that is still open.
    e.finish(context());
    EXPECT_EQ(callbacks.names(), std::vector<std::wstring>{L"base_name_1.fbx"});
    // `opens` holds the refused attempt too, while names() lists only what was written. Both
    // attempts must carry the mode that the SKIP option stands for.
    ASSERT_EQ(callbacks.opens.size(), 2u);
    for (auto const& o : callbacks.opens)
        EXPECT_EQ(o.second, mdr::SimpleOutputCallbacks::OPENMODE_NEVER_OVERWRITE);
}

} // namespace
