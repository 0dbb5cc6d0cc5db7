/*
 * Checks how leaf shapes become finished instances: leaves are added with a transformation and
 * materials, and a fetch hands them out with their meshes changed as the flags ask. The fixture
 * holds the cache, the name preparator and the preparator under test, and its helpers build leaves
 * from small squares whose areas and corners are easy to work out by hand. Tests about instances,
 * names and memory add leaves and fetch them directly, while those about mesh processing send a
 * single mesh through one helper and inspect the result. A fetch empties the list of added leaves
 * but keeps prepared assets, so the order of adding, fetching and resetting matters.
 */
#include "Fixtures.h"

#include "mdrx/DataBackend.h"
#include "mdrx/EncodePreparator.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/InitialShape.h"
#include "mdrx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fixtures;
using Flags = mdrx::EncodePreparator::PreparationFlags;
using Instances = std::vector<mdrx::EncodePreparator::FinalizedInstance>;
using Vec = std::array<double, 3>;

// Coordinates lie in one flat list, x, y, z per vertex, so vertex 2 starts at entry 6.
Vec vertex(mdrx::Mesh const& m, uint32_t i) {
    auto const& v = m.getVertexCoords();
    return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}

// Newell's normal of a face: its direction is the face's, its length twice its area.
Vec newell(mdrx::Mesh const& m, uint32_t f) {
    // For the unit square (0,0,0), (0,0,1), (1,0,1), (1,0,0) only the edge from the third corner
    // to the fourth adds to y: (1 - 0) * (1 + 1) = 2, twice the area of 1 and pointing up. The
    // same corners in reverse order give -2, which is how the tests notice a face that was turned
    // over.
    Vec n{0, 0, 0};
    uint32_t c = m.getFaceVertexCount(f);
    uint32_t const* idx = m.getFaceVertexIndices(f);
    for (uint32_t i = 0; i < c; ++i) {
        // The remainder closes the loop: the last corner is paired with the first.
        Vec a = vertex(m, idx[i]), b = vertex(m, idx[(i + 1) % c]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

// Reads the normal of the first corner only, so the face must have normal indices; check their
// count before calling this for a face that may have none.
Vec faceNormal(mdrx::Mesh const& m, uint32_t f) {
    uint32_t const* n = m.getFaceVertexNormalIndices(f);
    auto const& c = m.getVertexNormalsCoords();
    return {c[3 * n[0]], c[3 * n[0] + 1], c[3 * n[0] + 2]};
}

// Turns the direction a loop runs in, and with it the sign of its Newell normal. The tests use it
// to make holes that run against the face around them.
Loop reversed(Loop l) {
    return Loop(l.rbegin(), l.rend());
}

// The order of the members matters: they are destroyed from last to first, so the preparator goes
// before the name spaces, the cache and the name preparator it works with.
class Preparator : public ::testing::Test {
protected:
    Preparator() : cache(mdr::Cache::create()) { make(true); }

    // Starts over with an empty preparator and fresh name spaces, so names handed out before no
    // longer take part in making new ones unique. With prepareNames false, names pass through as
    // they are.
    void make(bool prepareNames) {
        shapeNs = names.newNamespace();
        meshNs = names.newNamespace();
        prep = mdrx::EncodePreparator::create(prepareNames, names, shapeNs, meshNs, nullptr);
    }

    // Registers the geometry in the cache under its own URI, which is what sets a reusable asset
    // apart from generated geometry in these tests. Call it before adding leaves that use the
    // geometry.
    std::shared_ptr<mdrx::Geometry> asset(std::wstring const& uri, std::shared_ptr<mdrx::Mesh> m) {
        auto g = geometry(uri, {std::move(m)});
        cache->insert(mdr::CT_GEOMETRY, uri.c_str(), g);
        return g;
    }

    void add(std::wstring const& name, std::shared_ptr<mdrx::Geometry> g, std::vector<double> t = translation(0, 0, 0),
             size_t initialShape = 0, std::shared_ptr<mdrx::Material> m = nullptr) {
        // The list stays empty when no material is given; otherwise it has one entry per mesh of
        // the geometry, all pointing to the same material.
        std::vector<std::shared_ptr<mdrx::Material>> mats;
        if (m)
            mats.assign(g->getMeshes().size(), m);
        prep->add(cache.get(), std::make_shared<mdrx::Shape>(name, 1, initialShape, g, mats, t), nullptr);
    }

    // One leaf of one mesh, prepared with the flags; answers the prepared mesh.
    std::shared_ptr<mdrx::Mesh> prepared(std::shared_ptr<mdrx::Mesh> m, Flags const& flags) {
        // The geometry is not put in the cache and the transformation is the identity, so the
        // prepared mesh keeps its coordinates except for what the flags change.
        add(L"leaf", geometry(L"memory:/g", {std::move(m)}));
        Instances out;
        prep->fetchFinalizedInstances(out, flags);
        EXPECT_EQ(out.size(), 1u);
        // The size check above does not stop the function, so at() is used: with no instance it
        // throws and fails the test instead of reading past the end.
        return out.at(0).getGeometry()->getMeshes().at(0);
    }

    mdrx::DefaultNamePreparator names;
    mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> shapeNs, meshNs;
    std::shared_ptr<mdrx::EncodePreparator> prep;
};

TEST_F(Preparator, GeneratedGeometryIsBakedIntoWorldCoordinatesWithTheOffset) {
    add(L"lot", geometry(L"memory:/generated/0", {mesh(L"m", {{square(), {}, {}}})}), translation(10, 2, 3));
    Instances out;
    // Instancing is on, yet this geometry is not in the cache, so it is baked all the same.
    EXPECT_EQ(prep->fetchFinalizedInstances(out, Flags().instancing(true).offset(Vec{1, 1, 1})), 1u);
    ASSERT_EQ(out.size(), 1u);
    auto const& m = *out[0].getGeometry()->getMeshes()[0];
    // Corner 0 is at the origin, so it ends at translation plus offset: (10,2,3) + (1,1,1) =
    // (11,3,4). Corner 2 starts at (1,0,1) and ends at (12,3,5).
    EXPECT_EQ(vertex(m, 0), (Vec{11, 3, 4}));
    EXPECT_EQ(vertex(m, 2), (Vec{12, 3, 5}));
    // Once the coordinates are in world space the transformation has to be the identity, or a
    // reader would move the mesh twice. A negative prototype index marks an instance that shares
    // no prototype.
    EXPECT_EQ(out[0].getTransformation(), translation(0, 0, 0));
    EXPECT_LT(out[0].getPrototypeIndex(), 0);
    EXPECT_FALSE(mdrx::DataBackend::isCached(cache.get(), mdr::CT_GEOMETRY, out[0].getGeometry()->getURI()));
}

TEST_F(Preparator, ReusedAssetsShareOneCachedGeometryAndKeepTheirTransformations) {
    auto tree = asset(L"memory:/assets/tree", mesh(L"crown", {{square(), {}, {}}}));
    auto bush = asset(L"memory:/assets/bush", mesh(L"leaves", {{square(), {}, {}}}));
    add(L"tree", tree, translation(5, 0, 0));
    add(L"bush", bush, translation(6, 0, 0));
    add(L"tree", tree, translation(7, 0, 0));
    Instances out;
    Flags flags = Flags().instancing(true).offset(Vec{1, 0, 0});
    prep->fetchFinalizedInstances(out, flags);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].getGeometry(), out[2].getGeometry());
    EXPECT_NE(out[0].getGeometry(), out[1].getGeometry());
    // Prototypes are numbered in the order they first appear: tree 0, bush 1, and the second tree
    // gets 0 again.
    EXPECT_EQ(out[0].getPrototypeIndex(), 0);
    EXPECT_EQ(out[1].getPrototypeIndex(), 1);
    EXPECT_EQ(out[2].getPrototypeIndex(), 0);
    // For a shared geometry the offset goes into each transformation, 5 + 1 = 6 and 7 + 1 = 8,
    // because the coordinates belong to all its instances.
    EXPECT_EQ(out[0].getTransformation(), translation(6, 0, 0));
    EXPECT_EQ(out[2].getTransformation(), translation(8, 0, 0));
    EXPECT_EQ(vertex(*out[0].getGeometry()->getMeshes()[0], 0), (Vec{0, 0, 0})); // local, not baked
    EXPECT_TRUE(mdrx::DataBackend::isCached(cache.get(), mdr::CT_GEOMETRY, out[0].getGeometry()->getURI()));

    // Later fetches hand out the same prepared asset.
    add(L"tree", tree);
    Instances more;
    prep->fetchFinalizedInstances(more, flags);
    // Compares pointers: the second fetch must return the very same object, not an equal copy.
    EXPECT_EQ(more.at(0).getGeometry(), out[0].getGeometry());
}

TEST_F(Preparator, WithoutInstancingReusedAssetsAreBakedToo) {
    auto tree = asset(L"memory:/assets/tree", mesh(L"crown", {{square(), {}, {}}}));
    add(L"tree", tree, translation(5, 0, 0));
    add(L"tree", tree, translation(7, 0, 0));
    Instances out;
    // The asset is in the cache as before, but with instancing off each leaf gets its own geometry
    // with its translation applied, so the second one's first corner is at x = 7.
    prep->fetchFinalizedInstances(out, Flags().instancing(false));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].getGeometry(), out[1].getGeometry());
    EXPECT_EQ(vertex(*out[1].getGeometry()->getMeshes()[0], 0), (Vec{7, 0, 0}));
    EXPECT_LT(out[1].getPrototypeIndex(), 0);
    EXPECT_FALSE(mdrx::DataBackend::isCached(cache.get(), mdr::CT_GEOMETRY, out[1].getGeometry()->getURI()));
}

TEST_F(Preparator, MeshMergingJoinsTheMeshesOfAStartShapeByMaterial) {
    // The two reds are separate objects with the same content, so this also shows that materials
    // are grouped by value and not by pointer.
    auto red = material(L"red", 1.0), redAgain = material(L"red", 1.0), blue = material(L"blue", 0.0);
    auto quad = [](double x) { return geometry(L"memory:/q", {mesh(L"q", {{square(x), {}, {}}})}); };
    add(L"a", quad(0), translation(0, 0, 0), 0, red);
    add(L"b", quad(2), translation(0, 0, 0), 0, redAgain); // equal content: merged with red
    add(L"c", quad(4), translation(0, 0, 0), 0, blue);
    add(L"d", quad(6), translation(0, 0, 0), 1, red); // another start shape
    Instances out;
    prep->fetchFinalizedInstances(out, Flags().meshMerging(mdrx::MeshMerging::MERGE_BY_MATERIAL));
    ASSERT_EQ(out.size(), 3u);
    struct Expected {
        size_t initialShape;
        std::wstring material;
        uint32_t faces;
        size_t vertices;
    };
    // Groups come out in the order of their first leaf. Leaf d is red as well but belongs to start
    // shape 1, so it stays apart. Joining does not weld corners: two squares give 4 + 4 = 8
    // vertices.
    Expected const table[] = {{0, L"red", 2, 8}, {0, L"blue", 1, 4}, {1, L"red", 1, 4}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(out[i].getGeometry()->getMeshes().size(), 1u);
        auto const& m = *out[i].getGeometry()->getMeshes()[0];
        EXPECT_EQ(out[i].getInitialShapeIndex(), table[i].initialShape);
        EXPECT_EQ(out[i].getMaterials().at(0)->getName(), table[i].material);
        EXPECT_EQ(m.getFaceCount(), table[i].faces);
        EXPECT_EQ(m.getVertexCoords().size(), 3 * table[i].vertices);
    }
    EXPECT_EQ(vertex(*out[0].getGeometry()->getMeshes()[0], 4), (Vec{2, 0, 0})); // the second leaf's first vertex

    add(L"a", quad(0), translation(0, 0, 0), 0, red);
    add(L"b", quad(2), translation(0, 0, 0), 0, redAgain);
    Instances unmerged;
    // Default flags do not merge, so the same two red leaves stay two instances. The earlier fetch
    // already removed the first four leaves, which is why only these are counted.
    prep->fetchFinalizedInstances(unmerged, Flags());
    EXPECT_EQ(unmerged.size(), 2u);
}

TEST_F(Preparator, TriangulationCutsFacesAndTheirHolesIntoTrianglesFacingTheSameWay) {
    auto m = prepared(mesh(L"m", {{square(0, 0, 2), {reversed(square(0.5, 0.5, 1))}, {}}, {square(5), {}, {}}}),
                      Flags().triangulate(true));
    // A square ring of 4 + 4 corners gives 8 triangles; the plain square 2.
    ASSERT_EQ(m->getFaceCount(), 10u);
    EXPECT_EQ(m->getHolesCount(), 0u);
    double area = 0;
    for (uint32_t f = 0; f < m->getFaceCount(); ++f) {
        EXPECT_EQ(m->getFaceVertexCount(f), 3u);
        Vec n = newell(*m, f);
        // The faces lie flat, so y alone tells direction and size. The sign is checked for each
        // triangle, since a total could hide one that is turned over behind others that are too
        // large.
        EXPECT_GT(n[1], 0.0) << "face " << f << " turned over";
        area += n[1] / 2;
    }
    // The ring has area 4 - 1 = 3 and the plain square 1, together 4.
    EXPECT_NEAR(area, 4 - 1 + 1, 1e-9);
}

TEST_F(Preparator, TriangulationAtCrossingEdgesKeepsNormalIndicesValid) {
    // The hole reaches out of its face, so the tessellator makes new corners where the edges
    // cross; they get a normal only when the face has normals.
    for (bool normals : {false, true}) {
        SCOPED_TRACE(normals ? "with normals" : "without normals");
        // A new preparator for each pass keeps the two cases independent of each other.
        make(true);
        std::vector<double> const up = normals ? std::vector<double>{0, 1, 0} : std::vector<double>{};
        // The face spans 0 to 4 and the hole 1 to 5 in both directions, so their edges cross at
        // (4, 1) and (1, 4), where neither loop has a corner.
        auto m = prepared(mesh(L"m", {{square(0, 0, 4), {reversed(square(1, 1, 4))}, up}}),
                          Flags().triangulate(true).cleanupVertexNormals(true).mergeToleranceNormals(0.001f));
        // The square alone would give two triangles; more of them show that the hole took part in
        // the cut.
        ASSERT_GT(m->getFaceCount(), 2u);
        size_t const count = m->getVertexNormalsCoords().size() / 3;
        // With normals, all corners share the direction (0,1,0), and the cleanup leaves one entry
        // for them. Without, no entry may appear and the triangles must have no normal indices.
        EXPECT_EQ(count, normals ? 1u : 0u);
        for (uint32_t f = 0; f < m->getFaceCount(); ++f) {
            ASSERT_EQ(m->getFaceVertexNormalCount(f), normals ? 3u : 0u) << "face " << f;
            for (uint32_t i = 0; i < m->getFaceVertexNormalCount(f); ++i)
                EXPECT_LT(m->getFaceVertexNormalIndices(f)[i], count) << "face " << f;
        }
    }
}

TEST_F(Preparator, HoleActions) {
    struct Case {
        mdrx::HoleProcessor::Action action;
        uint32_t faces;
        uint32_t holes;
    };
    // The input is a square with one hole and a plain square. A hole that is kept counts as a face
    // of its own, hence three faces for PASS. Cutting only the holed face gives its 8 triangles
    // plus the untouched square, and discarding leaves the two outlines.
    Case const table[] = {{mdrx::HoleProcessor::PASS, 3, 1},
                          {mdrx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES, 8 + 1, 0},
                          {mdrx::HoleProcessor::DISCARD_HOLES, 2, 0},
                          {mdrx::HoleProcessor::CONVERT_HOLES_TO_FACES, 3, 0}};
    for (Case const& c : table) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // The hole runs the other way round from its face, as holes usually do.
        auto m = prepared(mesh(L"m", {{square(0, 0, 2), {reversed(square(0.5, 0.5, 1))}, {}}, {square(5), {}, {}}}),
                          Flags().processHoles(c.action));
        ASSERT_EQ(m->getFaceCount(), c.faces);
        EXPECT_EQ(m->getHolesCount(), c.holes);
        double area = 0;
        // Holes are skipped by their encircling face, which is negative for ordinary faces.
        // Otherwise a hole that is still marked as one would be added to the sum as if it were
        // surface.
        for (uint32_t f = 0; f < m->getFaceCount(); ++f)
            if (m->getFaceEncirclingFace(f) < 0)
                area += newell(*m, f)[1] / 2;
        // The plain square is left as it was.
        uint32_t last = m->getFaceCount() - 1;
        // The last face is the plain square in all four cases, because the faces made from the
        // holed one come before it.
        EXPECT_EQ(m->getFaceVertexCount(last), 4u);
        EXPECT_EQ(vertex(*m, m->getFaceVertexIndices(last)[0]), (Vec{5, 0, 0}));
        switch (c.action) {
        case mdrx::HoleProcessor::PASS:
            // The link has to hold in both directions: face 0 lists face 1 as its hole, and face 1
            // names face 0 as the one around it.
            ASSERT_EQ(m->getFaceHolesCount(0), 1u);
            EXPECT_EQ(m->getFaceHolesIndices(0)[0], 1u);
            EXPECT_EQ(m->getFaceEncirclingFace(1), 0);
            break;
        case mdrx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES:
            EXPECT_NEAR(area, 3 + 1, 1e-9);
            break;
        case mdrx::HoleProcessor::DISCARD_HOLES:
            // Without its hole the large square counts in full: 4 + 1 = 5.
            EXPECT_NEAR(area, 4 + 1, 1e-9);
            break;
        case mdrx::HoleProcessor::CONVERT_HOLES_TO_FACES:
            // The former hole now faces the way its face does.
            EXPECT_NEAR(newell(*m, 1)[1] / 2, 1.0, 1e-9);
            // Converting does not close the opening by cutting anything: the outline counts in
            // full with 4, the former hole adds 1 and the plain square 1.
            EXPECT_NEAR(area, 4 + 1 + 1, 1e-9);
            break;
        }
    }
}

TEST_F(Preparator, VertexNormalActions) {
    struct Case {
        mdrx::VertexNormalProcessor::Action action;
        bool firstHasNormals;
        Vec first;
        bool secondHasNormals;
    };
    // The first face carries a normal that is not its own; the second none.
    Case const table[] = {{mdrx::VertexNormalProcessor::PASS, true, {1, 0, 0}, false},
                          {mdrx::VertexNormalProcessor::NONE, false, {}, false},
                          {mdrx::VertexNormalProcessor::SET_MISSING, true, {1, 0, 0}, true},
                          {mdrx::VertexNormalProcessor::SET_ALL, true, {0, 1, 0}, true}};
    for (Case const& c : table) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // The given normal (1,0,0) lies in the plane of the first face, so it can't be mistaken
        // for a computed one, which would be (0,1,0). That separates SET_MISSING, which keeps it,
        // from SET_ALL, which replaces it.
        auto m = prepared(mesh(L"m", {{square(), {}, {1, 0, 0}}, {square(2), {}, {}}}),
                          Flags().processVertexNormals(c.action));
        ASSERT_EQ(m->getFaceCount(), 2u);
        // The squares have four corners, so a face has either four normal indices or none.
        EXPECT_EQ(m->getFaceVertexNormalCount(0), c.firstHasNormals ? 4u : 0u);
        EXPECT_EQ(m->getFaceVertexNormalCount(1), c.secondHasNormals ? 4u : 0u);
        if (c.firstHasNormals) {
            EXPECT_EQ(faceNormal(*m, 0), c.first);
        }
        if (c.secondHasNormals) {
            EXPECT_EQ(faceNormal(*m, 1), (Vec{0, 1, 0}));
        }
        if (c.action == mdrx::VertexNormalProcessor::NONE) {
            // Dropping the normals has to empty the coordinate list too, not only the indices of
            // the faces.
            EXPECT_TRUE(m->getVertexNormalsCoords().empty());
        }
    }
}

// Two triangles whose near corners lie 0.0005 apart, and likewise their normals and UVs.
std::shared_ptr<mdrx::Mesh> nearPair() {
    mdrx::MeshBuilder b;
    // Vertices 2 and 3 are a near pair along x, 1 and 4 one along z; 0 and 5 have no partner. Six
    // vertices can therefore become four. The UVs follow the same pattern, and the two normals
    // form a single pair.
    b.addVertexCoords({0, 0, 0, 0, 0, 1, 1, 0, 0, 1.0005, 0, 0, 0, 0, 1.0005, 1, 0, 1});
    b.addNormalCoords({0, 1, 0, 0.0005, 1, 0});
    b.addUVCoords(0, {0, 0, 0, 1, 1, 0, 1.0005, 0, 0, 1.0005, 1, 1});
    for (uint32_t f = 0; f < 2; ++f) {
        b.addFace();
        // Face 0 uses entries 0 to 2 and face 1 entries 3 to 5, so before merging the faces share
        // no vertex or UV. Each face has one normal for all its corners.
        for (uint32_t i = 0; i < 3; ++i) {
            b.addFaceVertexIndex(f, 3 * f + i);
            b.addFaceNormalIndex(f, f);
            b.addFaceUVIndex(f, 0, 3 * f + i);
        }
    }
    return b.createShared();
}

TEST_F(Preparator, PreparedMeshesReadTheSameThroughAMeshBuilderCopy) {
    // Normals and UVs on every corner and no holes (what a prepared mesh keeps most compactly),
    // beside a mesh with a hole and a face without normals.
    std::vector<std::shared_ptr<mdrx::Mesh>> meshes{
        prepared(nearPair(), Flags().processHoles(static_cast<mdrx::HoleProcessor::Action>(0)))};
    // Starts again with a preparator that leaves names alone, so the second mesh is prepared apart
    // from the first.
    make(false);
    meshes.push_back(
        prepared(mesh(L"m", {{square(0, 0, 2), {reversed(square(0.5, 0.5, 1))}, {0, 1, 0}}, {square(5), {}, {}}}),
                 Flags().processHoles(static_cast<mdrx::HoleProcessor::Action>(0))));
    for (auto const& m : meshes) {
        // The matrix is the identity, so the copy may differ from the prepared mesh only in how it
        // is stored.
        auto copy = mdrx::MeshBuilder(*m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).createShared();
        ASSERT_EQ(copy->getFaceCount(), m->getFaceCount());
        EXPECT_EQ(copy->getHolesCount(), m->getHolesCount());
        for (uint32_t f = 0; f < m->getFaceCount(); ++f) {
            SCOPED_TRACE(f);
            // Compares contents, as the two meshes hold their indices in different places. A count
            // of 0 gives an empty list, so faces without normals, UVs or holes need no special
            // case.
            auto list = [](uint32_t const* p, uint32_t n) { return std::vector<uint32_t>(p, p + n); };
            EXPECT_EQ(list(copy->getFaceVertexIndices(f), copy->getFaceVertexCount(f)),
                      list(m->getFaceVertexIndices(f), m->getFaceVertexCount(f)));
            EXPECT_EQ(list(copy->getFaceVertexNormalIndices(f), copy->getFaceVertexNormalCount(f)),
                      list(m->getFaceVertexNormalIndices(f), m->getFaceVertexNormalCount(f)));
            EXPECT_EQ(list(copy->getFaceUVIndices(f, 0), copy->getFaceUVCount(f, 0)),
                      list(m->getFaceUVIndices(f, 0), m->getFaceUVCount(f, 0)));
            EXPECT_EQ(copy->getFaceEncirclingFace(f), m->getFaceEncirclingFace(f));
            EXPECT_EQ(list(copy->getFaceHolesIndices(f), copy->getFaceHolesCount(f)),
                      list(m->getFaceHolesIndices(f), m->getFaceHolesCount(f)));
        }
    }
    // Makes sure the two inputs still are what the test is about, normals on all corners in one
    // and a hole in the other; if preparation dropped them, the comparisons above would pass
    // without testing them.
    EXPECT_EQ(meshes[0]->getFaceVertexNormalCount(0), 3u);
    EXPECT_EQ(meshes[1]->getHolesCount(), 1u);
}

TEST_F(Preparator, MergingWithinTolerance) {
    enum What { VERTICES, NORMALS, UVS };
    struct Case {
        What what;
        float tolerance;
        size_t count;
    };
    // The near entries differ by 0.0005: a tolerance of 0.001 joins them, one of 0.0001 leaves
    // them apart. Vertices and UVs then go from 6 to 4 and normals from 2 to 1.
    Case const table[] = {{VERTICES, 0.001f, 4}, {VERTICES, 0.0001f, 6}, {NORMALS, 0.001f, 1},
                          {NORMALS, 0.0001f, 2}, {UVS, 0.001f, 4},       {UVS, 0.0001f, 6}};
    for (Case const& c : table) {
        SCOPED_TRACE(std::to_string(c.what) + " " + std::to_string(c.tolerance));
        Flags f;
        if (c.what == VERTICES) {
            f.mergeVertices(true).mergeToleranceVertices(c.tolerance);
        } else if (c.what == NORMALS) {
            f.cleanupVertexNormals(true).mergeToleranceNormals(c.tolerance);
        } else {
            f.cleanupUVs(true).mergeToleranceUVs(c.tolerance);
        }
        auto m = prepared(nearPair(), f);
        size_t vertices = m->getVertexCoords().size() / 3, normals = m->getVertexNormalsCoords().size() / 3,
               uvs = m->getUVCoords(0).size() / 2;
        EXPECT_EQ(c.what == VERTICES ? vertices : c.what == NORMALS ? normals : uvs, c.count);
        // Only the asked-for kind changes.
        EXPECT_EQ(vertices, c.what == VERTICES ? c.count : 6u);
        EXPECT_EQ(normals, c.what == NORMALS ? c.count : 2u);
        EXPECT_EQ(uvs, c.what == UVS ? c.count : 6u);
        ASSERT_EQ(m->getFaceCount(), 2u);
        // Both faces now use the kept entries: the second face's first corner is the first face's third.
        if (c.count == 4) {
            // A count of 4 occurs only for vertices and UVs, so normals never get here. Entry 3
            // has merged into 2 and entry 4 into 1, which the indices of the second face must
            // show.
            uint32_t const* a = c.what == VERTICES ? m->getFaceVertexIndices(0) : m->getFaceUVIndices(0, 0);
            uint32_t const* b = c.what == VERTICES ? m->getFaceVertexIndices(1) : m->getFaceUVIndices(1, 0);
            EXPECT_EQ(b[0], a[2]);
            EXPECT_EQ(b[1], a[1]);
        }
    }
}

TEST_F(Preparator, MergingPicksTheKeptVertexInTheFirstCellHoweverDenseTheMesh) {
    // Vertex 2 lies within the tolerance of both kept vertices 0 and 1 (which are not within it
    // of each other); it merges with 1, whose cell (cells as large as the tolerance) comes first
    // in x, though 0 was kept first. The other vertices lie far apart or packed close, which
    // changes how the search buckets the cells, not the answer.
    for (double spacing : {100.0, 0.002}) {
        SCOPED_TRACE(spacing);
        mdrx::MeshBuilder b;
        // Vertex 2 is 0.0005 away in x and 0.0009 in y from both others, while those differ by
        // 0.0018 in y, more than the tolerance of 0.001. In cells of that size x = 0.0095 falls in
        // cell 9 and 0.0105 in cell 10, so vertex 1 comes first.
        b.addVertexCoords({0.0105, 0.0009, 0, 0.0095, -0.0009, 0, 0.01, 0, 0});
        uint32_t v = 3;
        // Adds 100 vertices that must not merge: even the close spacing of 0.002 is twice the
        // tolerance. The alternating z keeps three neighbours in a row off a straight line, so the
        // triangles made of them have an area.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                b.addVertexCoords({0.02 + spacing * i, 0.02 + spacing * j, 0.003 * ((i + j) % 2)});
        v += 100;
        // Gives each of the three special vertices a face of its own, with corners 3 to 8 of the
        // grid as partners, so its fate can be read from the first index of that face.
        for (uint32_t f = 0; f < 3; ++f) {
            b.addFace();
            b.addFaceVertexIndex(f, f);
            b.addFaceVertexIndex(f, 3 + 2 * f);
            b.addFaceVertexIndex(f, 4 + 2 * f);
        }
        // Continues at vertex 9, the first one not used above. The bound k + 2 < v stops before a
        // triangle would run past the last vertex, which leaves vertex 102 without a face.
        for (uint32_t k = 9; k + 2 < v; k += 3) {
            uint32_t const f = b.addFace();
            for (uint32_t i = 0; i < 3; ++i)
                b.addFaceVertexIndex(f, k + i);
        }
        auto m = prepared(b.createShared(), Flags().mergeVertices(true).mergeToleranceVertices(0.001f));
        // Of the 103 vertices only vertex 2 may disappear, so 102 remain, the one without a face
        // included.
        EXPECT_EQ(m->getVertexCoords().size() / 3, v - 1);
        EXPECT_EQ(m->getFaceVertexIndices(2)[0], m->getFaceVertexIndices(1)[0]);
        EXPECT_NE(m->getFaceVertexIndices(2)[0], m->getFaceVertexIndices(0)[0]);
    }
}

TEST_F(Preparator, MergingVerticesDropsFacesThatLoseTheirArea) {
    mdrx::MeshBuilder b;
    // The first face has two corners 0.0005 apart, which merge and leave it with only two
    // different corners. The second uses the same place and (0,0,1) but also (1,0,0), so it keeps
    // three and stays.
    b.addVertexCoords({0, 0, 0, 0.0005, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0});
    for (uint32_t f = 0; f < 2; ++f) {
        b.addFace();
        for (uint32_t i = 0; i < 3; ++i)
            b.addFaceVertexIndex(f, 3 * f + i);
    }
    auto m = prepared(b.createShared(), Flags().mergeVertices(true).mergeToleranceVertices(0.001f));
    ASSERT_EQ(m->getFaceCount(), 1u);
    EXPECT_EQ(m->getFaceVertexCount(0), 3u);
}

TEST_F(Preparator, ShapeAndMeshNamesAreMadeUniqueInTheirNameSpaces) {
    // Builds a new geometry at each call, so the leaves share neither geometry nor mesh and their
    // mesh names have to be made unique as well.
    auto g = [] { return geometry(L"memory:/g", {mesh(L"wall", {{square(), {}, {}}})}); };
    add(L"wall", g());
    add(L"wall", g());
    add(L"bad\x01name", g());
    Instances out;
    prep->fetchFinalizedInstances(out, Flags());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].getShapeName(), L"wall");
    EXPECT_EQ(out[1].getShapeName(), L"wall_1");
    // The control character is replaced by an underscore, and as nothing else has the resulting
    // name, it gets no number.
    EXPECT_EQ(out[2].getShapeName(), L"bad_name");
    // Mesh names have a name space of their own: the first mesh keeps its name too.
    EXPECT_EQ(out[0].getGeometry()->getMeshes()[0]->getName(), L"wall");
    EXPECT_EQ(out[1].getGeometry()->getMeshes()[0]->getName(), L"wall_1");
    add(L"wall", g());
    Instances later;
    prep->fetchFinalizedInstances(later, Flags());
    // Names stay taken after a fetch: wall and wall_1 went to the first one, so this leaf becomes
    // wall_2.
    EXPECT_EQ(later.at(0).getShapeName(), L"wall_2");

    make(false);
    add(L"wall", g());
    add(L"wall", g());
    Instances plain;
    prep->fetchFinalizedInstances(plain, Flags());
    // With name preparation off, even two equal names within one fetch stay equal. The second leaf
    // is the one to look at, since the first would be called wall either way.
    EXPECT_EQ(plain.at(1).getShapeName(), L"wall");
}

TEST_F(Preparator, BoundingBoxAndMemoryOfWhatIsHeld) {
    auto quad = mesh(L"q", {{square(), {}, {}}});
    add(L"a", geometry(L"memory:/g", {quad}), translation(10, 2, 3));
    add(L"b", geometry(L"memory:/h", {mesh(L"q", {{square(0, 0, 1, 2), {}, {}}})}), translation(10, 2, 3));
    mdrx::BoundingBox box;
    prep->getBoundingBox(box);
    // The box covers both leaves in world space. The first lies flat at y = 2, the second is 2
    // higher at y = 4, and both reach from 10 to 11 in x and from 3 to 4 in z.
    EXPECT_EQ(box.getMin(), (Vec{10, 2, 3}));
    EXPECT_EQ(box.getMax(), (Vec{11, 4, 4}));
    EXPECT_EQ(box.getCenter(), (Vec{10.5, 3, 3.5}));
    // Centred in x and z, but at the lowest y, 2, and not the middle height, 3.
    EXPECT_EQ(box.getCenterBottom(), (Vec{10.5, 2, 3.5}));

    // A mesh counts at least its coordinates and indices, and more with its face records.
    size_t const square = quad->getMemoryFootprint();
    // Four corners make 12 coordinates of 8 bytes and four indices of 4 bytes, 112 bytes on top of
    // the object itself.
    EXPECT_GT(square, 12 * 8 + 4 * 4 + sizeof(mdrx::Mesh));
    prep->reset();
    EXPECT_EQ(prep->getMemoryUsage(0), 0u);
    // These two leaves use the same mesh object but two geometries, and the mesh is counted once
    // for each geometry. This gives the figure the shared asset is measured against.
    add(L"tree", geometry(L"memory:/g", {quad}));
    add(L"tree", geometry(L"memory:/h", {quad}));
    size_t const two = prep->getMemoryUsage(0);
    prep->reset();
    auto tree = asset(L"memory:/assets/tree", quad);
    add(L"tree", tree);
    add(L"tree", tree);
    size_t const shared = prep->getMemoryUsage(0);
    EXPECT_EQ(two - shared, square); // the asset once, the leaves' own records twice
    // Beyond the mesh, each leaf has at least its own transformation of 16 doubles, so two leaves
    // add more than 256 bytes.
    EXPECT_GT(shared, square + 2 * 16 * sizeof(double));
    Instances out;
    prep->fetchFinalizedInstances(out, Flags().instancing(true));
    // After the fetch no added leaves are held, so the plain count is 0; the prepared asset shows
    // only when MEMORY_ALL asks for it.
    EXPECT_EQ(prep->getMemoryUsage(0), 0u);
    // The prepared asset it keeps.
    EXPECT_EQ(prep->getMemoryUsage(mdrx::EncodePreparator::MEMORY_ALL),
              out.at(0).getGeometry()->getMeshes().at(0)->getMemoryFootprint());
    prep->reset();
    // A reset, unlike a fetch, also lets go of the prepared assets.
    EXPECT_EQ(prep->getMemoryUsage(mdrx::EncodePreparator::MEMORY_ALL), 0u);
}

TEST_F(Preparator, ResetDiscardsWhatWasAdded) {
    add(L"a", geometry(L"memory:/g", {mesh(L"q", {{square(), {}, {}}})}));
    prep->reset();
    Instances out;
    // The returned count and the list have to agree that nothing is left.
    EXPECT_EQ(prep->fetchFinalizedInstances(out, Flags()), 0u);
    EXPECT_TRUE(out.empty());
}

TEST_F(Preparator, FallbackAddsTheStartShapesOwnGeometryWithTheDefaultMaterial) {
    mdrx::InitialShape shape(L"lot_7", nullptr,
                             geometry(L"memory:/startshapes/7", {mesh(L"lot", {{square(), {}, {}}})}));
    prep->addFallback(cache.get(), &shape, 7);
    Instances out;
    prep->fetchFinalizedInstances(out, Flags().instancing(true));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].getShapeName(), L"lot_7");
    // The index is the 7 passed to addFallback, and the name comes from the start shape. The shape
    // id is 0, as no generated leaf stands behind this instance.
    EXPECT_EQ(out[0].getInitialShapeIndex(), 7u);
    EXPECT_EQ(out[0].getShapeId(), 0u);
    EXPECT_LT(out[0].getPrototypeIndex(), 0);
    ASSERT_EQ(out[0].getMaterials().size(), 1u);
    // Materials are compared by order here: when neither is less than the other they are equal, so
    // these two checks together say that it is the default material.
    EXPECT_FALSE(*out[0].getMaterials()[0] < mdrx::Material());
    EXPECT_FALSE(mdrx::Material() < *out[0].getMaterials()[0]);
}

TEST_F(Preparator, MaterialsGivenToAddReplaceTheLeafsMaterials) {
    auto g = geometry(L"memory:/g", {mesh(L"q", {{square(), {}, {}}})});
    // The leaf brings a material of its own, so the result shows which of the two wins and not
    // merely that a missing one is filled in.
    prep->add(
        cache.get(),
        std::make_shared<mdrx::Shape>(L"a", 1, 0, g, std::vector<std::shared_ptr<mdrx::Material>>{material(L"own")}),
        nullptr, {material(L"given")});
    Instances out;
    prep->fetchFinalizedInstances(out, Flags());
    EXPECT_EQ(out.at(0).getMaterials().at(0)->getName(), L"given");
}

TEST_F(Preparator, AMirroringTransformationKeepsFacesAndNormalsOutward) {
    // Negating x turns the direction in which the corners run: the Newell y of the square would go
    // from 2 to -2. The corner order therefore has to be reversed while baking.
    std::vector<double> mirror = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    add(L"a", geometry(L"memory:/g", {mesh(L"q", {{square(), {}, {0, 1, 0}}})}), mirror);
    Instances out;
    prep->fetchFinalizedInstances(out, Flags());
    auto const& m = *out.at(0).getGeometry()->getMeshes().at(0);
    EXPECT_GT(newell(m, 0)[1], 0.0);
    // A normal along y is not changed by mirroring x, so it must stay as it is and not be flipped
    // along with the corner order.
    EXPECT_EQ(faceNormal(m, 0), (Vec{0, 1, 0}));
    // Corner 2 keeps its place in the coordinate list; only its x changes sign, from (1,0,1) to
    // (-1,0,1).
    EXPECT_EQ(vertex(m, 2), (Vec{-1, 0, 1}));
}

} // namespace
