// Files written by Blender and Assimp, read through the plug-in: meshes, faces, materials and
// textures as the fixtures' manifest gives them, and world positions as Assimp reads them.

#include "PluginSupport.h"

#include "mdrx/ResolveMapProvider.h"

#include <assimp/postprocess.h>

#include <map>

namespace {

using namespace e2e;

// Imports each fixture FBX file through the plug-in and compares the outcome with a table of
// expectations and with the positions Assimp reads from the same scene. The table comes from
// cases(), the parameterised test takes one row per run, and assimpWorldPoints supplies the
// reference points. Two single tests then look closer at one file each: materials per face with
// the UV slots, and the embedded texture from resolve map to bytes. The plug-in must be loaded
// before anything is imported, so the suite set-up and both single tests load it themselves.
struct MeshExpectation {
    std::wstring name;
    uint32_t faces;
    // Counts vertices, not numbers: the test expects three coordinates for each, so 8 here stands
    // for an array of 24.
    size_t vertices;
    // Order matters, because the names are compared as a list and a face's material index points
    // into the mesh's materials in that order.
    std::vector<std::wstring> materials;
};

// Every material named in meshes needs an entry in diffuse, since the test looks it up with at(),
// which throws on a missing name. A material found in neither of the colour map tables is expected
// to have no colour map.
struct FixtureCase {
    std::string file;
    std::vector<MeshExpectation> meshes;
    // Diffuse colours by material name.
    std::map<std::wstring, std::vector<double>> diffuse;
    // Relative texture path (resolved beside the file) or embedded name, by material name.
    std::map<std::wstring, std::wstring> colorMapPath;
    // Consulted only when colorMapPath has no entry for the material. The name goes into the
    // expected key unchanged, so it must match the string stored in the file to the letter.
    std::map<std::wstring, std::wstring> colorMapEmbedded;
    // Assimp's reading (world positions in the file's units) and the factor to metres; Z-up files
    // are turned to Y up as well.
    std::string assimpReference;
    // Applied to Assimp's points only: with 0.01 a file position of 100 becomes 1. The plug-in's
    // points are compared as they come.
    double toMetres;
    bool zUp;
};

// The rows list meshes in the order the geometry must hold them. A mesh placed by two nodes
// appears twice, as SharedMesh does, because each placement yields a mesh of its own.
std::vector<FixtureCase> const& cases() {
    static std::vector<FixtureCase> const c = {
        {"blender_basic.fbx",
         {{L"CubeMesh", 6, 8, {L"MatRed"}}, {L"SphereMesh", 128, 114, {L"MatChecker"}}},
         {{L"MatRed", {0.8, 0.05, 0.05}}, {L"MatChecker", {0.1, 0.3, 0.9}}},
         {{L"MatChecker", L"blender_basic.fbm/checker_a.png"}},
         {},
         "blender_basic.fbx",
         0.01,
         false},
        {"blender_embedded.fbx",
         {{L"PlaneMesh", 1, 4, {L"MatEmbedded"}}},
         {{L"MatEmbedded", {0.9, 0.9, 0.2}}},
         {},
         {{L"MatEmbedded", L"/tmp/fixtures-work/stage/A/out/blender_embedded.fbm/gradient_a.png"}},
         "blender_embedded.fbx",
         0.01,
         false},
        {"blender_instances.fbx",
         {{L"SharedMesh", 7, 7, {L"MatShared"}}, {L"SharedMesh", 7, 7, {L"MatShared"}}},
         {{L"MatShared", {0.1, 0.7, 0.2}}},
         {},
         {},
         "blender_instances.fbx",
         0.01,
         false},
        {"blender_zup_cm.fbx",
         {{L"BoxMesh", 6, 8, {L"MatGrey"}}},
         {{L"MatGrey", {0.5, 0.5, 0.5}}},
         {},
         {},
         "blender_zup_cm.fbx",
         0.01,
         true},
        {"blender_units_m.fbx",
         {{L"MetreBoxMesh", 6, 8, {L"MatOrange"}}},
         {{L"MatOrange", {0.9, 0.45, 0.05}}},
         {},
         {},
         "blender_units_m.fbx",
         1.0,
         false},
        {"blender_multimat.fbx",
         {{L"PrismMesh", 7, 10, {L"MatCaps", L"MatSides"}}},
         {{L"MatCaps", {0.95, 0.8, 0.1}}, {L"MatSides", {0.5, 0.1, 0.6}}},
         {},
         {},
         "blender_multimat.fbx",
         0.01,
         false},
        // Geometries without names take the file's base name.
        {"assimp_binary.fbx",
         {{L"assimp_binary", 1, 4, {L"TexturedMat"}},
          {L"assimp_binary", 6, 24, {L"PlainMat"}},
          {L"assimp_binary", 5, 18, {L"TexturedMat"}}},
         {{L"TexturedMat", {0.8, 0.8, 0.8}}, {L"PlainMat", {0.2, 0.4, 0.8}}},
         {{L"TexturedMat", L"textures/assimp_tex_a.png"}},
         {},
         // Assimp refuses the malformed binary; the text file holds the same scene.
         "assimp_ascii.fbx",
         0.01,
         false},
        {"assimp_ascii.fbx",
         {{L"assimp_ascii", 1, 4, {L"TexturedMat"}},
          {L"assimp_ascii", 6, 24, {L"PlainMat"}},
          {L"assimp_ascii", 5, 18, {L"TexturedMat"}}},
         {{L"TexturedMat", {0.8, 0.8, 0.8}}, {L"PlainMat", {0.2, 0.4, 0.8}}},
         {{L"TexturedMat", L"textures/assimp_tex_a.png"}},
         {},
         "assimp_ascii.fbx",
         0.01,
         false},
    };
    return c;
}

// Returns an empty list when Assimp cannot read the file, so the caller has to check for that
// before comparing.
std::vector<Point> assimpWorldPoints(std::string const& file, double toMetres, bool zUp) {
    Assimp::Importer importer;
    // Pre-transforming bakes the node transforms into the vertices, which is why the loops below
    // can run over the meshes alone and never visit a node. The scene belongs to the importer and
    // dies with it, so the points are copied out.
    aiScene const* scene = importer.ReadFile(fixturePath(file).string(), aiProcess_PreTransformVertices);
    // A fatal ASSERT is only allowed in functions returning void, so the failure is recorded here
    // and the function returns early.
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    std::vector<Point> out;
    if (scene == nullptr)
        return out;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned i = 0; i < scene->mMeshes[m]->mNumVertices; ++i) {
            aiVector3D const v = scene->mMeshes[m]->mVertices[i] * static_cast<ai_real>(toMetres);
            // A quarter turn about X takes Z up to Y up: (1, 2, 3) becomes (1, 3, -2). The minus
            // sign keeps the system right-handed; without it the scene would be mirrored.
            out.push_back(zUp ? Point{v.x, v.z, -v.y} : Point{v.x, v.y, v.z});
        }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixtureCase. It makes failures show the file name.
void PrintTo(FixtureCase const& c, std::ostream* os) {
    *os << c.file;
}

class Fixtures : public ::testing::TestWithParam<FixtureCase> {
protected:
    // Runs once for the suite, not once per file. The single tests below call loadPlugin again in
    // the same process, so it has to bear repeated calls.
    static void SetUpTestSuite() { harness::loadPlugin(); }
};

TEST_P(Fixtures, ReadAsTheManifestSays) {
    FixtureCase const& c = GetParam();
    std::wstring const key = fileKey(fixturePath(c.file));
    Imported r = importKey(key);
    ASSERT_TRUE(r.geometry);
    EXPECT_EQ(r.warnings, L"");
    auto const& meshes = r.geometry->getMeshes();
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(meshes.size(), c.meshes.size());
    // Gathers the points of all meshes, as the reference does not tell meshes apart either.
    std::vector<Point> all;
    for (size_t i = 0; i < meshes.size(); ++i) {
        SCOPED_TRACE(i);
        mdrx::Mesh const& mesh = *meshes[i];
        MeshExpectation const& e = c.meshes[i];
        EXPECT_EQ(mesh.getName(), e.name);
        EXPECT_EQ(mesh.getFaceCount(), e.faces);
        EXPECT_EQ(mesh.getHolesCount(), 0u);
        EXPECT_EQ(mesh.getVertexCoords().size(), 3 * e.vertices);
        std::vector<std::wstring> names;
        for (auto const& m : mesh.getMaterials())
            names.push_back(m->getName());
        EXPECT_EQ(names, e.materials);
        // Normals and the UVs of set 0 are given per corner, so a quad must report four of each. A
        // face without them would report fewer.
        for (size_t f = 0; f < mesh.getFaceCount(); ++f) {
            EXPECT_EQ(mesh.getFaceVertexNormalCount(f), mesh.getFaceVertexCount(f));
            EXPECT_EQ(mesh.getFaceUVCount(f, 0), mesh.getFaceVertexCount(f));
            EXPECT_LT(mesh.getFaceMaterialIndex(f), mesh.getMaterials().size());
        }
        for (auto const& m : mesh.getMaterials()) {
            // Narrows each wide character to a char, which is enough for the plain ASCII names in
            // the table.
            SCOPED_TRACE(std::string(m->getName().begin(), m->getName().end()));
            std::vector<double> const& d = m->getDiffuseColor();
            ASSERT_EQ(d.size(), 3u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d[k], c.diffuse.at(m->getName())[k], 1e-6);
            auto path = c.colorMapPath.find(m->getName());
            auto embedded = c.colorMapEmbedded.find(m->getName());
            if (path == c.colorMapPath.end() && embedded == c.colorMapEmbedded.end()) {
                EXPECT_TRUE(m->getColorMaps().empty());
                continue;
            }
            // A texture beside the file gets a key made from its relative path, an embedded one a
            // key made from its stored name. Both are anchored to the key of the imported file.
            std::wstring const expectedKey = path != c.colorMapPath.end()
                                                 ? mdrx::ResolveMap::anchorRelativeKey(nullptr, key, path->second)
                                                 : mdrx::ResolveMap::anchorEmbeddedKey(key, embedded->second);
            EXPECT_EQ(m->getMapKeys(mdrx::Material::COLOR_MAPS), std::vector<std::wstring>{expectedKey});
            ASSERT_EQ(m->getColorMaps().size(), 1u);
            // Guards the dereferences that follow.
            ASSERT_TRUE(m->getColorMaps()[0]);
            EXPECT_TRUE(m->getColorMaps()[0]->isValid());
            EXPECT_EQ(m->getColorMaps()[0]->getWidth(), 64u);
        }
        std::vector<Point> p = points(mesh);
        all.insert(all.end(), p.begin(), p.end());
    }
    // The reference may be another file than the one imported: assimp_binary.fbx is measured
    // against assimp_ascii.fbx.
    std::vector<Point> const reference = assimpWorldPoints(c.assimpReference, c.toMetres, c.zUp);
    // With no reference points the comparison would prove nothing.
    ASSERT_FALSE(reference.empty());
    // Both directions are needed, since a single one could overlook either points that are missing
    // or points that are too many.
    EXPECT_TRUE(covered(all, reference, 1e-5));
    EXPECT_TRUE(covered(reference, all, 1e-5));
}

INSTANTIATE_TEST_SUITE_P(Files, Fixtures, ::testing::ValuesIn(cases()),
                         [](::testing::TestParamInfo<FixtureCase> const& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off: blender_basic.fbx runs as blender_basic. The
                             // names must also differ from each other.
                             std::string n = info.param.file.substr(0, info.param.file.find('.'));
                             return n;
                         });

TEST(FixtureDetails, MultiMaterialFacesAndTwoUVSets) {
    harness::loadPlugin();
    Imported r = importKey(fileKey(fixturePath("blender_multimat.fbx")));
    ASSERT_EQ(r.geometry->getMeshes().size(), 1u);
    mdrx::Mesh const& prism = *r.geometry->getMeshes()[0];
    // Maps a material index to the corner counts of the faces that use it.
    std::map<uint32_t, std::vector<uint32_t>> cornersByMaterial;
    for (size_t f = 0; f < prism.getFaceCount(); ++f)
        cornersByMaterial[prism.getFaceMaterialIndex(f)].push_back(prism.getFaceVertexCount(f));
    // The prism has two five-sided caps with material 0 and five four-sided sides with material 1,
    // which makes the seven faces of its row in the table.
    EXPECT_EQ(cornersByMaterial, (std::map<uint32_t, std::vector<uint32_t>>{{0, {5, 5}}, {1, {4, 4, 4, 4, 4}}}));
    // UVMap takes slot 0, UVSecond slot 2, and they differ.
    EXPECT_FALSE(prism.getUVCoords(0).empty());
    EXPECT_FALSE(prism.getUVCoords(2).empty());
    // Would fail if one UV set had been written to both slots.
    EXPECT_NE(prism.getUVCoords(0), prism.getUVCoords(2));
    for (size_t s : {1, 3, 4, 5})
        EXPECT_TRUE(prism.getUVCoords(s).empty()) << s;
}

TEST(FixtureDetails, TheEmbeddedTextureIsListedUnderAnFbxURI) {
    harness::loadPlugin();
    std::wstring const key = fileKey(fixturePath("blender_embedded.fbx"));
    auto* factory = mdrx::ExtensionManager::instance().findFactoryFor(mdrx::Extension::ET_RESOLVEMAP_PROVIDER,
                                                                      mdrx::URI::create(key));
    ASSERT_NE(factory, nullptr);
    // The shared pointer takes over the raw object from the factory. It is typed as the base
    // class, hence the cast on the next line.
    std::shared_ptr<mdrx::Extension> extension(factory->create());
    auto provider = std::dynamic_pointer_cast<mdrx::ResolveMapProvider>(extension);
    ASSERT_TRUE(provider);
    mdrx::MDRUtils::ObjectPtr<mdr::ResolveMap const> map(provider->createResolveMap(mdrx::URI::create(key)));
    ASSERT_TRUE(map);
    size_t count = 0;
    // Sets count through the pointer; keys[0] may be read only once count is known to be 1.
    wchar_t const* const* keys = map->getKeys(&count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::wstring(keys[0]), L"/tmp/fixtures-work/stage/A/out/blender_embedded.fbm/gradient_a.png");
    // The map's value for the key is itself a URI, and its scheme decides which stream adaptor
    // serves the bytes.
    std::shared_ptr<mdrx::URI> uri = mdrx::URI::create(map->getString(keys[0]));
    EXPECT_EQ(uri->getScheme(), L"fbx");
    auto adaptor = mdrx::ExtensionManager::instance().getStreamAdaptor(uri);
    std::istream* s = adaptor->createStream(uri);
    ASSERT_NE(s, nullptr);
    // Stream buffer iterators take every byte as it is, whereas formatted reading would skip
    // whitespace bytes in the image.
    std::string const bytes(std::istreambuf_iterator<char>(*s), {});
    // The stream goes back to the adaptor that made it instead of being deleted, and only after
    // its bytes were copied.
    adaptor->destroyStream(s);
    EXPECT_EQ(bytes.size(), 282u);
    // A PNG signature has a non-text byte in front of these three letters, so the comparison
    // starts at index 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

} // namespace
