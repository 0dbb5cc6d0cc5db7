/*
 * Checks how meshes are built, copied through a 4x4 matrix and gathered into a geometry.
 * holedQuad() makes the mesh that two tests copy with a second builder, comparing coordinates,
 * normals, faces and materials with values worked out by hand. Problems show in two ways: an index
 * of a face that does not exist throws, while a material index out of range is kept and reported
 * in the warnings.
 */
#include "Fixtures.h"

#include "mdrx/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A size mismatch ends this helper before it indexes past the end, but the calling test goes on.
// The tolerance covers rounding from the square roots.
void expectNear(std::vector<double> const& actual, std::vector<double> const& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

// A quad with a triangular hole, normals per face and UVs in sets 0 and 3, two materials.
std::shared_ptr<mdrx::Mesh> holedQuad(std::shared_ptr<mdrx::Material> a, std::shared_ptr<mdrx::Material> b) {
    mdrx::MeshBuilder mb;
    mb.setName(L"quad");
    // Vertices 0 to 3 are the quad, 4 to 6 the hole.
    mb.addVertexCoords({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 1, 1, 0, 2, 1, 0, 1, 2, 0});
    double s = 1 / std::sqrt(2.0);
    // Normal 0 lies in the plane of the quad, halfway between x and y. An uneven scale therefore
    // changes its direction, which shows whether normals go through the inverse transpose or
    // through the plain matrix.
    mb.addNormalCoords({s, s, 0, 0, 0, 1});
    mb.addUVCoords(0, {0, 0, 1, 0, 1, 1, 0, 1});
    // Set 3 has a single coordinate that all four corners share; sets 1 and 2 stay empty.
    mb.addUVCoords(3, {0.5, 0.5});
    uint32_t quad = mb.addFace(), hole = mb.addFace();
    for (uint32_t v : {0u, 1u, 2u, 3u}) {
        mb.addFaceVertexIndex(quad, v);
        mb.addFaceNormalIndex(quad, 0);
        mb.addFaceUVIndex(quad, 0, v);
        mb.addFaceUVIndex(quad, 3, 0);
    }
    for (uint32_t v : {4u, 5u, 6u}) {
        mb.addFaceVertexIndex(hole, v);
        mb.addFaceNormalIndex(hole, 1);
    }
    mb.addFaceHoleIndex(quad, hole);
    mb.setFaceMaterialIndex(quad, 1);
    mb.addMaterial(a);
    mb.addMaterial(b);
    return mb.createShared();
}

TEST(MeshBuilder, ACopyIsTransformedAndKeepsFacesHolesUVsAndMaterials) {
    auto a = fixtures::material(L"a"), b = fixtures::material(L"b");
    auto mesh = holedQuad(a, b);
    // Scale x by 2, then turn 90 degrees about z (x goes to y), then move by (10, 20, 30).
    std::vector<double> t = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // With row vectors the matrix gives x' = 10 - y, y' = 20 + 2x and z' = 30 + z, so vertex 1 at
    // (4, 0, 0) lands on (10, 28, 30).
    mdrx::MeshBuilder copy(*mesh, t);
    std::wstring warnings;
    auto m = copy.createShared(&warnings);
    EXPECT_EQ(warnings, L"");
    EXPECT_EQ(m->getName(), L"quad");
    expectNear(m->getVertexCoords(), {10, 20, 30, 10, 28, 30, 6, 28, 30, 6, 20, 30, 9, 22, 30, 9, 24, 30, 8, 22, 30});
    // (1, 1, 0) / sqrt 2 through the inverse transpose of the scale is (1, 2, 0) / sqrt 5, turned.
    double r5 = std::sqrt(5.0);
    expectNear(m->getVertexNormalsCoords(), {-2 / r5, 1 / r5, 0, 0, 0, 1});
    EXPECT_EQ(m->getUVCoords(0), mesh->getUVCoords(0));
    EXPECT_EQ(m->getUVCoords(3), mesh->getUVCoords(3));
    // The hole counts as a face as well.
    ASSERT_EQ(m->getFaceCount(), 2u);
    EXPECT_EQ(m->getHolesCount(), 1u);
    EXPECT_EQ(m->getFaceEncirclingFace(1), 0);
    EXPECT_EQ(m->getFaceUVCount(0, 3), 4u);
    EXPECT_EQ(m->getFaceVertexNormalIndices(1)[0], 1u);
    // The copy refers to the same material objects; comparing shared pointers compares addresses.
    EXPECT_EQ(m->getMaterials(), (std::vector<std::shared_ptr<mdrx::Material>>{a, b}));
    EXPECT_EQ(m->getFaceMaterialIndex(0), 1u);
    // No index was set for the hole, so it has 0.
    EXPECT_EQ(m->getFaceMaterialIndex(1), 0u);

    // New materials for the copy; the indices stay.
    mdrx::MeshBuilder again(*m, fixtures::translation(0, 0, 0));
    // Without the reset, `b` would be added behind the two materials taken over from `m`, and
    // index 1 would still be valid.
    again.resetMaterials();
    again.addMaterial(b);
    auto n = again.createShared(&warnings);
    EXPECT_EQ(n->getMaterials().size(), 1u);
    EXPECT_EQ(n->getFaceMaterialIndex(0), 1u);
    EXPECT_EQ(warnings, L"mesh 'quad': face 0 has material index 1 but the mesh has 1 materials");
}

TEST(MeshBuilder, AMirroringCopyTurnsNormalsWithTheSurface) {
    auto mesh = holedQuad(fixtures::material(L"a"), fixtures::material(L"b"));
    // Mirrors x and stretches z by 3. The inverse transpose turns (0, 0, 1) into (0, 0, 1/3), so
    // the expected unit length shows that normals are normalized again.
    auto m = mdrx::MeshBuilder(*mesh, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}).createShared();
    double s = 1 / std::sqrt(2.0);
    expectNear(m->getVertexNormalsCoords(), {-s, s, 0, 0, 0, 1});
}

TEST(MeshBuilder, ATransformationHasSixteenValues) {
    mdrx::Mesh empty;
    EXPECT_THROW(mdrx::MeshBuilder(empty, std::vector<double>(15, 0.0)), std::invalid_argument);
    EXPECT_THROW(mdrx::MeshBuilder(empty, std::vector<double>(17, 0.0)), std::invalid_argument);
    EXPECT_EQ(mdrx::MeshBuilder(empty, std::vector<double>(16, 0.0)).createShared()->getFaceCount(), 0u);
}

TEST(MeshBuilder, MaterialIndicesAreKeptAsGivenAndCheckedOnlyAgainstMaterials) {
    mdrx::MeshBuilder mb;
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 1, 0});
    for (int f = 0; f < 3; ++f) {
        uint32_t face = mb.addFace();
        for (uint32_t v : {0u, 1u, 2u})
            mb.addFaceVertexIndex(face, v);
    }
    mb.setFaceMaterialIndex(1, 2); // before its material is there
    // Faces 0 to 2 exist. Unlike the material, the face must be there first.
    EXPECT_THROW(mb.setFaceMaterialIndex(3, 0), std::out_of_range);
    std::wstring warnings;
    auto bare = mb.createShared(&warnings);
    // A mesh without materials gives no warning, whatever its indices are.
    EXPECT_EQ(warnings, L"");
    EXPECT_TRUE(bare->getMaterials().empty());
    EXPECT_EQ(bare->getFaceMaterialIndex(0), 0u);
    EXPECT_EQ(bare->getFaceMaterialIndex(1), 2u);
    EXPECT_THROW(bare->getFaceMaterialIndex(3), std::out_of_range);

    // The builder can be used further after createShared; what is added now shows up in the next
    // build.
    mb.addMaterial(fixtures::material(L"x"));
    mb.createShared(&warnings);
    EXPECT_EQ(warnings, L"mesh '': face 1 has material index 2 but the mesh has 1 materials");
    mb.addMaterial(fixtures::material(L"y"));
    // A null material still takes a place in the list. It makes three entries, so index 2 of face
    // 1 becomes valid.
    mb.addMaterial(nullptr);
    // The string still holds the last build's warning, so it is emptied to show that the next
    // build adds none.
    warnings.clear();
    auto full = mb.createShared(&warnings);
    EXPECT_EQ(warnings, L"");
    EXPECT_EQ(full->getMaterials().size(), 3u);
}

TEST(GeometryBuilder, MeshesInOrderWithTheURI) {
    mdrx::GeometryBuilder gb;
    auto a = fixtures::mesh(L"a", {{fixtures::square(), {}, {}}});
    auto b = fixtures::mesh(L"b", {{fixtures::square(5, 5, 2, 3), {}, {}}});
    gb.addMesh(a);
    // A null mesh is dropped, while a mesh added twice is kept twice: the result is a, b, a.
    gb.addMesh(nullptr);
    gb.addMesh(b);
    gb.addMesh(a);
    gb.setURI(mdrx::URI::create(L"file:/m/house.fbx"));
    std::wstring warnings;
    auto g = gb.createShared(&warnings);
    EXPECT_EQ(warnings, L"");
    EXPECT_EQ(g->getURI()->wstring(), L"file:/m/house.fbx");
    EXPECT_EQ(g->getMeshes(), (std::vector<std::shared_ptr<mdrx::Mesh>>{a, b, a}));
    // The height comes from `b`, whose square lies at y = 3; `a` lies at 0.
    EXPECT_DOUBLE_EQ(g->getBoundingBox().getMax()[1], 3.0);
    EXPECT_TRUE(mdrx::GeometryBuilder().createShared()->getMeshes().empty());
}

} // namespace
