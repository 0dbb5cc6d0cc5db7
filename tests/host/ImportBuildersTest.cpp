#include "Fixtures.h"

#include "mdrx/GeometryBuilder.h"
#include "mdrx/MeshData.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Copies transform several vectors at a time where the processor can; every value must still be
// what one vector at a time gives: the point as a row vector times the matrix, the normal times the
// signed cofactors, re-normalised. 11 vectors run through every width, a zero normal stays zero.
TEST(MeshBuilder, ACopyTransformsEveryVectorAsOneAtATime) {
    std::vector<double> const t = {0.8, -0.6, 0.1, 0, 0.5, 0.7, -0.3, 0, -0.2, 0.4, -1.5, 0, 3, -2, 7, 1};
    std::vector<double> coords(33), normals(33);
    uint64_t seed = 12345;
    for (size_t i = 0; i < 33; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        coords[i] = static_cast<double>(seed >> 11) / 9007199254740992.0 * 200 - 100;
        normals[i] = static_cast<double>(seed >> 20) / 17592186044416.0 * 2 - 1;
    }
    std::fill(normals.begin() + 15, normals.begin() + 18, 0.0);
    auto a = [&t](int r, int c) { return t[static_cast<size_t>(r * 4 + c)]; };
    double cof[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cof[r * 3 + c] = a((r + 1) % 3, (c + 1) % 3) * a((r + 2) % 3, (c + 2) % 3) -
                             a((r + 1) % 3, (c + 2) % 3) * a((r + 2) % 3, (c + 1) % 3);
    if (a(0, 0) * cof[0] + a(0, 1) * cof[1] + a(0, 2) * cof[2] < 0)
        for (double& v : cof)
            v = -v;
    std::vector<double> points(33), turned(33);
    for (size_t i = 0; i < 33; i += 3) {
        double const x = coords[i], y = coords[i + 1], z = coords[i + 2];
        double o[3];
        for (size_t c = 0; c < 3; ++c) {
            points[i + c] = x * t[c] + y * t[4 + c] + z * t[8 + c] + t[12 + c];
            o[c] = normals[i] * cof[c] + normals[i + 1] * cof[3 + c] + normals[i + 2] * cof[6 + c];
        }
        double const len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        for (size_t c = 0; c < 3; ++c)
            turned[i + c] = len > 0 ? o[c] / len : o[c];
    }
    // The copy of a mesh still held elsewhere, and the last holder's copy, transformed in place.
    for (bool stillHeld : {true, false}) {
        SCOPED_TRACE(stillHeld);
        mdrx::MeshBuilder mb;
        mb.addVertexCoords(coords);
        mb.addNormalCoords(normals);
        uint32_t const f = mb.addFace();
        for (uint32_t v = 0; v < 11; ++v) {
            mb.addFaceVertexIndex(f, v);
            mb.addFaceNormalIndex(f, v);
        }
        std::shared_ptr<mdrx::Mesh> mesh = mb.createSharedAndReset();
        mdrx::MeshBuilder copy(*mesh, t);
        if (!stillHeld)
            mesh.reset();
        auto m = copy.createShared();
        EXPECT_EQ(m->getVertexCoords(), points);
        EXPECT_EQ(m->getVertexNormalsCoords(), turned);
        if (mesh) {
            EXPECT_EQ(mesh->getVertexCoords(), coords);
        }
    }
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

// Indices may come in any order of faces: each face keeps its own in the order they were given.
TEST(MeshBuilder, IndicesGivenOutOfFaceOrderKeepTheirOrderPerFace) {
    mdrx::MeshBuilder mb;
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    mb.addNormalCoords({0, 0, 1});
    mb.addUVCoords(2, {0, 0, 1, 0, 1, 1});
    uint32_t const a = mb.addFace(), b = mb.addFace(), c = mb.addFace();
    mb.addFaceVertexIndex(b, 1);
    mb.addFaceVertexIndex(a, 0);
    mb.addFaceVertexIndex(b, 2);
    mb.addFaceVertexIndex(a, 1);
    mb.addFaceVertexIndex(b, 3);
    mb.addFaceVertexIndex(a, 2);
    for (uint32_t v : {3u, 0u, 2u})
        mb.addFaceVertexIndex(c, v);
    // Normals for the last face first, then the others; UVs for the middle face only.
    for (uint32_t f : {c, a, b})
        for (int k = 0; k < 3; ++k)
            mb.addFaceNormalIndex(f, 0);
    for (uint32_t i : {2u, 1u, 0u})
        mb.addFaceUVIndex(b, 2, i);
    mb.addFaceHoleIndex(c, b);
    std::wstring warnings;
    auto m = mb.createShared(&warnings);
    EXPECT_EQ(warnings, L"");
    ASSERT_EQ(m->getFaceCount(), 3u);
    auto indices = [](uint32_t const* p, uint32_t n) { return std::vector<uint32_t>(p, p + n); };
    EXPECT_EQ(indices(m->getFaceVertexIndices(a), m->getFaceVertexCount(a)), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(indices(m->getFaceVertexIndices(b), m->getFaceVertexCount(b)), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(indices(m->getFaceVertexIndices(c), m->getFaceVertexCount(c)), (std::vector<uint32_t>{3, 0, 2}));
    for (uint32_t f : {a, b, c})
        EXPECT_EQ(m->getFaceVertexNormalCount(f), 3u);
    EXPECT_EQ(m->getUVSetsCount(), 3u);
    EXPECT_EQ(m->getFaceUVCount(a, 2), 0u);
    EXPECT_EQ(indices(m->getFaceUVIndices(b, 2), m->getFaceUVCount(b, 2)), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(m->getFaceUVCount(b, 0), 0u);
    EXPECT_EQ(m->getFaceEncirclingFace(b), static_cast<int32_t>(c));
    EXPECT_EQ(m->getHolesCount(), 1u);
}

// A mesh keeps what it was made with: the builder, a copy of the builder and a builder made from
// the mesh change only themselves.
TEST(MeshBuilder, MeshesAndBuildersDoNotChangeEachOther) {
    auto a = fixtures::material(L"a"), b = fixtures::material(L"b");
    mdrx::MeshBuilder mb;
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 1, 0});
    uint32_t f = mb.addFace();
    for (uint32_t v : {0u, 1u, 2u})
        mb.addFaceVertexIndex(f, v);
    mb.addMaterial(a);
    auto first = mb.createShared();
    mdrx::MeshBuilder copy(mb);
    mb.addVertexCoords({5, 5, 5});
    f = mb.addFace();
    for (uint32_t v : {0u, 2u, 3u})
        mb.addFaceVertexIndex(f, v);
    mb.setFaceMaterialIndex(0, 1);
    mb.addMaterial(b);
    auto second = mb.createShared();
    EXPECT_EQ(first->getFaceCount(), 1u);
    EXPECT_EQ(first->getVertexCoords().size(), 9u);
    EXPECT_EQ(first->getFaceMaterialIndex(0), 0u);
    EXPECT_EQ(first->getMaterials().size(), 1u);
    EXPECT_EQ(second->getFaceCount(), 2u);
    EXPECT_EQ(second->getFaceMaterialIndex(0), 1u);
    EXPECT_EQ(second->getMaterials().size(), 2u);
    // The copy was taken before the changes.
    auto fromCopy = copy.createShared();
    EXPECT_EQ(fromCopy->getFaceCount(), 1u);
    EXPECT_EQ(fromCopy->getVertexCoords(), first->getVertexCoords());

    // A copy of a mesh made while the mesh is still held leaves the mesh as it was; made from the
    // mesh's last holder, it takes the arrays and gives the same result.
    std::vector<double> const t = fixtures::translation(10, 0, 0);
    mdrx::MeshBuilder moved(*second, t);
    moved.resetMaterials();
    auto third = moved.createShared();
    EXPECT_EQ(second->getVertexCoords()[0], 0.0);
    EXPECT_EQ(second->getFaceCount(), 2u);
    EXPECT_EQ(second->getMaterials().size(), 2u);
    EXPECT_EQ(third->getVertexCoords()[0], 10.0);
    EXPECT_TRUE(third->getMaterials().empty());
    std::vector<double> const expected = third->getVertexCoords();
    mb.reset();
    std::shared_ptr<mdrx::Mesh> last = std::move(second);
    mdrx::MeshBuilder taking(*last, t);
    last.reset();
    auto fourth = taking.createShared();
    EXPECT_EQ(fourth->getVertexCoords(), expected);
    ASSERT_EQ(fourth->getFaceCount(), 2u);
    EXPECT_EQ(fourth->getFaceVertexIndices(1)[2], 3u);
    EXPECT_EQ(fourth->getFaceMaterialIndex(0), 1u);
    // The builder still holds its mesh: a second mesh from it is the same, and a change afterwards
    // does not reach the first.
    auto again = taking.createShared();
    EXPECT_EQ(again->getVertexCoords(), expected);
    taking.addVertexCoords({7, 7, 7});
    EXPECT_EQ(taking.createShared()->getVertexCoords().size(), 15u);
    EXPECT_EQ(fourth->getVertexCoords().size(), 12u);
}

// A copy of a mesh that only moves it or changes its materials is not checked again; one that
// changes its arrays is, like any builder, and a mesh made without a builder is checked when copied.
TEST(MeshBuilder, ACopyIsCheckedAgainWhereItsArraysChangeOrCameFromElsewhere) {
    auto mesh = holedQuad(fixtures::material(L"a"), fixtures::material(L"b"));
    std::vector<double> const t = fixtures::translation(1, 2, 3);
    std::wstring warnings;
    struct Change {
        char const* what;
        void (*apply)(mdrx::MeshBuilder&);
        std::wstring warning;
        uint32_t faces;
    };
    Change const changes[] = {
        {"nothing", [](mdrx::MeshBuilder&) {}, L"", 2},
        {"materials", [](mdrx::MeshBuilder& b) { b.resetMaterials(); }, L"", 2},
        {"a vertex index out of range",
         [](mdrx::MeshBuilder& b) {
             uint32_t const f = b.addFace();
             for (uint32_t v : {0u, 1u, 99u})
                 b.addFaceVertexIndex(f, v);
         },
         L"mesh 'quad': face 2 has a vertex index out of range, dropped", 2},
        {"normal coordinates that make no whole vector",
         [](mdrx::MeshBuilder& b) {
             b.addNormalCoords(std::vector<double>{1, 0});
         },
         L"mesh 'quad': coordinates that do not make a whole vector were dropped", 2},
        {"a face's material beyond the materials", [](mdrx::MeshBuilder& b) { b.setFaceMaterialIndex(1, 5); },
         L"mesh 'quad': face 1 has material index 5 but the mesh has 2 materials", 2},
    };
    for (Change const& change : changes) {
        SCOPED_TRACE(change.what);
        mdrx::MeshBuilder copy(*mesh, t);
        change.apply(copy);
        warnings.clear();
        auto m = copy.createShared(&warnings);
        EXPECT_EQ(warnings, change.warning);
        EXPECT_EQ(m->getFaceCount(), change.faces);
        EXPECT_EQ(m->getHolesCount(), 1u);
        EXPECT_EQ(m->getVertexCoords()[0], 1.0);
        // A copy of the copy is as good.
        warnings.clear();
        auto again = mdrx::MeshBuilder(*m, t).createShared(&warnings);
        EXPECT_EQ(again->getFaceCount(), change.faces);
        EXPECT_EQ(again->getVertexCoords()[0], 2.0);
    }

    // Arrays made without a builder: a face with a vertex index out of range, a hole link to itself.
    auto data = std::make_shared<mdrx::Mesh::Data>();
    data->vertexCoords = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    data->vertexOffsets = {0, 3, 6};
    data->vertexIndices = {0, 1, 2, 0, 1, 7};
    data->holeOffsets = {0, 1, 1};
    data->holeIndices = {0};
    data->encircling = {-1, -1};
    data->faceMaterials = {0, 0};
    mdrx::Mesh const made(L"made", data);
    warnings.clear();
    auto m = mdrx::MeshBuilder(made, t).createShared(&warnings);
    EXPECT_EQ(m->getFaceCount(), 1u);
    EXPECT_EQ(m->getHolesCount(), 0u);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), L'\n'), 1) << std::string(warnings.begin(), warnings.end());
}

// Far more faces and corners than the room a builder makes at first, indices of every kind face
// after face, as a decoder gives them: each face keeps its own.
TEST(MeshBuilder, ManyFacesBeyondTheFirstRoomKeepTheirIndices) {
    mdrx::MeshBuilder mb;
    mb.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 1, 0});
    uint32_t const faces = 5000;
    for (uint32_t f = 0; f < faces; ++f) {
        EXPECT_EQ(mb.addFace(), f);
        mb.setFaceMaterialIndex(f, f % 3);
        for (uint32_t k = 0; k < 3 + f % 3; ++k)
            mb.addFaceVertexIndex(f, (f + k) % 3);
    }
    uint32_t n = 0;
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t k = 0; k < 3 + f % 3; ++k) {
            mb.addFaceNormalIndex(f, n);
            mb.addFaceUVIndex(f, 1, n++);
        }
    mb.addNormalCoords(std::vector<double>(3 * n, 0.5));
    mb.addUVCoords(1, std::vector<double>(2 * n, 0.25));
    std::wstring warnings;
    auto m = mb.createShared(&warnings);
    EXPECT_EQ(warnings, L"");
    ASSERT_EQ(m->getFaceCount(), faces);
    n = 0;
    for (uint32_t f = 0; f < faces; ++f) {
        ASSERT_EQ(m->getFaceVertexCount(f), 3 + f % 3) << f;
        ASSERT_EQ(m->getFaceVertexNormalCount(f), 3 + f % 3) << f;
        ASSERT_EQ(m->getFaceUVCount(f, 1), 3 + f % 3) << f;
        EXPECT_EQ(m->getFaceMaterialIndex(f), f % 3);
        for (uint32_t k = 0; k < 3 + f % 3; ++k, ++n) {
            EXPECT_EQ(m->getFaceVertexIndices(f)[k], (f + k) % 3);
            EXPECT_EQ(m->getFaceVertexNormalIndices(f)[k], n);
            EXPECT_EQ(m->getFaceUVIndices(f, 1)[k], n);
        }
    }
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
