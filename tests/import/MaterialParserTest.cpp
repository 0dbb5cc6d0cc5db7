// FBX materials become runtime materials: colours scaled by their factors, the values derived
// from them, and the textures of four properties resolved by the host under their keys.

#include "SceneSupport.h"

#include "BinaryFbxBuilder.h"

#include "common/StringUtils.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/ResolveMap.h"

// Puts a material on the node of a single quad, walks that scene and compares the runtime material
// with the FBX one. Textures are looked up by keys anchored at the asset's key, so a test writes
// its image files into the temporary folder before it parses. The expected keys come from the same
// anchoring functions of ResolveMap. Extension factories are registered once, before the first
// test.
extern "C" void registerExtensionFactories(mdrx::ExtensionManager* manager);

namespace {

using namespace importtest;
using mdrx::ResolveMap;

class MaterialParser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerExtensionFactories(&mdrx::ExtensionManager::instance()); }

    // Walks a scene of one quad whose node has the material; answers the runtime material.
    std::shared_ptr<mdrx::Material> parse(fbxsdk::FbxSurfaceMaterial* material) {
        // The material is reached through a mesh with faces, because the walk passes over the
        // materials of a node whose mesh has none.
        fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "n", quadStrip(manager.m, "m", 1));
        node->AddMaterial(material);
        walk.run(scene->GetRootNode());
        // A material that could not be converted has no entry and gives null, so the tests assert
        // the pointer before they use it.
        auto const found = walk.interpreter.materials.find(material->GetUniqueID());
        return found == walk.interpreter.materials.end() ? nullptr : found->second;
    }

    // Unless a full path is given, the file name points into "/elsewhere/", away from the asset:
    // "b.png" becomes "/elsewhere/b.png". A texture that resolves was then found through its
    // relative name.
    fbxsdk::FbxFileTexture* texture(std::string const& relative, std::string const& full = "") {
        fbxsdk::FbxFileTexture* t = fbxsdk::FbxFileTexture::Create(manager.m, relative.c_str());
        t->SetRelativeFileName(relative.c_str());
        t->SetFileName((full.empty() ? "/elsewhere/" + relative : full).c_str());
        return t;
    }

    std::wstring relativeKey(std::wstring const& path) const {
        return ResolveMap::anchorRelativeKey(nullptr, assetKey, path);
    }

    Manager manager;
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(manager.m, "scene");
    TempFolder folder;
    // The key needs the folder and the walk needs the key, so these members must keep their order.
    // The key is only a name for most tests; the one on embedded textures writes a file there.
    std::wstring const assetKey = fileKey(folder.path / "asset.fbx");
    Walk walk{assetKey};
    std::string const png = fixture("textures/assimp_tex_a.png");
};

// Each colour is multiplied by its factor: diffuse 0.5 x 0.8 = 0.4, specular 1 x 0.25 = 0.25.
TEST_F(MaterialParser, ColoursAreScaledByTheirFactors) {
    fbxsdk::FbxSurfacePhong* phong = fbxsdk::FbxSurfacePhong::Create(manager.m, "Shiny");
    phong->Diffuse.Set(fbxsdk::FbxDouble3(0.5, 0.5, 0.5));
    phong->DiffuseFactor.Set(0.8);
    phong->Ambient.Set(fbxsdk::FbxDouble3(0.2, 0.4, 0.6));
    phong->AmbientFactor.Set(0.5);
    phong->Specular.Set(fbxsdk::FbxDouble3(1, 1, 1));
    phong->SpecularFactor.Set(0.25);
    phong->TransparentColor.Set(fbxsdk::FbxDouble3(1, 1, 1));
    phong->TransparencyFactor.Set(0.25);
    phong->Reflection.Set(fbxsdk::FbxDouble3(0.3, 0.6, 0.9));
    phong->ReflectionFactor.Set(1.0);
    phong->Shininess.Set(32.0);
    std::shared_ptr<mdrx::Material> m = parse(phong);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getName(), L"Shiny");
    for (double c : m->getDiffuseColor())
        EXPECT_DOUBLE_EQ(c, 0.4);
    // Halving or quartering a double loses nothing, so these lists can be compared exactly.
    EXPECT_EQ(m->getAmbientColor(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(m->getSpecularColor(), (std::vector<double>{0.25, 0.25, 0.25}));
    // Opacity is the inverse of transparency: 1 - 1 x 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(m->getOpacity(), 0.75);
    // A single number stands for three channels: 0.3, 0.6 and 0.9 with factor 1 give 0.6.
    EXPECT_DOUBLE_EQ(m->getReflectivity(), 0.6);
    EXPECT_EQ(m->getShininess(), 32.0);
    EXPECT_TRUE(walk.interpreter.warnings.empty());
}

// The base material class brings none of the colour properties of Lambert or Phong. The missing
// transparency has to count as none, giving opacity 1 and not an invisible material.
TEST_F(MaterialParser, MissingPropertiesGiveBlackOpaqueAndUnnamedKeepsTheDefaultName) {
    std::shared_ptr<mdrx::Material> m = parse(fbxsdk::FbxSurfaceMaterial::Create(manager.m, ""));
    ASSERT_TRUE(m);
    // The default name is read from an untouched builder, so the test does not depend on its
    // wording.
    EXPECT_EQ(m->getName(), mdrx::MaterialBuilder().createShared()->getName());
    EXPECT_EQ(m->getDiffuseColor(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(m->getOpacity(), 1.0);
    EXPECT_EQ(m->getReflectivity(), 0.0);
}

TEST_F(MaterialParser, DirectTexturesThenTheFirstLayeredTexture) {
    // All four files exist, so "d.png" is absent from the result because it was not chosen, not
    // because it failed to resolve.
    for (char const* name : {"a.png", "b.png", "c.png", "d.png"})
        writeFile(folder.path / name, png);
    fbxsdk::FbxSurfaceLambert* lambert = fbxsdk::FbxSurfaceLambert::Create(manager.m, "Layers");
    fbxsdk::FbxLayeredTexture* first = fbxsdk::FbxLayeredTexture::Create(manager.m, "first");
    first->ConnectSrcObject(texture("b.png"));
    first->ConnectSrcObject(texture("c.png"));
    fbxsdk::FbxLayeredTexture* second = fbxsdk::FbxLayeredTexture::Create(manager.m, "second");
    second->ConnectSrcObject(texture("d.png"));
    // The first layered texture is connected before the direct one, yet "a.png" is expected in
    // front: direct textures come first, whatever the order of connection.
    lambert->Diffuse.ConnectSrcObject(first);
    lambert->Diffuse.ConnectSrcObject(texture("a.png"));
    lambert->Diffuse.ConnectSrcObject(second);
    // Without a relative name a texture is left out, also when its file is embedded.
    lambert->Diffuse.ConnectSrcObject(texture("", "e.png"));
    // The name is registered as embedded, so the missing relative name is the only reason left for
    // skipping the texture.
    walk.interpreter.embeddedNames.insert("e.png");
    // Bump textures are not read.
    lambert->Bump.ConnectSrcObject(texture("a.png"));

    std::shared_ptr<mdrx::Material> m = parse(lambert);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getMapKeys(mdrx::Material::COLOR_MAPS),
              (std::vector<std::wstring>{relativeKey(L"a.png"), relativeKey(L"b.png"), relativeKey(L"c.png")}));
    ASSERT_EQ(m->getColorMaps().size(), 3u);
    for (auto const& t : m->getColorMaps())
        ASSERT_TRUE(t && t->isValid());
    EXPECT_TRUE(m->getBumpMaps().empty());
    // "a.png" is connected to both Diffuse and Bump; a single line shows that it was converted for
    // Diffuse alone.
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "    Converting texture with path a.png."), 1u);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(walk.interpreter.warnings.empty()) << walk.interpreter.warnings.front();
}

TEST_F(MaterialParser, TexturesOfTheFourPropertiesGoToTheirLists) {
    writeFile(folder.path / "t.png", png);
    fbxsdk::FbxSurfacePhong* phong = fbxsdk::FbxSurfacePhong::Create(manager.m, "All");
    // Each property gets a texture object of its own for the same file, so all four lists must
    // show the same key.
    for (char const* property : {"DiffuseColor", "SpecularColor", "TransparentColor", "NormalMap"})
        phong->FindProperty(property).ConnectSrcObject(texture("t.png"));
    std::shared_ptr<mdrx::Material> m = parse(phong);
    ASSERT_TRUE(m);
    for (auto list : {mdrx::Material::COLOR_MAPS, mdrx::Material::SPECULAR_MAPS, mdrx::Material::OPACITY_MAPS,
                      mdrx::Material::NORMAL_MAPS}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(m->getMapKeys(list), std::vector<std::wstring>{relativeKey(L"t.png")});
        ASSERT_EQ(m->getMaps(list).size(), 1u);
        EXPECT_TRUE(m->getMaps(list)[0]);
    }
}

// Neither "textures/wood grain.png" nor the path under "/elsewhere/" exists, so the bare file name
// is tried in the asset's folder. The material records the key that worked, and a successful retry
// leaves no warning.
TEST_F(MaterialParser, APathThatDoesNotResolveIsRetriedWithItsFileNameBesideTheAsset) {
    writeFile(folder.path / "wood grain.png", png);
    fbxsdk::FbxSurfaceLambert* lambert = fbxsdk::FbxSurfaceLambert::Create(manager.m, "Wood");
    lambert->Diffuse.ConnectSrcObject(texture("textures/wood grain.png"));
    std::shared_ptr<mdrx::Material> m = parse(lambert);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getMapKeys(mdrx::Material::COLOR_MAPS), std::vector<std::wstring>{relativeKey(L"wood grain.png")});
    ASSERT_EQ(m->getColorMaps().size(), 1u);
    EXPECT_TRUE(m->getColorMaps()[0]);
    EXPECT_TRUE(walk.interpreter.warnings.empty());
}

// Textures of a property are kept all together or not at all: "ok.png" resolves but is dropped
// from the diffuse list with its missing neighbour. Specular and normal maps are not affected.
TEST_F(MaterialParser, OneTextureThatDoesNotResolveLeavesItsPropertyWithoutTextures) {
    writeFile(folder.path / "ok.png", png);
    fbxsdk::FbxSurfacePhong* phong = fbxsdk::FbxSurfacePhong::Create(manager.m, "Half");
    phong->Diffuse.ConnectSrcObject(texture("ok.png"));
    phong->Diffuse.ConnectSrcObject(texture("sub/missing.png"));
    phong->Specular.ConnectSrcObject(texture("ok.png"));
    phong->NormalMap.ConnectSrcObject(texture("ok.png"));
    std::shared_ptr<mdrx::Material> m = parse(phong);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->getColorMaps().empty());
    EXPECT_EQ(m->getSpecularMaps().size(), 1u);
    EXPECT_EQ(m->getNormalMaps().size(), 1u);
    // The warning names the last key tried, which is the retry beside the asset, and not
    // "sub/missing.png".
    std::wstring const lastKey = relativeKey(L"missing.png");
    EXPECT_EQ(walk.interpreter.warnings,
              std::vector<std::wstring>{L"Failed to resolve texture with key '" + lastKey + L"'"});
    EXPECT_EQ(walk.count(mdr::LOG_WARNING,
                         "Failed to resolve texture with key '" + util::StringUtils::toUTF8FromUTF16(lastKey) + "'"),
              1u);
}

TEST_F(MaterialParser, AnEmbeddedTextureIsResolvedByItsEmbeddedKey) {
    // The asset holds the texture's bytes; the texture's own path leads nowhere.
    readertest::BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    // Name and class are joined by the bytes 0 and 1, so the length is given: 1 + 2 + 5 = 8.
    // Without it the string would end at the zero byte.
    b.Begin("Video").L(1).S(std::string("v\0\1Video", 8)).S("Clip");
    b.Begin("Filename").S("/baked/wall.png").End();
    b.Begin("RelativeFilename").S("asset.fbm/wall.png").End();
    b.Begin("Content").R(png).End();
    b.End();
    b.End();
    std::vector<char> const bytes = b.Finish();
    writeFile(folder.path / "asset.fbx", std::string(bytes.begin(), bytes.end()));
    // The scene is built in memory and not read from the asset, so the test itself enters the
    // embedded name. It must equal the video's Filename and the texture's full path.
    walk.interpreter.embeddedNames.insert("/baked/wall.png");

    fbxsdk::FbxSurfaceLambert* lambert = fbxsdk::FbxSurfaceLambert::Create(manager.m, "Wall");
    lambert->Diffuse.ConnectSrcObject(texture("asset.fbm/wall.png", "/baked/wall.png"));
    std::shared_ptr<mdrx::Material> m = parse(lambert);
    ASSERT_TRUE(m);
    EXPECT_TRUE(walk.interpreter.warnings.empty()) << walk.interpreter.warnings.front();
    // The key is anchored on the full name, although the texture also has a relative one.
    EXPECT_EQ(m->getMapKeys(mdrx::Material::COLOR_MAPS),
              std::vector<std::wstring>{ResolveMap::anchorEmbeddedKey(assetKey, L"/baked/wall.png")});
    ASSERT_EQ(m->getColorMaps().size(), 1u);
    ASSERT_TRUE(m->getColorMaps()[0]);
    // No image file was written to the folder, so the width can only come from the bytes inside
    // the asset.
    EXPECT_EQ(m->getColorMaps()[0]->getWidth(), 64u);
    // An embedded texture does not go through the path lookup, which would have logged this line.
    for (auto const& line : walk.log.lines())
        EXPECT_EQ(line.second.find("Converting texture with path"), std::string::npos);
}

} // namespace
