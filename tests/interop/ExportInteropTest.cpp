// FBX files written by the encoder, read back with Assimp and three.js and compared with what
// went in and with each other.

#include "ExportHarness.h"
#include "Readers.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {

using namespace harness;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string rather than a failure, so callers compare the result with content they expect.
std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Export : public ::testing::Test {
protected:
    // Runs once before the first test of a suite. ExportMatrix inherits it and is a suite of its
    // own, so loadPlugin is called again there in the same process.
    static void SetUpTestSuite() { loadPlugin(); }

    // One lot: a textured building and a tree asset placed twice.
    void addLot(ExportRun& run, std::wstring const& name, double x) {
        // Only the wall has a texture. The polygon counts expected by the tests rest on this lot:
        // 6 quads for the building and 6 for each of the two trees, so 12 stored and 18 placed.
        auto wall = material(L"wall", {0.8, 0.7, 0.6}, {memoryTexture(L"brick.png", 200)});
        auto leaf = material(L"leaf", {0.1, 0.6, 0.1});
        // The address contains the lot's name, so each lot has a building geometry of its own,
        // while the tree below keeps one address for all lots.
        auto building =
            std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/gen/" + name),
                                             std::vector<std::shared_ptr<mdrx::Mesh>>{box(L"building", 10, 20, 10)});
        // Both tree shapes get this same asset object and differ only in shape id and translation.
        // That is what lets the tests see one stored mesh carried by two nodes.
        auto tree = run.asset(L"file:/assets/tree.obj", {box(L"trunk", 1, 4, 1)});
        // getInitialShapeCount is evaluated with the arguments, before addStartShape runs, so the
        // shapes carry the index of the start shape they are about to become. The building is
        // raised by 10 because its box, 20 high, is centred on its origin and should stand on y =
        // 0.
        run.addStartShape(name, {std::make_shared<mdrx::Shape>(
                                     name + L"_building", 1, run.context.getInitialShapeCount(), building,
                                     std::vector<std::shared_ptr<mdrx::Material>>{wall}, translation(x, 10, 0)),
                                 std::make_shared<mdrx::Shape>(L"tree", 2, run.context.getInitialShapeCount(), tree,
                                                               std::vector<std::shared_ptr<mdrx::Material>>{leaf},
                                                               translation(x + 20, 0, 0)),
                                 std::make_shared<mdrx::Shape>(L"tree", 3, run.context.getInitialShapeCount(), tree,
                                                               std::vector<std::shared_ptr<mdrx::Material>>{leaf},
                                                               translation(x + 30, 0, 5))});
    }

    // The scene belongs to the importer, so the importer must outlive each use of the result. No
    // post-processing is asked for, which keeps quads as quads and meshes as they are stored. A
    // failure is recorded here but null is still returned, so callers assert before they use it.
    aiScene const* read(Assimp::Importer& importer, std::string const& path) {
        aiScene const* scene = importer.ReadFile(path, 0);
        EXPECT_NE(scene, nullptr) << path << ": " << importer.GetErrorString();
        return scene;
    }
};

TEST_F(Export, DefaultOptionsWriteOneFileWithTexturesBesideIt) {
    ExportRun run;
    addLot(run, L"lot1", 0);
    Result r = run.run({});
    ASSERT_EQ(r.fbxFiles().size(), 1u);
    EXPECT_EQ(fs::path(r.fbxFiles()[0]).filename().string(), "base_name_0.fbx");
    EXPECT_TRUE(fs::exists(r.folder / "base_name_brick.png"));

    Assimp::Importer importer;
    aiScene const* scene = read(importer, r.fbxFiles()[0]);
    ASSERT_NE(scene, nullptr);
    std::map<std::string, aiMaterial const*> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        materials[scene->mMaterials[i]->GetName().C_Str()] = scene->mMaterials[i];
    // These assertions come before the lookups with [], which would insert a null pointer for a
    // missing name and then be dereferenced.
    ASSERT_EQ(materials.count("wall_mat"), 1u);
    ASSERT_EQ(materials.count("leaf_mat"), 1u);
    aiColor3D diffuse;
    materials["wall_mat"]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    // Assimp keeps colours in single precision, so 0.8 comes back slightly off and needs the
    // tolerance.
    EXPECT_NEAR(diffuse.r, 0.8, 1e-6);
    EXPECT_NEAR(diffuse.g, 0.7, 1e-6);
    aiString texture;
    ASSERT_EQ(materials["wall_mat"]->GetTexture(aiTextureType_DIFFUSE, 0, &texture), AI_SUCCESS);
    EXPECT_EQ(fs::path(texture.C_Str()).filename().string(), "base_name_brick.png");

    // The tree's mesh is stored once and carried by two nodes.
    unsigned polygons = 0;
    std::map<std::string, std::vector<unsigned>> meshesByName;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        // This counts stored meshes, not placed ones: 6 for the building plus 6 for the tree are
        // 12, although the tree stands in two places.
        polygons += scene->mMeshes[i]->mNumFaces;
        EXPECT_TRUE(scene->mMeshes[i]->HasNormals());
        EXPECT_TRUE(scene->mMeshes[i]->HasTextureCoords(0));
    }
    EXPECT_EQ(polygons, 12u);
    // A multiset keeps repeats: the building's index once and the tree's twice make 3 entries. A
    // plain set would hold 2 and hide the second placement.
    std::multiset<unsigned> used;
    std::function<void(aiNode const*)> walk = [&](aiNode const* n) {
        for (unsigned i = 0; i < n->mNumMeshes; ++i)
            used.insert(n->mMeshes[i]);
        for (unsigned i = 0; i < n->mNumChildren; ++i)
            walk(n->mChildren[i]);
    };
    walk(scene->mRootNode);
    EXPECT_EQ(used.size(), 3u);
    EXPECT_EQ(scene->mNumMeshes, 2u);
}

// Polygons as the nodes carry them: a mesh shared by two nodes counts twice.
unsigned placedPolygons(aiScene const* scene) {
    // For one lot this gives 6 + 2 x 6 = 18, where adding up the scene's mesh array gives 12. The
    // result therefore doesn't depend on whether the encoder shares meshes or writes copies.
    unsigned polygons = 0;
    std::function<void(aiNode const*)> walk = [&](aiNode const* n) {
        for (unsigned i = 0; i < n->mNumMeshes; ++i)
            polygons += scene->mMeshes[n->mMeshes[i]]->mNumFaces;
        for (unsigned i = 0; i < n->mNumChildren; ++i)
            walk(n->mChildren[i]);
    };
    walk(scene->mRootNode);
    return polygons;
}

TEST_F(Export, TransformsAndHierarchy) {
    ExportRun run;
    // With x = 100 the trees belong at x = 120 and 130, the second one at z = 5, and the building
    // is centred on x = 100.
    addLot(run, L"lot1", 100);
    Result r = run.run({});
    ASSERT_EQ(r.fbxFiles().size(), 1u);
    Assimp::Importer importer;
    aiScene const* scene = read(importer, r.fbxFiles()[0]);
    ASSERT_NE(scene, nullptr);
    std::map<std::string, aiNode const*> nodes;
    collectNodes(scene->mRootNode, nodes);
    // A group node per leaf shape; the mesh node under it carries the placement.
    ASSERT_EQ(nodes.count("lot1_building"), 1u);
    ASSERT_EQ(nodes.count("wall_m"), 1u);
    EXPECT_EQ(nodes["wall_m"]->mParent, nodes["lot1_building"]);
    // Rounding to whole numbers removes floating-point noise, so the placements can be compared as
    // a set, whatever order the nodes come in.
    std::set<std::pair<long, long>> trees;
    for (auto const& n : nodes) {
        // The tree shapes are named tree and tree_1; their mesh nodes tree_m and tree_1_m.
        if (n.first.rfind("tree", 0) != 0 || n.second->mNumMeshes == 0)
            continue;
        // The second argument of rfind allows a match at position 0 only, so this tests for a
        // prefix: the parent has to be a tree's group node and not, say, the root.
        EXPECT_EQ(std::string(n.second->mParent->mName.C_Str()).rfind("tree", 0), 0u);
        // a4 and c4 are the x and z translation. The matrix is relative to the parent, so finding
        // the full 120 and 130 here means that the mesh node carries the whole placement, not the
        // group above it.
        trees.emplace(std::lround(n.second->mTransformation.a4), std::lround(n.second->mTransformation.c4));
    }
    EXPECT_EQ(trees, (std::set<std::pair<long, long>>{{120, 0}, {130, 5}}));

    // Generated geometry is baked into world coordinates.
    aiMesh const* building = scene->mMeshes[nodes["wall_m"]->mMeshes[0]];
    // The bounds start inside out, so the first vertex replaces both ends.
    aiVector3D lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (unsigned i = 0; i < building->mNumVertices; ++i) {
        lo.x = std::min(lo.x, building->mVertices[i].x);
        lo.y = std::min(lo.y, building->mVertices[i].y);
        hi.x = std::max(hi.x, building->mVertices[i].x);
        hi.y = std::max(hi.y, building->mVertices[i].y);
    }
    // The vertices are read without applying any node matrix. A box 10 wide around x = 100 spans
    // 95 to 105, and one 20 high around y = 10 spans 0 to 20; geometry left in local coordinates
    // would span -5 to 5 in x instead.
    EXPECT_NEAR(lo.x, 95.0, 1e-4);
    EXPECT_NEAR(hi.x, 105.0, 1e-4);
    EXPECT_NEAR(lo.y, 0.0, 1e-4);
    EXPECT_NEAR(hi.y, 20.0, 1e-4);
}

// The strings go to the encoder unchanged as option values and also make up the test's name, so
// they have to be values the encoder knows and characters a test name may contain.
struct MatrixCase {
    std::wstring fileType;
    std::wstring meshGranularity;
    std::wstring vertexNormals;
    std::wstring textureCoordinates;
};

// Test output names a case by its options.
void PrintTo(MatrixCase const& c, std::ostream* out) {
    *out << "fileType " << std::string(c.fileType.begin(), c.fileType.end()) << ", meshGranularity "
         << std::string(c.meshGranularity.begin(), c.meshGranularity.end()) << ", vertexNormals "
         << std::string(c.vertexNormals.begin(), c.vertexNormals.end()) << ", textureCoordinates "
         << std::string(c.textureCoordinates.begin(), c.textureCoordinates.end());
}

// Deriving from Export keeps addLot and read at hand, and WithParamInterface adds GetParam for the
// options of the current case.
class ExportMatrix : public Export, public ::testing::WithParamInterface<MatrixCase> {};

// Checks properties that should hold under each of these option sets: one file per lot, the
// expected number of placed polygons, and two readers that agree. Mesh counts aren't checked,
// since they may change with meshGranularity.
TEST_P(ExportMatrix, EveryFileReadsBackWithItsPolygons) {
    MatrixCase const& c = GetParam();
    ExportRun run;
    addLot(run, L"lot1", 0);
    addLot(run, L"lot2", 50);
    // START_SHAPE gives a file to each start shape, named after it, so two lots must give two
    // files.
    Result r = run.run({{L"fileType", c.fileType},
                        {L"meshGranularity", c.meshGranularity},
                        {L"fileGranularity", std::wstring(L"START_SHAPE")},
                        {L"vertexNormals", c.vertexNormals},
                        {L"textureCoordinates", c.textureCoordinates}});
    ASSERT_EQ(r.fbxFiles().size(), 2u);
    std::set<std::string> names;
    for (auto const& f : r.fbxFiles()) {
        names.insert(fs::path(f).filename().string());
        if (c.fileType == L"TEXT") {
            EXPECT_EQ(readFile(f).rfind("; FBX 7.7.0 project file", 0), 0u);
        }
        Assimp::Importer importer;
        aiScene const* scene = read(importer, f);
        ASSERT_NE(scene, nullptr);
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
            aiMesh const* m = scene->mMeshes[i];
            // PASS is expected to give normals too, so this relies on the boxes from addLot
            // bringing their own: Assimp, called without post-processing, adds none. Only NONE may
            // leave them out.
            EXPECT_EQ(m->HasNormals(), c.vertexNormals != L"NONE");
            EXPECT_EQ(m->HasTextureCoords(0), c.textureCoordinates != L"NONE");
        }
        // A building of six quads and two trees of six.
        EXPECT_EQ(placedPolygons(scene), 18u);
    }
    EXPECT_EQ(names, (std::set<std::string>{"base_name_lot1.fbx", "base_name_lot2.fbx"}));
    // Both files go through in one call, so the three.js script is started once per test case.
    // Each file holds 18 placed quads, which make 18 x 2 = 36 triangles.
    for (ReaderView const& three : expectReadersAgree(r.fbxFiles())) {
        EXPECT_EQ(three.triangles, 36u);
        EXPECT_EQ(three.logs, std::vector<std::string>{});
    }
}

// GoogleTest accepts only letters, digits and underscores in such names and needs them to be
// unique. The first case becomes BINARY_INSTANCED_PASS_ALL. Copying wide characters one by one
// into a narrow string works because the option values are plain ASCII.
std::string caseName(::testing::TestParamInfo<MatrixCase> const& info) {
    MatrixCase const& c = info.param;
    std::wstring n = c.fileType + L"_" + c.meshGranularity + L"_" + c.vertexNormals + L"_" + c.textureCoordinates;
    return std::string(n.begin(), n.end());
}

// Five chosen combinations stand in for the full product, which would be 2 x 3 x 4 x 3 = 72
// exports, each with its own readers. A new option value needs a row here to be covered.
INSTANTIATE_TEST_SUITE_P(Options, ExportMatrix,
                         ::testing::Values(MatrixCase{L"BINARY", L"INSTANCED", L"PASS", L"ALL"},
                                           MatrixCase{L"TEXT", L"INSTANCED", L"SET_ALL", L"FIRST"},
                                           MatrixCase{L"BINARY", L"PER_MATERIAL", L"NONE", L"ALL"},
                                           MatrixCase{L"TEXT", L"AS_GENERATED", L"SET_MISSING", L"NONE"},
                                           MatrixCase{L"BINARY", L"AS_GENERATED", L"PASS", L"FIRST"}),
                         caseName);

TEST_F(Export, FacesWithHoles) {
    // The two corner counts are inclusive bounds that each face of the exported mesh must meet: 3
    // and 3 mean triangles throughout, 4 and 4 mean quads throughout.
    struct Case {
        std::wstring facesWithHoles;
        bool triangulate;
        unsigned minCorners;
        unsigned maxCorners;
    };
    // The last case pairs PASS with triangulateMeshes and expects triangles: the general option
    // still applies when the one for holes leaves faces alone. The other three leave it off, so
    // there the result comes from facesWithHoles alone.
    for (auto const& c : {Case{L"TRIANGULATE_FACES_WITH_HOLES", false, 3, 3}, Case{L"PASS", false, 4, 4},
                          Case{L"CONVERT_HOLES_TO_FACES", false, 4, 4}, Case{L"PASS", true, 3, 3}}) {
        SCOPED_TRACE(std::string(c.facesWithHoles.begin(), c.facesWithHoles.end()));
        ExportRun run;
        auto geometry = std::make_shared<mdrx::Geometry>(
            mdrx::URI::create(L"memory:/wall"), std::vector<std::shared_ptr<mdrx::Mesh>>{wallWithWindow(L"wall")});
        run.addStartShape(L"facade", {std::make_shared<mdrx::Shape>(L"facade", 1, 0, geometry,
                                                                    std::vector<std::shared_ptr<mdrx::Material>>{
                                                                        material(L"stone", {0.5, 0.5, 0.5})})});
        Result r = run.run({{L"facesWithHoles", c.facesWithHoles}, {L"triangulateMeshes", c.triangulate}});
        ASSERT_EQ(r.fbxFiles().size(), 1u);
        Assimp::Importer importer;
        aiScene const* scene = read(importer, r.fbxFiles()[0]);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->mNumMeshes, 1u);
        aiMesh const* m = scene->mMeshes[0];
        // Without this a mesh with no faces would pass, since the loop below would check nothing.
        ASSERT_GT(m->mNumFaces, 0u);
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            EXPECT_GE(m->mFaces[f].mNumIndices, c.minCorners);
            EXPECT_LE(m->mFaces[f].mNumIndices, c.maxCorners);
        }
    }
}

// The texture must arrive byte for byte: what is stored in the FBX file is compared with the file
// the encoder wrote beside it, not with the pixels that went in.
TEST_F(Export, EmbeddedTexturesCarryTheBytesOfTheTextureFile) {
    ExportRun run;
    addLot(run, L"lot1", 0);
    Result r = run.run({{L"embedTextures", true}});
    ASSERT_EQ(r.fbxFiles().size(), 1u);
    fs::path const written = r.folder / "base_name_brick.png";
    ASSERT_TRUE(fs::exists(written)); // the temporary file stays
    Assimp::Importer importer;
    aiScene const* scene = read(importer, r.fbxFiles()[0]);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mNumTextures, 1u);
    aiTexture const* t = scene->mTextures[0];
    ASSERT_EQ(t->mHeight, 0u); // compressed: mWidth is the byte count
    // For a compressed texture pcData points at raw file bytes, not texels, hence the cast. The
    // length is passed explicitly because image files contain zero bytes, at which a C string
    // would end.
    std::string const embedded(reinterpret_cast<char const*>(t->pcData), t->mWidth);
    EXPECT_EQ(embedded, readFile(written.string()));
}

TEST_F(Export, TexturesThatAreFilesAreReferencedWhereTheyLie) {
    ExportRun run;
    // The test never creates this file; it only follows the path. The 12 bytes are 2 x 2 pixels of
    // three bytes each.
    auto file = std::make_shared<mdrx::Texture>(mdrx::URI::create(L"file:/data/textures/roof.png"), 2, 2,
                                                mdrx::Texture::PF_RGB8, std::vector<uint8_t>(12, 90));
    auto roof = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/roof"),
                                                 std::vector<std::shared_ptr<mdrx::Mesh>>{box(L"roof", 4, 1, 4)});
    run.addStartShape(L"house", {std::make_shared<mdrx::Shape>(L"house", 1, 0, roof,
                                                               std::vector<std::shared_ptr<mdrx::Material>>{
                                                                   material(L"tiles", {1, 0, 0}, {file})})});
    Result r = run.run({{L"collectTextures", false}});
    ASSERT_EQ(r.fbxFiles().size(), 1u);
    // With collectTextures off nothing may be copied into the output folder.
    EXPECT_FALSE(fs::exists(r.folder / "roof.png"));
    Assimp::Importer importer;
    aiScene const* scene = read(importer, r.fbxFiles()[0]);
    ASSERT_NE(scene, nullptr);
    aiString path;
    bool found = false;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS)
            found = true;
    ASSERT_TRUE(found);
    // Stored relative to the FBX file's folder, which it resolves from.
    EXPECT_TRUE(fs::path(path.C_Str()).is_relative()) << path.C_Str();
    // lexically_normal folds the ".." steps as text, without asking the disk, so the check works
    // for a file that isn't there. From an output folder /tmp/out the stored path would be
    // ../../data/textures/roof.png.
    EXPECT_EQ((r.folder / path.C_Str()).lexically_normal().string(), "/data/textures/roof.png");
}

TEST_F(Export, ExistingFilesAreSkippedWhenAsked) {
    ExportRun run;
    addLot(run, L"lot1", 0);
    { std::ofstream(run.folder.string() + "/base_name_0.fbx") << "old"; }
    // The old file had to be written before this call, under the name that default options give to
    // the first file; otherwise there would be nothing to skip.
    Result r = run.run({{L"existingFiles", std::wstring(L"SKIP")}});
    EXPECT_EQ(readFile(run.folder.string() + "/base_name_0.fbx"), "old");
    bool warned = false;
    // Both pieces of text must stand in the same warning, so a message about some other file
    // doesn't count.
    for (auto const& l : r.log)
        warned = warned || (l.first == mdr::LOG_WARNING && l.second.find("must not override") != std::string::npos &&
                            l.second.find("base_name_0.fbx") != std::string::npos);
    EXPECT_TRUE(warned);
}

TEST_F(Export, StatisticsRecordsReachTheHost) {
    ExportRun run;
    addLot(run, L"lot1", 0);
    Result r = run.run({{L"writeLog", true}});
    // One record for the single FBX file and one for the materials come back, in this order. The
    // first names the start shapes it covers; the second names none.
    ASSERT_EQ(r.records.size(), 2u);
    auto const& file = r.records[0];
    EXPECT_EQ(file.recordType, 1);
    EXPECT_EQ(file.initialShapeIndices, (std::vector<size_t>{0}));
    // The statistics count what is stored: 12 polygons in 2 meshes, not the 18 polygons that are
    // placed.
    EXPECT_EQ(file.record->getInt(L"Total Polygons"), 12);
    EXPECT_EQ(file.record->getInt(L"Total Meshes"), 2);
    // n receives the length of each array in turn, so it is asserted after each call and before
    // the elements are read.
    size_t n = 0;
    int32_t const* occurrences = file.record->getIntArray(L"Instance Occurrences", &n);
    ASSERT_EQ(n, 2u);
    // The order of the meshes isn't fixed by this test, so only the sum is checked: one building
    // and two trees make 3.
    EXPECT_EQ(occurrences[0] + occurrences[1], 3);
    wchar_t const* const* mats = file.record->getStringArray(L"Material", &n);
    ASSERT_EQ(n, 2u);
    std::set<std::wstring> materialTexts{mats[0], mats[1]};
    EXPECT_EQ(materialTexts, (std::set<std::wstring>{L"wall_mat(1),", L"leaf_mat(2),"}));

    auto const& materials = r.records[1];
    EXPECT_EQ(materials.recordType, 2);
    EXPECT_TRUE(materials.initialShapeIndices.empty());
    EXPECT_EQ(materials.record->getInt(L"Total Materials"), 2);
    wchar_t const* const* tex = materials.record->getStringArray(L"Texture_0", &n);
    ASSERT_EQ(n, 2u); // padded to the number of materials
    // A set again leaves the order open. The empty entry belongs to the leaf material, which has
    // no texture.
    std::set<std::wstring> textures{tex[0], tex[1]};
    EXPECT_EQ(textures, (std::set<std::wstring>{L"base_name_brick.png", L""}));
}

TEST_F(Export, FailingStartShapeFallsBackToItsOwnGeometry) {
    ExportRun run;
    addLot(run, L"lot1", 0);
    // No shapes are given, and the last argument makes this start shape fail. It is the second one
    // added, so its index in the failure list is 1.
    run.addStartShape(L"broken", {}, true);
    Result r = run.run({});
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].initialShapeIndex, 1u);
    // Comparing with 0 rather than npos demands that the message begins with this text; what
    // follows it is left open.
    EXPECT_EQ(r.failures[0].message.find(L"encode failed, exception caught:"), 0u);
    // The failure of one start shape must not cost the others their output: a file is still
    // written, and the box that stands in for the broken shape adds 6 polygons to the lot's 18.
    ASSERT_EQ(r.fbxFiles().size(), 1u);
    Assimp::Importer importer;
    aiScene const* scene = read(importer, r.fbxFiles()[0]);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(placedPolygons(scene), 24u); // the lot plus the broken shape's own box
}

// A flat grid of k x k quads.
std::shared_ptr<mdrx::Mesh> grid(std::wstring const& name, uint32_t k) {
    // The vertices go in row by row, so the one at column i of row j has index j * (k + 1) + i. A
    // grid with k = 10 has 121 vertices and 100 faces. It gets no normals and no texture
    // coordinates.
    mdrx::MeshBuilder b;
    b.setName(name);
    std::vector<double> coords;
    for (uint32_t j = 0; j <= k; ++j)
        for (uint32_t i = 0; i <= k; ++i)
            coords.insert(coords.end(), {double(i), 0.0, double(j)});
    b.addVertexCoords(coords);
    for (uint32_t j = 0; j < k; ++j)
        for (uint32_t i = 0; i < k; ++i) {
            uint32_t const face = b.addFace();
            // The corners run counter-clockwise seen from above, so the face looks up along +y.
            // For k = 10 the first face is 0, 11, 12, 1.
            for (uint32_t v : {j * (k + 1) + i, (j + 1) * (k + 1) + i, (j + 1) * (k + 1) + i + 1, j * (k + 1) + i + 1})
                b.addFaceVertexIndex(face, v);
        }
    return b.createShared();
}

TEST_F(Export, MemoryBudgetSplitsFilesWithAndWithoutShapeGroups) {
    // Start shapes of 0.38 to 0.49 MB each: under a 1 MB budget the third one crosses it, so
    // seven start shapes give files of three, three and one.
    uint32_t k = 10;
    // The size is measured rather than computed, so the test follows changes in how much memory a
    // mesh takes.
    while (grid(L"g", k)->getMemoryFootprint() < 380000)
        k += 2;
    std::shared_ptr<mdrx::Mesh> const mesh = grid(L"ground", k);
    // The last step may overshoot, so the upper limit is checked too. Two shapes must stay within
    // the budget, at most 2 x 0.49 = 0.98 MB, and three must exceed it, at least 3 x 0.38 = 1.14
    // MB. Outside these limits the files would split elsewhere.
    ASSERT_LT(mesh->getMemoryFootprint(), 490000u);
    for (bool groups : {false, true}) {
        SCOPED_TRACE(groups ? "with shape groups" : "without shape groups");
        ExportRun run;
        for (int i = 0; i < 7; ++i) {
            std::wstring const name = L"lot" + std::to_wstring(i);
            // The seven geometries share one mesh but have different addresses. The expected split
            // holds only if the mesh counts against the budget again for each start shape.
            auto geometry = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/gen/" + name),
                                                             std::vector<std::shared_ptr<mdrx::Mesh>>{mesh});
            run.addStartShape(name,
                              {std::make_shared<mdrx::Shape>(name, 1, run.context.getInitialShapeCount(), geometry,
                                                             std::vector<std::shared_ptr<mdrx::Material>>{},
                                                             translation(1000.0 * i, 0, 0))});
        }
        Result r = run.run({{L"memoryBudget", 1}, {L"createShapeGroups", groups}});
        std::vector<std::string> names;
        for (auto const& f : r.fbxFiles())
            names.push_back(fs::path(f).filename().string());
        EXPECT_EQ(names, (std::vector<std::string>{"base_name_0.fbx", "base_name_1.fbx", "base_name_2.fbx"}));
        std::vector<unsigned> const lots = {3, 3, 1};
        // The check of the names doesn't stop the test, so the loop is bounded by both lists; with
        // a wrong number of files it would otherwise index past the end of lots.
        for (size_t f = 0; f < r.fbxFiles().size() && f < lots.size(); ++f) {
            Assimp::Importer importer;
            aiScene const* scene = read(importer, r.fbxFiles()[f]);
            ASSERT_NE(scene, nullptr);
            // Each start shape brings k x k quads, so the count shows how many of them landed in
            // this file: three, three and one.
            EXPECT_EQ(placedPolygons(scene), lots[f] * k * k) << names[f];
        }
    }
}

TEST_F(Export, NoMemoryBudgetGivesOneFileForAll) {
    ExportRun run;
    for (int i = 0; i < 4; ++i)
        addLot(run, L"lot" + std::to_wstring(i), 60.0 * i);
    // A budget of 0 means no limit. As there can be just one file, its name has no number:
    // base_name.fbx, where the default options give base_name_0.fbx.
    Result one = run.run({{L"memoryBudget", 0}});
    ASSERT_EQ(one.fbxFiles().size(), 1u);
    EXPECT_EQ(fs::path(one.fbxFiles()[0]).filename().string(), "base_name.fbx");
}

TEST_F(Export, LongArraysReadTheSameInEveryReader) {
    // A grid of 60 x 60 quads: its arrays wrap over many lines in text files.
    for (std::wstring const fileType : {L"TEXT", L"BINARY"}) {
        SCOPED_TRACE(std::string(fileType.begin(), fileType.end()));
        ExportRun run;
        auto geometry = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/gen/ground"),
                                                         std::vector<std::shared_ptr<mdrx::Mesh>>{grid(L"ground", 60)});
        run.addStartShape(L"lot", {std::make_shared<mdrx::Shape>(
                                      L"lot", 1, 0, geometry,
                                      std::vector<std::shared_ptr<mdrx::Material>>{material(L"grass", {0.2, 0.6, 0.2})},
                                      translation(5, 0, -5))});
        // The grid has no normals of its own, so SET_ALL makes the encoder add them and gives the
        // file one more long array to read back.
        Result r = run.run({{L"fileType", fileType}, {L"vertexNormals", std::wstring(L"SET_ALL")}});
        ASSERT_EQ(r.fbxFiles().size(), 1u);
        if (fileType == L"TEXT") {
            std::string const text = readFile(r.fbxFiles()[0]);
            EXPECT_NE(text.find(",\n-"), std::string::npos); // a wrapped line going on at column 0
        }
        std::vector<ReaderView> const three = expectReadersAgree(r.fbxFiles());
        EXPECT_EQ(three[0].triangles, 2u * 60 * 60);
        // The grid spans 0 to 60 in x and z and is moved by (5, 0, -5), hence 5 to 65 and -5 to
        // 55. Exact comparison works because small whole numbers have no rounding error in
        // floating point.
        EXPECT_EQ(three[0].box, (std::array<double, 6>{5, 0, -5, 65, 0, 55}));
    }
}

TEST_F(Export, WithoutMaterialsNoMaterialLayerIsLeftBehind) {
    for (std::wstring const fileType : {L"TEXT", L"BINARY"}) {
        SCOPED_TRACE(std::string(fileType.begin(), fileType.end()));
        ExportRun run;
        addLot(run, L"lot1", 0);
        Result r = run.run({{L"fileType", fileType}, {L"includeMaterials", false}});
        ASSERT_EQ(r.fbxFiles().size(), 1u);
        std::string const file = r.fbxFiles()[0];
        if (fileType == L"TEXT") {
            std::string const text = readFile(file);
            // Only text files can be searched like this. For binary files the readers' messages
            // below have to show that nothing is left.
            EXPECT_EQ(text.find("LayerElementMaterial"), std::string::npos);
            EXPECT_EQ(text.find("\tMaterial: "), std::string::npos);
        }
        // Assimp gives its default material, saying only that the meshes have none (as for any
        // file with meshes without materials), not that an index points at nothing.
        ReaderView const assimp = readWithAssimp(file);
        // Having no message at all would pass as well; what is ruled out is a different one.
        for (std::string const& line : assimp.logs)
            EXPECT_NE(line.find("FBX: no material assigned to mesh, setting default material"), std::string::npos)
                << line;
        Assimp::Importer importer;
        aiScene const* scene = read(importer, file);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->mNumMaterials, 1u);
        EXPECT_STREQ(scene->mMaterials[0]->GetName().C_Str(), AI_DEFAULT_MATERIAL_NAME);
        std::vector<ReaderView> const three = expectReadersAgree({file});
        EXPECT_EQ(three[0].logs, std::vector<std::string>{});
        EXPECT_EQ(three[0].textures, std::vector<std::string>{});
    }
}

TEST_F(Export, TexturePathsResolveFromTheFbxFilesFolder) {
    // A texture file in a folder beside the output folder, and one held in memory.
    fs::path const textures = fs::temp_directory_path() / fs::unique_path("fbx-textures-%%%%-%%%%-%%%%");
    fs::path const temp = fs::temp_directory_path() / fs::unique_path("fbx-temp-%%%%-%%%%-%%%%");
    fs::create_directories(textures);
    fs::create_directories(temp);
    fs::path const roofFile = textures / "roof.png";
    { std::ofstream(roofFile.string(), std::ios::binary) << "roof texture bytes"; }
    // embedded and brickInTemp state what to expect and aren't passed to the encoder; only
    // fileType and options are.
    struct Case {
        std::wstring fileType;
        Options options;
        bool embedded;
        bool brickInTemp; // else beside the FBX file
    };
    Case const cases[] = {
        {L"BINARY", {{L"collectTextures", false}}, false, false},
        {L"TEXT", {{L"collectTextures", false}}, false, false},
        {L"TEXT", {{L"embedTextures", true}}, false, false}, // text files refer to their textures
        {L"BINARY", {{L"embedTextures", true}, {L"tempPath", temp.wstring()}}, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.fileType.begin(), c.fileType.end()) + (c.embedded ? " embedded" : ""));
        ExportRun run;
        auto roof = std::make_shared<mdrx::Texture>(mdrx::URI::create(L"file:" + roofFile.wstring()), 2, 2,
                                                    mdrx::Texture::PF_RGB8, std::vector<uint8_t>(12, 90));
        auto geometry = std::make_shared<mdrx::Geometry>(
            mdrx::URI::create(L"memory:/house"),
            std::vector<std::shared_ptr<mdrx::Mesh>>{box(L"roof", 4, 1, 4), box(L"walls", 4, 3, 4)});
        run.addStartShape(L"house", {std::make_shared<mdrx::Shape>(
                                        L"house", 1, 0, geometry,
                                        std::vector<std::shared_ptr<mdrx::Material>>{
                                            material(L"tiles", {1, 0, 0}, {roof}),
                                            material(L"brick", {1, 1, 1}, {memoryTexture(L"brick.png", 200)})})});
        // The cases are const, so the options are copied before the file type is added to them.
        Options options = c.options;
        options[L"fileType"] = c.fileType;
        Result r = run.run(options);
        ASSERT_EQ(r.fbxFiles().size(), 1u);
        std::string const file = r.fbxFiles()[0];

        ReaderView const assimp = readWithAssimp(file);
        EXPECT_EQ(assimp.error, "");
        EXPECT_EQ(assimp.logs, std::vector<std::string>{});
        std::vector<ReaderView> const three = expectReadersAgree({file});
        EXPECT_EQ(three[0].logs, std::vector<std::string>{});
        // The files are named relative to the FBX file's folder and found from there: the roof
        // where it lies, the brick where the encoder wrote it.
        std::set<std::string> const expected = {
            roofFile.lexically_normal().string(),
            ((c.brickInTemp ? temp : r.folder) / "base_name_brick.png").lexically_normal().string()};
        for (std::string const& t : expected)
            EXPECT_TRUE(fs::exists(t)) << t;
        // Assimp hands the paths over as they are stored, so they are resolved here against the
        // FBX file's folder. The paths from three.js need no such step: readWithThree has already
        // turned its file URLs into absolute paths.
        std::set<std::string> fromAssimp;
        for (std::string const& t : assimp.textures) {
            EXPECT_TRUE(fs::path(t).is_relative()) << t;
            fromAssimp.insert((r.folder / t).lexically_normal().string());
        }
        EXPECT_EQ(fromAssimp, expected);
        std::set<std::string> const fromThree(three[0].textures.begin(), three[0].textures.end());
        if (!c.embedded) {
            EXPECT_EQ(fromThree, expected);
            continue;
        }
        // Embedded: both take the bytes stored in the file.
        ASSERT_EQ(fromThree.size(), 2u);
        // three.js makes a blob URL for image data held in memory. A file URL here would mean that
        // it went to the disk instead of using the embedded bytes.
        for (std::string const& t : fromThree)
            EXPECT_EQ(t.rfind("blob:", 0), 0u) << t;
        Assimp::Importer importer;
        aiScene const* scene = read(importer, file);
        ASSERT_NE(scene, nullptr);
        // The material still names the texture by its path when it is embedded. Assimp finds the
        // stored bytes by that name, so a null result would mean that the two don't match.
        for (std::string const& t : assimp.textures)
            EXPECT_NE(scene->GetEmbeddedTexture(t.c_str()), nullptr) << t;
    }
    fs::remove_all(textures);
    fs::remove_all(temp);
}

} // namespace
