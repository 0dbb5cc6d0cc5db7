// What the plug-in's encoder writes, its decoder reads back: positions, faces, holes, normals,
// UV slots, materials and textures, in binary and text, with textures beside the file or
// embedded in it (and then read through "fbx" URIs).

#include "PluginSupport.h"

#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"

#include <map>

namespace {

using namespace e2e;
using harness::ExportRun;

// Two quads with a normal per corner and six UV sets, each of its own values.
std::shared_ptr<mdrx::Mesh> panel() {
    // The quads share vertices 1 and 4, while normals and UVs are given per corner. Vertex 1 is
    // corner 1 of face 0 and corner 0 of face 1, and has different values in each, so a reader
    // that merged corners by vertex would fail.
    mdrx::MeshBuilder b;
    b.setName(L"panel");
    b.addVertexCoords({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0.5});
    std::vector<double> normals;
    for (int i = 0; i < 8; ++i) {
        double const t = 0.1 * i;
        // Dividing by the length gives unit normals that tilt further toward x with each corner,
        // so no two of the eight are equal and a swapped corner shows.
        double const l = std::sqrt(t * t + 1);
        normals.insert(normals.end(), {t / l, 0, 1 / l});
    }
    b.addNormalCoords(normals);
    // Set s covers u from s to s + 0.875, so the ranges of two sets never meet and a set read into
    // the wrong slot cannot pass. The steps are powers of two and therefore exact in binary.
    for (uint32_t s = 0; s < 6; ++s) {
        std::vector<double> uv;
        for (int i = 0; i < 8; ++i)
            uv.insert(uv.end(), {s + 0.125 * i, 0.5 - 0.0625 * i});
        b.addUVCoords(s, uv);
    }
    uint32_t const faces[2][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    for (uint32_t f = 0; f < 2; ++f) {
        uint32_t const face = b.addFace();
        for (uint32_t k = 0; k < 4; ++k) {
            b.addFaceVertexIndex(face, faces[f][k]);
            // Corners are numbered through both faces: corner 2 of face 1 uses entry 4 * 1 + 2 =
            // 6, for the normals and for all UV sets alike.
            b.addFaceNormalIndex(face, 4 * f + k);
            for (uint32_t s = 0; s < 6; ++s)
                b.addFaceUVIndex(face, s, 4 * f + k);
        }
    }
    return b.createShared();
}

// The panel uses all six, and color1 also goes to the brick material, so one texture is exported
// through two materials.
struct Textures {
    std::shared_ptr<mdrx::Texture> color0 = harness::memoryTexture(L"color0.png", 10);
    std::shared_ptr<mdrx::Texture> color1 = harness::memoryTexture(L"color1.png", 40);
    std::shared_ptr<mdrx::Texture> bump = harness::memoryTexture(L"bump.png", 70);
    std::shared_ptr<mdrx::Texture> specular = harness::memoryTexture(L"specular.png", 100);
    std::shared_ptr<mdrx::Texture> opacity = harness::memoryTexture(L"opacity.png", 130);
    std::shared_ptr<mdrx::Texture> normal = harness::memoryTexture(L"normal.png", 160);
};

// Each list of maps compared after the import gets a texture, and the color list gets two, so
// their order is checked as well.
std::shared_ptr<mdrx::Material> panelMaterial(Textures const& t) {
    mdrx::MaterialBuilder b;
    b.setName(L"panel");
    b.setDiffuseColor({0.6, 0.5, 0.4});
    b.setAmbientColor({0.1, 0.1, 0.2});
    b.setSpecularColor({0.3, 0.3, 0.3});
    b.setShininess(16);
    b.setReflectivity(0.25);
    b.setOpacity(0.8);
    b.setColorMaps({t.color0, t.color1}, {});
    // Bump maps do not come back on the material, but this one still matters: the conversion tests
    // show UV slot 1 filled with a bump texture and empty without one, and the panel's slot 1 is
    // compared below.
    b.setBumpMaps({t.bump}, {});
    b.setSpecularMaps({t.specular}, {});
    b.setOpacityMaps({t.opacity}, {});
    b.setNormalMaps({t.normal}, {});
    return b.createShared();
}

// The transformation has its translation at indices 12 to 14. The test adds only these to the
// vertices, so a leaf with a rotation or scale would not match its faces.
struct Leaf {
    std::shared_ptr<mdrx::Mesh> mesh;
    std::shared_ptr<mdrx::Material> material;
    std::vector<double> transformation;
};

// The mesh as the file's reader should see it: vertices moved by the leaf's translation.
struct Expected {
    std::vector<std::vector<Point>> faces;
    mdrx::Mesh const* mesh;
    Point offset;
};

// The points are taken by value, so the caller's list stays as it was.
std::vector<Point> shifted(std::vector<Point> p, Point const& d) {
    for (Point& q : p)
        for (int i = 0; i < 3; ++i)
            q[i] += d[i];
    return p;
}

// The position of face f's corners within `expected`, matched by position; -1 when a corner has none.
std::vector<int> cornerMap(std::vector<Point> const& actual, std::vector<Point> const& expected) {
    // The result has one entry per actual corner. If the file starts the same quad two corners
    // later, the answer is {2, 3, 0, 1}. Should two expected points coincide, the last one is
    // taken.
    std::vector<int> out;
    for (Point const& p : actual) {
        int found = -1;
        for (size_t k = 0; k < expected.size(); ++k)
            if (distance(p, expected[k]) < 1e-9)
                found = static_cast<int>(k);
        out.push_back(found);
    }
    return out;
}

// The index counts UV pairs, hence the factor 2. The third coordinate is a plain 0 so that
// distance() can compare UVs too. The slot must have indices for this face, which the caller
// checks first.
Point uvAt(mdrx::Mesh const& m, size_t face, size_t slot, size_t corner) {
    uint32_t const* idx = m.getFaceUVIndices(face, slot);
    std::vector<double> const& uv = m.getUVCoords(slot);
    return {uv[2 * idx[corner]], uv[2 * idx[corner] + 1], 0};
}

Point normalAt(mdrx::Mesh const& m, size_t face, size_t corner) {
    uint32_t const* idx = m.getFaceVertexNormalIndices(face);
    std::vector<double> const& n = m.getVertexNormalsCoords();
    return {n[3 * idx[corner]], n[3 * idx[corner] + 1], n[3 * idx[corner] + 2]};
}

struct RoundTripCase {
    std::wstring fileType;
    bool embed;
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter of
// a failing test. Copying wide characters one by one is enough because the file types are plain
// ASCII.
void PrintTo(RoundTripCase const& c, std::ostream* os) {
    *os << std::string(c.fileType.begin(), c.fileType.end()) << (c.embed ? ", embedded" : ", beside");
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    // Runs once before the first test of the suite, so all parameter sets share the loaded
    // plug-in.
    static void SetUpTestSuite() { harness::loadPlugin(); }
};

TEST_P(RoundTrip, WhatWasExportedComesBack) {
    RoundTripCase const& c = GetParam();
    Textures t;
    // The keys must be the names the materials carry after the import, because the loop over the
    // meshes finds its leaf by them. The material created as "stone" is looked up as "stone_mat".
    std::map<std::wstring, Leaf> leaves = {
        {L"panel_mat", {panel(), panelMaterial(t), harness::translation(3, 1, -2)}},
        {L"stone_mat",
         {harness::wallWithWindow(L"wall"), harness::material(L"stone", {0.5, 0.5, 0.5}),
          harness::translation(-6, 0, 0)}},
        {L"brick_mat",
         {harness::box(L"box", 2, 3, 4), harness::material(L"brick", {0.8, 0.2, 0.1}, {t.color1}),
          harness::translation(10, 1.5, 5)}},
    };
    ExportRun run;
    std::vector<std::shared_ptr<mdrx::Shape>> shapes;
    uint32_t id = 1;
    for (auto const& l : leaves) {
        auto geometry = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/gen/" + l.first),
                                                         std::vector<std::shared_ptr<mdrx::Mesh>>{l.second.mesh});
        shapes.push_back(std::make_shared<mdrx::Shape>(l.first, id++, 0, geometry,
                                                       std::vector<std::shared_ptr<mdrx::Material>>{l.second.material},
                                                       l.second.transformation));
    }
    run.addStartShape(L"lot", shapes);
    // The checks below rely on these options: they expect the panel's UV slots other than 4 and
    // the holes of the wall to come back.
    harness::Options options{{L"fileType", c.fileType},
                             {L"textureCoordinates", std::wstring(L"ALL")},
                             {L"facesWithHoles", std::wstring(L"PASS")}};
    if (c.embed)
        options[L"embedTextures"] = true;
    harness::Result written = run.run(options);
    // One file is expected for all three shapes, and the assertion also guards the access to
    // element 0 that follows.
    ASSERT_EQ(written.fbxFiles().size(), 1u);
    std::wstring const key = fileKey(written.fbxFiles()[0]);

    Imported r = importKey(key);
    EXPECT_EQ(r.warnings, L"");
    ASSERT_TRUE(r.geometry);
    ASSERT_EQ(r.geometry->getMeshes().size(), leaves.size());
    for (auto const& mesh : r.geometry->getMeshes()) {
        ASSERT_EQ(mesh->getMaterials().size(), 1u);
        std::shared_ptr<mdrx::Material> const& material = mesh->getMaterials()[0];
        SCOPED_TRACE(std::string(material->getName().begin(), material->getName().end()));
        auto const leaf = leaves.find(material->getName());
        ASSERT_NE(leaf, leaves.end());
        mdrx::Mesh const& in = *leaf->second.mesh;
        // The file holds moved vertices, so the offset is added to the source. Panel vertex (2, 1,
        // 0.5) with translation (3, 1, -2) is looked for at (5, 2, -1.5).
        Point const offset{leaf->second.transformation[12], leaf->second.transformation[13],
                           leaf->second.transformation[14]};

        // Faces and holes, matched by their corners' positions.
        ASSERT_EQ(mesh->getFaceCount(), in.getFaceCount());
        EXPECT_EQ(mesh->getHolesCount(), in.getHolesCount());
        for (size_t f = 0; f < mesh->getFaceCount(); ++f) {
            SCOPED_TRACE(f);
            std::vector<Point> const actual = facePoints(*mesh, f);
            size_t g = 0;
            std::vector<int> corners;
            // The order of faces in the file is not taken for granted: the source faces are tried
            // until one has as many corners and a partner for each. The loop leaves its corner map
            // in `corners` for the comparisons that follow.
            for (; g < in.getFaceCount(); ++g) {
                corners = cornerMap(actual, shifted(facePoints(in, g), offset));
                if (actual.size() == in.getFaceVertexCount(g) &&
                    std::find(corners.begin(), corners.end(), -1) == corners.end())
                    break;
            }
            // Without a match the map may still hold -1, which would become a huge index in the
            // casts below, so the test has to stop here.
            ASSERT_LT(g, in.getFaceCount()) << "no exported face has these corners";
            // Only being a hole or not is compared, since face numbers may differ between the two
            // meshes.
            EXPECT_EQ(mesh->getFaceEncirclingFace(f) < 0, in.getFaceEncirclingFace(g) < 0);
            ASSERT_EQ(mesh->getFaceVertexNormalCount(f), actual.size());
            for (size_t k = 0; k < actual.size(); ++k) {
                EXPECT_LT(distance(normalAt(*mesh, f, k), normalAt(in, g, static_cast<size_t>(corners[k]))), 1e-9);
                for (size_t s = 0; s < 6; ++s) {
                    // Leaving early also keeps uvAt from reading indices of a slot that has none.
                    if (in.getFaceUVCount(g, s) == 0 || s == 4) {
                        // Opacity textures choose no UV set, so slot 4 is never filled.
                        EXPECT_EQ(mesh->getFaceUVCount(f, s), 0u) << "slot " << s;
                        continue;
                    }
                    ASSERT_EQ(mesh->getFaceUVCount(f, s), actual.size()) << "slot " << s;
                    EXPECT_LT(distance(uvAt(*mesh, f, s, k), uvAt(in, g, s, static_cast<size_t>(corners[k]))), 1e-9)
                        << "slot " << s;
                }
            }
        }

        // Values and textures of the material.
        mdrx::Material const& out = *leaf->second.material;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(material->getDiffuseColor()[k], out.getDiffuseColor()[k], 1e-12);
        EXPECT_NEAR(material->getOpacity(), out.getOpacity(), 1e-12);
        EXPECT_NEAR(material->getReflectivity(), out.getReflectivity(), 1e-12);
        EXPECT_EQ(material->getShininess(), out.getShininess());
        EXPECT_EQ(material->getSpecularColor(), out.getSpecularColor());
        // A failed ASSERT leaves only this lambda, so the remaining lists are still compared.
        // Lists empty on both sides pass, as the specular list of the brick does.
        auto expectSame = [&](mdrx::Material::MapList list) {
            SCOPED_TRACE(list);
            mdrx::Material::TextureList const& back = material->getMaps(list);
            mdrx::Material::TextureList const& sent = out.getMaps(list);
            ASSERT_EQ(back.size(), sent.size());
            for (size_t i = 0; i < back.size(); ++i) {
                ASSERT_TRUE(back[i]);
                // Pixels are compared, not names, so the image data itself must survive the trip.
                EXPECT_EQ(back[i]->getPixels(), sent[i]->getPixels());
                EXPECT_EQ(back[i]->getWidth(), sent[i]->getWidth());
                EXPECT_EQ(back[i]->getURI()->getScheme(), c.embed ? L"fbx" : L"file");
                // The search is tied to position 0, so this asks whether the key starts with
                // "fbx:", which must be so exactly when the textures are embedded.
                EXPECT_EQ(material->getMapKeys(list)[i].rfind(L"fbx:", 0) == 0, c.embed);
            }
        };
        for (auto list : {mdrx::Material::COLOR_MAPS, mdrx::Material::SPECULAR_MAPS, mdrx::Material::OPACITY_MAPS,
                          mdrx::Material::NORMAL_MAPS})
            expectSame(list);
        // Bump maps are not read back.
        EXPECT_TRUE(material->getBumpMaps().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Values(RoundTripCase{L"BINARY", false}, RoundTripCase{L"TEXT", false},
                                           RoundTripCase{L"BINARY", true}),
                         [](::testing::TestParamInfo<RoundTripCase> const& info) {
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // The suffix tells the two BINARY cases apart: BINARY_beside and
                             // BINARY_embedded.
                             return std::string(info.param.fileType.begin(), info.param.fileType.end()) +
                                    (info.param.embed ? "_embedded" : "_beside");
                         });

} // namespace
