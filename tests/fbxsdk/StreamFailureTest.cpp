// A stream that fails gives a failed export with a reason, never a crash or a closed file.
#include "FbxTree.h"
#include "TestScenes.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

using namespace fbxsdk;
using Faults = fbxtest::MemoryStream::Faults;

namespace {

// Runs exports into a memory stream that fails at a chosen point and checks that failure shows up
// as a false result plus an error string. Each table row carries the faults to inject and whether
// Initialize or only the later Export should notice them. Plain tests then check that a large
// binary export does seek and reads back correctly, and that bad arguments or a broken mesh are
// refused.
struct FaultCase {
    const char* name;
    Faults faults;
    bool initializeFails;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase; without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// Large enough that the file goes to the stream in many writes and node headers are
// completed by seeking back.
fbxsdk::FbxScene* BigScene(fbxtest::ManagerHolder& h) {
    FbxScene* scene = FbxScene::Create(h.manager, "big");
    FbxNode* node = FbxNode::Create(h.manager, "n");
    // The size matters: with a much smaller grid the fifth write or third seek might never happen,
    // the export would succeed, and those cases would fail.
    node->AddNodeAttribute(fbxtest::BuildMesh(h.manager, fbxtest::GridSpec("grid", 300, 200, 2)));
    scene->GetRootNode()->AddChild(node);
    return scene;
}

} // namespace

class StreamFailureTest : public ::testing::TestWithParam<std::tuple<FaultCase, bool>> {};

TEST_P(StreamFailureTest, ExportFailsWithAnErrorString) {
    const FaultCase& c = std::get<0>(GetParam());
    const bool binary = std::get<1>(GetParam());
    fbxtest::ManagerHolder h;
    FbxScene* scene = BigScene(h);
    fbxtest::MemoryStream stream(c.faults);
    FbxExporter* exporter = FbxExporter::Create(h.manager, "");
    const int writer = binary ? FBXSDK_WRITER_FBX_BINARY : FBXSDK_WRITER_FBX_ASCII;
    const bool initialized = exporter->Initialize(&stream, nullptr, writer, nullptr);
    EXPECT_EQ(initialized, !c.initializeFails);
    // When opening fails, Export is skipped, so the error checked below must come from Initialize
    // itself.
    if (initialized) {
        EXPECT_FALSE(exporter->Export(scene));
    }
    EXPECT_TRUE(exporter->GetStatus().Error());
    EXPECT_STRNE(exporter->GetStatus().GetErrorString(), "");
    // In the Close case the fault lies in closing itself, so the count is checked only for the
    // other faults.
    if (!c.faults.close) {
        EXPECT_EQ(stream.closes, 0);
    }
}

// Six faults in two formats give twelve tests.
INSTANTIATE_TEST_SUITE_P(
    Faults, StreamFailureTest,
    ::testing::Combine(::testing::Values(FaultCase{"Open", Faults{true, 0, 0, false, false, false}, true},
                                         FaultCase{"FirstWrite", Faults{false, 1, 0, false, false, false}, false},
                                         FaultCase{"FifthWrite", Faults{false, 5, 0, false, false, false}, false},
                                         FaultCase{"Close", Faults{false, 0, 0, true, false, false}, false},
                                         FaultCase{"Flush", Faults{false, 0, 0, false, true, false}, false},
                                         FaultCase{"Position", Faults{false, 0, 0, false, false, true}, false}),
                       ::testing::Values(true, false)),
    [](const auto& info) {
        // Test names must be unique within the suite, hence the format suffix: FirstWriteBinary
        // and FirstWriteText.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Binary" : "Text");
    });

// Text files are written front to back and never seek.
INSTANTIATE_TEST_SUITE_P(
    SeekFaults, StreamFailureTest,
    ::testing::Combine(::testing::Values(FaultCase{"FirstSeek", Faults{false, 0, 1, false, false, false}, false},
                                         FaultCase{"ThirdSeek", Faults{false, 0, 3, false, false, false}, false}),
                       ::testing::Values(true)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "Binary"; });

TEST(StreamFailureTest, BinaryFilesSeekToCompleteLargeNodes) {
    fbxtest::ManagerHolder h;
    FbxScene* scene = BigScene(h);
    fbxtest::MemoryStream stream;
    ASSERT_TRUE(fbxtest::ExportScene(h.manager, scene, true, stream));
    // Confirms what the seek fault cases rely on: this scene makes the binary writer seek.
    EXPECT_GT(stream.seeks, 0);
    EXPECT_GT(stream.writes, 1);
    // The lengths completed by seeking are right: the record structure parses exactly, and
    // Assimp reads the mesh.
    const fbxtest::FbxTree tree = fbxtest::FbxTree::Parse(stream.bytes);
    EXPECT_EQ(tree.error, "");
    Assimp::Importer importer;
    // Flags of 0 request no post-processing, so faces are not triangulated and the count stays 300
    // * 200 = 60000. The importer owns the returned scene.
    const aiScene* s = importer.ReadFileFromMemory(stream.bytes.data(), stream.bytes.size(), 0, "fbx");
    ASSERT_NE(s, nullptr) << importer.GetErrorString();
    ASSERT_EQ(s->mNumMeshes, 1u);
    EXPECT_EQ(s->mMeshes[0]->mNumFaces, 300u * 200u);
}

TEST(ExporterTest, RefusesBadArguments) {
    fbxtest::ManagerHolder h;
    FbxExporter* exporter = FbxExporter::Create(h.manager, "");
    fbxtest::MemoryStream stream;
    EXPECT_FALSE(exporter->Initialize(nullptr, nullptr, -1, nullptr));
    EXPECT_FALSE(exporter->Initialize(&stream, nullptr, 7, nullptr));
    // Both refusals must come before the stream is opened.
    EXPECT_EQ(stream.opens, 0);
    EXPECT_FALSE(exporter->Export(FbxScene::Create(h.manager, "s")));
    EXPECT_STRNE(exporter->GetStatus().GetErrorString(), "");
    int data = 0;
    // The same writer value of -1 is accepted here, so the first refusal above was due to the null
    // stream. This must succeed, or Export(nullptr) below would fail merely for want of
    // initialization.
    ASSERT_TRUE(exporter->Initialize(&stream, &data, -1, nullptr));
    EXPECT_EQ(stream.openData, &data);
    EXPECT_FALSE(exporter->Export(nullptr));
}

TEST(ExporterTest, ACornerWithoutControlPointFailsTheExport) {
    fbxtest::ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxMesh* mesh = FbxMesh::Create(h.manager, "bad");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    // Three control points allow indices 0 to 2, so 3 is the first one out of range.
    for (int v : {0, 1, 3})
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    FbxNode* node = FbxNode::Create(h.manager, "n");
    node->AddNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    fbxtest::MemoryStream stream;
    std::string error;
    EXPECT_FALSE(fbxtest::ExportScene(h.manager, scene, true, stream, &error));
    // The message has to contain the mesh's name, so the user can find it.
    EXPECT_NE(error.find("bad"), std::string::npos);
    // Nothing may have been written, so the bad index has to be caught before output starts.
    EXPECT_TRUE(stream.bytes.empty());
}
