// Scenes written by the library's writers, binary and text, read back equal: every property of
// every object, node tree, meshes with all their layers, materials, textures and embedded media.
#include "ImportSupport.h"
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <strings.h>
#include <unistd.h>

using namespace fbxsdk;
using readertest::ImportedScene;

namespace {

// Every property of `a` has its value in `b` (found by its full name).
void ExpectSameProperties(const FbxObject& a, const FbxObject& b) {
    // The traces nest: a failure deep in the tree prints the chain of nodes, then the mesh or
    // object, then the property. Only the properties of `a` are walked, so one that `b` alone has
    // does not fail the check.
    SCOPED_TRACE(std::string("object ") + a.GetName());
    for (FbxProperty p = a.GetFirstProperty(); p.IsValid(); p = a.GetNextProperty(p)) {
        const std::string name = p.GetHierarchicalName().Buffer();
        SCOPED_TRACE(name);
        const FbxProperty q = b.FindProperty(name.c_str());
        // A fatal check leaves only this function: the remaining properties of this object are
        // skipped, while the caller goes on with its next check.
        ASSERT_TRUE(q.IsValid());
        // The type of the property in `a` picks the comparison, and `q` is read as the same C++
        // type. The stored type of `q` itself is not compared.
        switch (p.GetPropertyDataType().GetType()) {
        case eFbxDouble2:
        case eFbxDouble3:
        case eFbxDouble4:
            EXPECT_EQ(p.Get<FbxDouble4>(), q.Get<FbxDouble4>());
            break;
        case eFbxString:
        case eFbxDateTime:
            if (name == "ShadingModel") // the writer stores it in lower case
                EXPECT_EQ(strcasecmp(p.Get<FbxString>().Buffer(), q.Get<FbxString>().Buffer()), 0);
            else
                EXPECT_EQ(p.Get<FbxString>(), q.Get<FbxString>());
            break;
        case eFbxFloat:
        case eFbxDouble:
        case eFbxDistance:
            EXPECT_EQ(p.Get<double>(), q.Get<double>());
            break;
        // No value is compared for these kinds, but the break leaves only the switch, so the
        // objects connected to such a property are still compared below.
        case eFbxUndefined:
        case eFbxReference:
        case eFbxBlob:
            break;
        default:
            // Whole numbers, booleans and enumerations all end here. Real types need their own
            // cases above, since reading them as long long would drop the fraction and let 0.25
            // equal 0.75.
            EXPECT_EQ(p.Get<long long>(), q.Get<long long>());
            break;
        }
        // The same objects, by name, connected to the property.
        ASSERT_EQ(p.GetSrcObjectCount(), q.GetSrcObjectCount());
        // Objects are paired by index, so the order of the connections has to survive as well. The
        // count check above keeps the index valid on both sides.
        for (int i = 0; i < p.GetSrcObjectCount(); ++i)
            EXPECT_STREQ(p.GetSrcObject(i)->GetName(), q.GetSrcObject(i)->GetName());
    }
}

// Compares two arrays entry by entry. The count check has to be fatal, because the loop runs to
// the count of `a` and would otherwise index past a shorter `b`.
template <class T>
void ExpectSameArray(const FbxLayerElementArrayTemplate<T>& a, const FbxLayerElementArrayTemplate<T>& b) {
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
        EXPECT_EQ(a.GetAt(i), b.GetAt(i)) << i;
}

// T has to be the value type of the element passed in, FbxVector2 for UVs or bool for holes,
// because the casts below are static and nothing checks them at run time.
template <class T> void ExpectSameElement(const FbxLayerElement* a, const FbxLayerElement* b) {
    // Either both elements exist or neither does; after this, testing `a` alone is enough before
    // both are dereferenced.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_STREQ(a->GetName(), b->GetName());
    EXPECT_EQ(a->GetMappingMode(), b->GetMappingMode());
    const auto& ta = static_cast<const FbxLayerElementTemplate<T>&>(*a);
    const auto& tb = static_cast<const FbxLayerElementTemplate<T>&>(*b);
    // For materials T is a pointer, and pointers from two separate scenes can't be equal. The
    // index array is still compared here, and ExpectSameNode compares the materials themselves.
    if (a->GetType() != FbxLayerElement::eMaterial)
        ExpectSameArray(ta.GetDirectArray(), tb.GetDirectArray());
    if (a->GetReferenceMode() != FbxLayerElement::eDirect) {
        // Only the presence of an index is required: one indexed reference mode may come back as
        // another as long as the index values agree.
        EXPECT_NE(b->GetReferenceMode(), FbxLayerElement::eDirect);
        ExpectSameArray(ta.GetIndexArray(), tb.GetIndexArray());
    }
}

void ExpectSameMesh(const FbxMesh& a, const FbxMesh& b) {
    SCOPED_TRACE(std::string("mesh ") + a.GetName());
    EXPECT_STREQ(a.GetName(), b.GetName());
    ExpectSameProperties(a, b);
    // GetControlPoints gives a plain array without bounds, so the counts must agree before the
    // loop indexes both.
    ASSERT_EQ(a.GetControlPointsCount(), b.GetControlPointsCount());
    for (int i = 0; i < a.GetControlPointsCount(); ++i)
        EXPECT_EQ(a.GetControlPoints()[i], b.GetControlPoints()[i]);
    ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount());
    for (int p = 0; p < a.GetPolygonCount(); ++p) {
        // Checked for each polygon, because equal polygon counts still allow different sizes, and
        // the corner loop uses the size from `a` for both meshes.
        ASSERT_EQ(a.GetPolygonSize(p), b.GetPolygonSize(p));
        EXPECT_EQ(a.GetPolyHoleInfo(p), b.GetPolyHoleInfo(p));
        for (int k = 0; k < a.GetPolygonSize(p); ++k)
            EXPECT_EQ(a.GetPolygonVertex(p, k), b.GetPolygonVertex(p, k));
    }
    ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
    // Layers are paired by position, so an element that moved to another layer shows up as null on
    // one side. Only the six element kinds listed here are compared.
    for (int l = 0; l < a.GetLayerCount(); ++l) {
        SCOPED_TRACE(l);
        const FbxLayer* la = a.GetLayer(l);
        const FbxLayer* lb = b.GetLayer(l);
        ExpectSameElement<FbxVector4>(la->GetNormals(), lb->GetNormals());
        ExpectSameElement<FbxVector2>(la->GetUVs(), lb->GetUVs());
        ExpectSameElement<FbxSurfaceMaterial*>(la->GetMaterials(), lb->GetMaterials());
        ExpectSameElement<bool>(la->GetHole(), lb->GetHole());
        ExpectSameElement<FbxVector4>(la->GetVertexColors(), lb->GetVertexColors());
        ExpectSameElement<int>(la->GetSmoothing(), lb->GetSmoothing());
    }
}

// Compares a node and, by recursion, everything below it. Materials and children are paired by
// index, so their order matters. Of the node attributes, only a mesh is compared in depth.
void ExpectSameNode(const FbxNode& a, const FbxNode& b) {
    SCOPED_TRACE(std::string("node ") + a.GetName());
    EXPECT_STREQ(a.GetName(), b.GetName());
    ExpectSameProperties(a, b);
    ASSERT_EQ(a.GetMaterialCount(), b.GetMaterialCount());
    for (int m = 0; m < a.GetMaterialCount(); ++m) {
        // The class is checked separately from the properties, since a Phong material read back as
        // another class could still hold each property looked for.
        EXPECT_EQ(a.GetMaterial(m)->Is<FbxSurfacePhong>(), b.GetMaterial(m)->Is<FbxSurfacePhong>());
        ExpectSameProperties(*a.GetMaterial(m), *b.GetMaterial(m));
    }
    ASSERT_EQ(a.GetMesh() == nullptr, b.GetMesh() == nullptr);
    if (a.GetMesh())
        ExpectSameMesh(*a.GetMesh(), *b.GetMesh());
    // When the counts differ, only this node's children are skipped; the recursion continues with
    // its siblings.
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount());
    for (int i = 0; i < a.GetChildCount(); ++i)
        ExpectSameNode(*a.GetChild(i), *b.GetChild(i));
}

// Indexes the objects of class T by name, so two scenes can be matched whatever order they list
// them in. Objects with the same name collapse into one entry, the last one found. The pointers
// still belong to the scene.
template <class T> std::map<std::string, const T*> ByName(const FbxScene& scene) {
    std::map<std::string, const T*> out;
    for (int i = 0; i < scene.GetSrcObjectCount<T>(); ++i)
        out[scene.GetSrcObject<T>(i)->GetName()] = scene.GetSrcObject<T>(i);
    return out;
}

// Each test runs twice, with true for binary and false for text. SetUp builds the sample, writes
// it to memory and reads it into a second scene, so a test body only compares `sample` with
// `read`.
class RoundTrip : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fbxtest::BuildSampleScene(sample);
        FbxScene* scene = sample.scene;
        FbxManager* m = sample.holder.manager;
        scene->GetGlobalSettings().SetAxisSystem(FbxAxisSystem::MayaZUp);
        scene->GetDocumentInfo()->SetTitle("round trip");
        scene->GetDocumentInfo()->SetAuthor("reader tests");
        // A node with the rest of the transform model and a mesh with holes.
        fbxtest::MeshSpec holey = fbxtest::GridSpec("holeyMesh", 3, 1, 1);
        // One flag is set between two that are not, so flags shifted by one polygon would not
        // compare equal.
        holey.holes = {false, true, false};
        FbxNode* n = FbxNode::Create(m, "pivoted");
        n->AddNodeAttribute(fbxtest::BuildMesh(m, holey));
        // The vectors set here all differ from each other, so two transform properties swapped on
        // the way out or back would be noticed.
        n->RotationPivot.Set(FbxDouble3(1, 2, 3));
        n->ScalingPivot.Set(FbxDouble3(-1, 0, 1));
        n->RotationOffset.Set(FbxDouble3(0.5, 0, 0));
        n->PreRotation.Set(FbxDouble3(10, 20, 30));
        n->PostRotation.Set(FbxDouble3(5, 0, 0));
        n->RotationActive.Set(true);
        n->RotationOrder.Set(4);
        n->InheritType.Set(2);
        n->GeometricTranslation.Set(FbxDouble3(0, 0, 1));
        n->GeometricScaling.Set(FbxDouble3(2, 2, 2));
        n->SetVisibility(false);
        // A property created on the node rather than a member of FbxNode, so it comes back only if
        // the file itself carries its definition.
        FbxProperty::Create(n, FbxStringDT, "userNote").Set("kept");
        scene->GetRootNode()->AddChild(n);

        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // `read` without checking it again.
        ASSERT_TRUE(fbxtest::ExportScene(m, scene, GetParam(), written, &error)) << error;
        read.Import(std::vector<char>(written.bytes.begin(), written.bytes.end()));
        ASSERT_TRUE(read.imported) << read.Status();
    }

    fbxtest::SampleScene sample;
    fbxtest::MemoryStream written;
    ImportedScene read;
};

TEST_P(RoundTrip, EverythingWrittenComesBack) {
    // The importer is not told the encoding by the test; it has to agree with the one the scene
    // was written in.
    EXPECT_EQ(read.importer->IsBinary(), GetParam());
    EXPECT_EQ(read.importer->GetFileVersion(), 7700);
    ExpectSameProperties(sample.scene->GetGlobalSettings(), read.scene->GetGlobalSettings());
    EXPECT_EQ(read.scene->GetGlobalSettings().GetAxisSystem(), FbxAxisSystem::MayaZUp);
    EXPECT_EQ(read.scene->GetGlobalSettings().GetSystemUnit(), FbxSystemUnit::m);
    EXPECT_EQ(read.scene->GetDocumentInfo()->GetTitle(), "round trip");
    EXPECT_EQ(read.scene->GetDocumentInfo()->GetAuthor(), "reader tests");
    ExpectSameNode(*sample.scene->GetRootNode(), *read.scene->GetRootNode());
    // The grid nodes share one mesh again.
    EXPECT_EQ(read.Node("gridA")->GetMesh(), read.Node("gridB")->GetMesh());
    // Compares the evaluated matrices, all 16 entries, and not only the stored properties, so
    // pivots, offsets, rotation order and inheritance are checked in combination.
    for (const char* name : {"gridB", "prism", "pivoted"})
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(read.Node(name)->EvaluateGlobalTransform().Get(r, c),
                            sample.scene->GetRootNode()->FindChild(name)->EvaluateGlobalTransform().Get(r, c), 1e-12);
}

TEST_P(RoundTrip, TexturesLayersAndAnimationObjects) {
    const auto textures = ByName<FbxFileTexture>(*sample.scene);
    const auto readTextures = ByName<FbxFileTexture>(*read.scene);
    // Equal map sizes, together with each name being found in the loop, mean that both scenes hold
    // the same set of names.
    ASSERT_EQ(textures.size(), readTextures.size());
    for (const auto& [name, t] : textures) {
        SCOPED_TRACE(name);
        // Must be fatal, because at() below throws for a missing name.
        ASSERT_TRUE(readTextures.count(name));
        const FbxFileTexture* r = readTextures.at(name);
        EXPECT_STREQ(t->GetFileName(), r->GetFileName());
        ExpectSameProperties(*t, *r);
        ASSERT_NE(r->GetVideo(), nullptr); // the writer gives each file a video
    }
    const auto layered = ByName<FbxLayeredTexture>(*sample.scene);
    const auto readLayered = ByName<FbxLayeredTexture>(*read.scene);
    ASSERT_EQ(readLayered.size(), 1u);
    const FbxLayeredTexture* a = layered.begin()->second;
    const FbxLayeredTexture* b = readLayered.begin()->second;
    ASSERT_EQ(a->GetLayerCount(), b->GetLayerCount());
    for (int i = 0; i < a->GetLayerCount(); ++i) {
        FbxLayeredTexture::EBlendMode ma, mb;
        double aa, ab;
        // The getters fill their argument and report success separately; the values are
        // uninitialised until both calls have returned true.
        ASSERT_TRUE(a->GetTextureBlendMode(i, ma) && b->GetTextureBlendMode(i, mb));
        EXPECT_EQ(ma, mb);
        ASSERT_TRUE(a->GetTextureAlpha(i, aa) && b->GetTextureAlpha(i, ab));
        EXPECT_EQ(aa, ab);
        // Source texture i belongs to layer i, so this also ties the blend mode and alpha compared
        // above to the right texture.
        EXPECT_STREQ(a->GetSrcObject<FbxFileTexture>(i)->GetName(), b->GetSrcObject<FbxFileTexture>(i)->GetName());
    }
    const auto stacks = ByName<FbxAnimStack>(*read.scene);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks.begin()->second->GetMemberCount<FbxAnimLayer>(), 1);
}

// Embedded media: the bytes of each file come back through the read callback.
struct Captured {
    // Keyed by the name handed to the callback; a second call with the same name replaces the
    // first.
    std::map<std::string, std::string> files;
    // Static, so that it can be registered as a plain function; the `user` pointer given at
    // registration brings back the object. The bytes are copied, so nothing depends on `data`
    // after the call.
    static FbxCallback::State Read(void* user, FbxClassId, const char* name, const void* data, size_t size) {
        static_cast<Captured*>(user)->files[name] = std::string(static_cast<const char*>(data), size);
        return FbxCallback::eHandled;
    }
};

TEST_P(RoundTrip, EmbeddedFilesComeBackByteForByte) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("reader-embed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::map<std::string, std::string> contents;
    int k = 0;
    for (const auto& [name, t] : ByName<FbxFileTexture>(*sample.scene)) {
        const std::string path = (dir / (name + ".png")).string();
        // The size uses k before the increment and the fill below uses it after. The first file
        // has 1000 bytes starting 1, 8, 15, the second 1037 bytes starting 2, 9, 16, so no two
        // files can be mistaken for each other.
        std::string bytes(1000 + 37 * k++, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + k);
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before the export reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        // ByName hands out const pointers, but the textures belong to this test's own sample scene
        // and may be changed. Emptying the relative name leaves the absolute path as the only name
        // for the file.
        const_cast<FbxFileTexture*>(t)->SetFileName(path.c_str());
        const_cast<FbxFileTexture*>(t)->SetRelativeFileName("");
        contents[path] = bytes;
    }
    fbxtest::MemoryStream out;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(sample.holder.manager, sample.scene, GetParam(), out, &error, true)) << error;
    // Deleted after the export and before the import, so the bytes that come back can only be
    // those inside the written stream.
    std::filesystem::remove_all(dir);
    ImportedScene again;
    Captured captured;
    // Made in the manager of the importing scene and registered before Import, which delivers the
    // files while it runs.
    FbxEmbeddedFileCallback* callback = FbxEmbeddedFileCallback::Create(again.manager, "EmbeddedFileCallback");
    callback->RegisterReadFunction(&Captured::Read, &captured);
    again.Import(std::vector<char>(out.bytes.begin(), out.bytes.end()), callback);
    ASSERT_TRUE(again.imported) << again.Status();
    // Map equality covers the paths as well as the bytes, and fails on a missing or an additional
    // file.
    EXPECT_EQ(captured.files, contents);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Text"; });

} // namespace

namespace {

// A mesh large enough that its arrays decode side by side on several threads reads back equal.
TEST(RoundTripLarge, LargeMeshReadsBackEqual) {
    fbxtest::ManagerHolder holder;
    FbxScene* scene = FbxScene::Create(holder.manager, "");
    fbxtest::MeshSpec spec = fbxtest::GridSpec("bigGrid", 250, 250, 2);
    FbxNode* node = FbxNode::Create(scene, "big");
    node->AddNodeAttribute(fbxtest::BuildMesh(holder.manager, spec));
    scene->GetRootNode()->AddChild(node);
    fbxtest::MemoryStream out;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(holder.manager, scene, true, out, &error)) << error;
    // The bound is 4,194,304 bytes. It keeps the test honest: if the grid or the encoding shrank,
    // this would fail instead of quietly testing a small file.
    ASSERT_GT(out.bytes.size(), size_t(4) << 20);
    ImportedScene read(std::vector<char>(out.bytes.begin(), out.bytes.end()));
    ASSERT_TRUE(read.imported) << read.Status();
    ExpectSameMesh(*node->GetMesh(), *read.Node("big")->GetMesh());
}

} // namespace
