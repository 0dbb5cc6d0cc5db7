// Scenes built through the API, written in both formats and read back with Assimp.
#include "TestScenes.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace fbxsdk;
using fbxtest::ManagerHolder;
using fbxtest::MeshSpec;

namespace {

// Searches depth first, the node itself before its children, so of several nodes with one name the
// first in that order wins. The start node must not be null; a name found nowhere gives null,
// which callers rule out before they rely on the result.
const aiNode* Find(const aiNode* n, const std::string& name) {
    if (name == n->mName.C_Str())
        return n;
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        if (const aiNode* f = Find(n->mChildren[i], name))
            return f;
    return nullptr;
}

// Translation shows the swap: its x is a[0][3] on Assimp's side and f.Get(3, 0) on the other. The
// tolerance leaves room for Assimp's single precision floats against doubles.
void ExpectMatrix(const aiMatrix4x4& a, const FbxAMatrix& f) {
    // Assimp's rows are the FBX matrix's columns.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a[r][c], f.Get(c, r), 1e-5) << r << "," << c;
}

// Compares an imported mesh with the spec it was built from, one vertex per polygon corner. uvSets
// gives, for each channel Assimp should have, the index of the spec's set behind it: {0, 2} means
// channel 0 holds set 0 and channel 1 holds set 2. An ASSERT here leaves this function only, and
// the calling test goes on.
void ExpectMesh(const aiMesh* mesh, const MeshSpec& spec, const std::vector<int>& uvSets) {
    size_t corners = 0;
    for (const auto& p : spec.polygons)
        corners += p.size();
    // The loops below index the spec and the mesh side by side, so differing counts must stop the
    // function before any element is read.
    ASSERT_EQ(mesh->mNumFaces, spec.polygons.size());
    ASSERT_EQ(mesh->mNumVertices, corners);
    ASSERT_TRUE(mesh->HasNormals());
    // Counts corners over the whole mesh and is not reset per face: after a first face of four
    // corners the second starts at k = 4. Positions are looked up by control point, texture
    // coordinates by this corner number.
    size_t k = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        ASSERT_EQ(mesh->mFaces[f].mNumIndices, spec.polygons[f].size()) << "face " << f;
        for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c, ++k) {
            const unsigned v = mesh->mFaces[f].mIndices[c];
            const int point = spec.polygons[f][c];
            EXPECT_NEAR(mesh->mVertices[v].x, spec.points[3 * point], 1e-6);
            EXPECT_NEAR(mesh->mVertices[v].y, spec.points[3 * point + 1], 1e-6);
            EXPECT_NEAR(mesh->mVertices[v].z, spec.points[3 * point + 2], 1e-6);
            const FbxVector4 n = fbxtest::SpecNormal(spec, k, point);
            EXPECT_NEAR(mesh->mNormals[v].x, n[0], 1e-6);
            EXPECT_NEAR(mesh->mNormals[v].z, n[2], 1e-6);
            for (size_t ch = 0; ch < uvSets.size(); ++ch) {
                const auto& uv = spec.uvSets[static_cast<size_t>(uvSets[ch])];
                ASSERT_TRUE(mesh->HasTextureCoords(static_cast<unsigned>(ch)));
                EXPECT_NEAR(mesh->mTextureCoords[ch][v].x, uv[2 * k], 1e-6);
                EXPECT_NEAR(mesh->mTextureCoords[ch][v].y, uv[2 * k + 1], 1e-6);
            }
        }
    }
    // The channel after the last expected one must be empty, so a set that should have been left
    // out cannot slip in behind the others.
    EXPECT_FALSE(mesh->HasTextureCoords(static_cast<unsigned>(uvSets.size())));
    for (size_t ch = 0; ch < uvSets.size(); ++ch) {
        ASSERT_TRUE(mesh->HasTextureCoordsName(static_cast<unsigned>(ch)));
        EXPECT_EQ(std::string(mesh->GetTextureCoordsName(static_cast<unsigned>(ch))->C_Str()),
                  "uvSet" + std::to_string(uvSets[ch]));
    }
}

// First material of that name, or null when there is none. Tests look materials up by name so that
// they do not depend on the order Assimp lists them in.
const aiMaterial* MaterialNamed(const aiScene* s, const std::string& name) {
    for (unsigned i = 0; i < s->mNumMaterials; ++i)
        if (name == s->mMaterials[i]->GetName().C_Str())
            return s->mMaterials[i];
    return nullptr;
}

} // namespace

// The parameter is handed to ExportScene as its format switch: true for binary, false for text.
class ReadBackTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReadBackTest, AssimpReadsWhatWentIn) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    fbxtest::MemoryStream stream;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(b.holder.manager, b.scene, GetParam(), stream, &error)) << error;
    EXPECT_EQ(stream.closes, 1);

    // The importer owns the scene, so s and everything reached through it is valid only while the
    // importer lives. Flags of 0 ask for no post-processing, which keeps polygons untriangulated
    // and vertices unjoined, as ExpectMesh needs; "fbx" names the format, as memory has no file
    // extension.
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFileFromMemory(stream.bytes.data(), stream.bytes.size(), 0, "fbx");
    ASSERT_NE(s, nullptr) << importer.GetErrorString();

    // Hierarchy and transforms.
    const aiNode* group = Find(s->mRootNode, "group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mParent, s->mRootNode);
    ExpectMatrix(group->mTransformation, b.groupTransform);
    std::vector<std::string> children;
    for (unsigned i = 0; i < group->mNumChildren; ++i)
        children.push_back(group->mChildren[i]->mName.C_Str());
    // Comparing whole vectors checks the number and the order of the children as well as their
    // names.
    EXPECT_EQ(children, (std::vector<std::string>{"gridA", "gridB", "prism"}));
    ExpectMatrix(Find(s->mRootNode, "gridA")->mTransformation, FbxAMatrix());
    ExpectMatrix(Find(s->mRootNode, "gridB")->mTransformation, b.gridTransform);

    // Meshes: the grid once for both nodes, the prism with its pentagon and triangle.
    const aiNode* gridA = Find(s->mRootNode, "gridA");
    const aiNode* gridB = Find(s->mRootNode, "gridB");
    const aiNode* prism = Find(s->mRootNode, "prism");
    ASSERT_EQ(gridA->mNumMeshes, 1u);
    ASSERT_EQ(gridB->mNumMeshes, 1u);
    ASSERT_EQ(prism->mNumMeshes, 1u);
    // Three nodes but two meshes: the grid is stored once, and both grid nodes hold the same mesh
    // index.
    EXPECT_EQ(s->mNumMeshes, 2u);
    EXPECT_EQ(gridA->mMeshes[0], gridB->mMeshes[0]);
    // The grid's set 1 is not expected back, so its set 2 moves up into channel 1 but keeps the
    // name uvSet2.
    ExpectMesh(s->mMeshes[gridA->mMeshes[0]], b.grid, {0, 2});
    ExpectMesh(s->mMeshes[prism->mMeshes[0]], b.prism, {0});

    // Materials, colours and textures.
    const aiMaterial* phong = MaterialNamed(s, "shiny_mat");
    const aiMaterial* lambert = MaterialNamed(s, "plain_mat");
    ASSERT_NE(phong, nullptr);
    ASSERT_NE(lambert, nullptr);
    EXPECT_EQ(s->mMaterials[s->mMeshes[gridA->mMeshes[0]]->mMaterialIndex], phong);
    EXPECT_EQ(s->mMaterials[s->mMeshes[prism->mMeshes[0]]->mMaterialIndex], lambert);
    aiColor3D c;
    ASSERT_EQ(phong->Get(AI_MATKEY_COLOR_DIFFUSE, c), aiReturn_SUCCESS);
    EXPECT_NEAR(c.r, b.phongColour[0], 1e-6);
    EXPECT_NEAR(c.b, b.phongColour[2], 1e-6);
    ASSERT_EQ(phong->Get(AI_MATKEY_COLOR_SPECULAR, c), aiReturn_SUCCESS);
    EXPECT_NEAR(c.g, b.specular[1], 1e-6);
    ASSERT_EQ(lambert->Get(AI_MATKEY_COLOR_DIFFUSE, c), aiReturn_SUCCESS);
    EXPECT_NEAR(c.g, b.lambertColour[1], 1e-6);
    aiString path;
    ASSERT_EQ(phong->GetTexture(aiTextureType_DIFFUSE, 0, &path), aiReturn_SUCCESS);
    EXPECT_STREQ(path.C_Str(), "textures/colour.png");
    ASSERT_EQ(lambert->GetTextureCount(aiTextureType_DIFFUSE), 2u);
    ASSERT_EQ(lambert->GetTexture(aiTextureType_DIFFUSE, 1, &path), aiReturn_SUCCESS);
    EXPECT_STREQ(path.C_Str(), "/textures/b.png"); // no relative name: the full one stands in
}

TEST(ReadBackBinaryTest, ManyMeshesReadBackThroughOneCompressor) {
    // Every array of the file goes through one compressor, its state reset between streams;
    // each grid is moved so that no two meshes hold the same numbers.
    ManagerHolder holder;
    FbxScene* scene = FbxScene::Create(holder.manager, "many");
    std::vector<MeshSpec> specs;
    for (int k = 0; k < 24; ++k) {
        MeshSpec spec = fbxtest::GridSpec("grid" + std::to_string(k), 20 + k % 3, 20, 2);
        for (size_t i = 0; i < spec.points.size(); i += 3) {
            // Points lie flat as x, y, z, hence the step of three. Both offsets are multiples of a
            // quarter and so exact in single precision; near 724.5, the shift for k = 23,
            // neighbouring floats are about 6e-5 apart, and a shift that had to be rounded would
            // miss ExpectMesh's 1e-6.
            spec.points[i] += 31.5 * k;
            spec.points[i + 2] -= 0.25 * k;
        }
        FbxNode* node = FbxNode::Create(holder.manager, ("node" + std::to_string(k)).c_str());
        node->SetNodeAttribute(fbxtest::BuildMesh(holder.manager, spec));
        scene->GetRootNode()->AddChild(node);
        // Stored after the shift, so specs[k] holds the numbers that node k's mesh was built from.
        specs.push_back(spec);
    }
    fbxtest::MemoryStream stream;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(holder.manager, scene, true, stream, &error)) << error;

    Assimp::Importer importer;
    const aiScene* s = importer.ReadFileFromMemory(stream.bytes.data(), stream.bytes.size(), 0, "fbx");
    ASSERT_NE(s, nullptr) << importer.GetErrorString();
    for (size_t k = 0; k < specs.size(); ++k) {
        // Adds the grid's name to failures reported inside ExpectMesh, which would otherwise not
        // tell which of the 24 meshes was wrong.
        SCOPED_TRACE(specs[k].name);
        const aiNode* node = Find(s->mRootNode, "node" + std::to_string(k));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->mNumMeshes, 1u);
        ExpectMesh(s->mMeshes[node->mMeshes[0]], specs[k], {0, 1});
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadBackTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Binary" : "Text"; });
