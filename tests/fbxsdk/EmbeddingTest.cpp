// Media embedded when "Export|AdvOptGrp|Fbx|EMBEDDED" is set.
#include "FbxTree.h"
#include "TestScenes.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace fbxsdk;

namespace {

const std::string kTexture = std::string(FBXSDK_TEST_DATA) + "/texture.png";

// Stream buffer iterators deliver every byte, whitespace included, and binary mode prevents
// newline translation. A file that cannot be opened gives an empty vector, which the caller has to
// check.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// One quad with a Phong material whose diffuse colour and specular colour use textures, two
// of them from the same file.
FbxScene* TexturedScene(fbxtest::ManagerHolder& h, const std::string& file, const std::string& missing) {
    // The objects belong to the manager, so the holder must outlive the returned scene.
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxNode* node = FbxNode::Create(h.manager, "quad");
    node->AddNodeAttribute(fbxtest::BuildMesh(h.manager, fbxtest::GridSpec("quadMesh", 1, 1, 1)));
    FbxSurfacePhong* material = FbxSurfacePhong::Create(h.manager, "m_mat");
    node->AddMaterial(material);
    scene->GetRootNode()->AddChild(node);
    FbxFileTexture* a = FbxFileTexture::Create(h.manager, "tex_0");
    a->SetFileName(file.c_str());
    material->Diffuse.ConnectSrcObject(a);
    // A separate texture object with the same path as the first. It shows whether media are stored
    // per file or per texture.
    FbxFileTexture* b = FbxFileTexture::Create(h.manager, "tex_1");
    b->SetFileName(file.c_str());
    material->TransparentColor.ConnectSrcObject(b);
    FbxFileTexture* c = FbxFileTexture::Create(h.manager, "tex_2");
    c->SetFileName(missing.c_str());
    material->Specular.ConnectSrcObject(c);
    return scene;
}

} // namespace

// The parameter picks the file format: true for binary, false for text.
class EmbeddingTest : public ::testing::TestWithParam<bool> {};

TEST_P(EmbeddingTest, FileBytesBecomeVideoContentOnce) {
    const std::vector<unsigned char> png = ReadFile(kTexture);
    // An empty reference would make the later comparisons meaningless, so a missing test image
    // stops the test here.
    ASSERT_FALSE(png.empty());
    fbxtest::ManagerHolder h;
    FbxScene* scene = TexturedScene(h, kTexture, "/no/such/file.png");
    fbxtest::MemoryStream stream;
    FbxIOSettings* settings = FbxIOSettings::Create(h.manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true);
    FbxExporter* exporter = FbxExporter::Create(h.manager, "");
    // Format 0 is the binary writer and 1 the text writer, matching the names given to the two
    // test instances.
    ASSERT_TRUE(exporter->Initialize(&stream, nullptr, GetParam() ? 0 : 1, settings));
    // Export succeeds although one texture cannot be read. The problem appears only in the status
    // text, which is why it is checked separately.
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
    // The unreadable file is referenced, and the status says so.
    EXPECT_NE(std::string(exporter->GetStatus().GetErrorString()).find("/no/such/file.png"), std::string::npos);

    const fbxtest::FbxTree t = fbxtest::FbxTree::Parse(stream.bytes);
    ASSERT_EQ(t.error, "");
    int withContent = 0, videos = 0;
    for (const fbxtest::FbxTreeNode* v : t.root.Child("Objects")->Children("Video")) {
        ++videos;
        if (const fbxtest::FbxTreeNode* content = v->Child("Content")) {
            ++withContent;
            // The raw bytes are compared for binary only. In the text run the content is checked
            // through the import further down, which has to give back the same image.
            if (GetParam()) {
                EXPECT_EQ(content->values.at(0).s, std::string(png.begin(), png.end()));
            }
        }
    }
    // Three textures name two paths, so two videos are written, and only the readable one carries
    // content.
    EXPECT_EQ(videos, 2); // one per file
    EXPECT_EQ(withContent, 1);

    Assimp::Importer importer;
    // Data in memory has no file extension, so the "fbx" hint tells the importer which format to
    // expect.
    const aiScene* s = importer.ReadFileFromMemory(stream.bytes.data(), stream.bytes.size(), 0, "fbx");
    ASSERT_NE(s, nullptr) << importer.GetErrorString();
    ASSERT_EQ(s->mNumTextures, 1u);
    const aiTexture* texture = s->mTextures[0];
    EXPECT_EQ(texture->mHeight, 0u); // compressed image data, mWidth bytes
    // The comparison below reads as many bytes as the image has, so a shorter texture must end the
    // test first.
    ASSERT_EQ(texture->mWidth, png.size());
    EXPECT_TRUE(std::equal(png.begin(), png.end(), reinterpret_cast<const unsigned char*>(texture->pcData)));
    EXPECT_STREQ(texture->mFilename.C_Str(), kTexture.c_str());
}

TEST_P(EmbeddingTest, WithoutTheOptionNothingIsEmbedded) {
    fbxtest::ManagerHolder h;
    // Both paths point to the readable image, so missing content cannot be put down to a file that
    // failed to load.
    FbxScene* scene = TexturedScene(h, kTexture, kTexture);
    fbxtest::MemoryStream stream;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(h.manager, scene, GetParam(), stream, &error, false)) << error;
    EXPECT_EQ(error, "");
    const fbxtest::FbxTree t = fbxtest::FbxTree::Parse(stream.bytes);
    ASSERT_EQ(t.error, "");
    for (const fbxtest::FbxTreeNode* v : t.root.Child("Objects")->Children("Video"))
        EXPECT_EQ(v->Child("Content"), nullptr);
}

// The generator makes the instances show up as Binary and Text instead of by number. Such names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EmbeddingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Binary" : "Text"; });
