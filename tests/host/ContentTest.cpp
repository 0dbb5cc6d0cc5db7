/*
 * Checks the content types on their own: meshes, materials, generation contexts, cache lookups and
 * bounding boxes. The builder tests feed in bad values on purpose and check what is dropped,
 * limited or kept, together with the warnings. The other tests cover the boundary cases: a failure
 * in the middle of the leaves, a missing start shape, null arguments and an empty box.
 */
#include "Fixtures.h"

#include "mdrx/DataBackend.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/LeafIterator.h"
#include "mdrx/StatusException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MeshBuilder, FacesHolesNormalsAndUVsAsGivenAndBadIndicesDropped) {
    mdrx::MeshBuilder b;
    b.setName(L"m");
    // Four vertices, so 3 is the highest valid index and the 9 used below is out of range.
    b.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1});
    b.addNormalCoords({0, 1, 0});
    // Just set 1 is filled. Set 0 still exists, but empty, which is why the set count is 2 further
    // down.
    b.addUVCoords(1, {0, 0, 1, 0, 1, 1});
    for (uint32_t f = 0; f < 4; ++f)
        b.addFace();
    for (uint32_t v : {0u, 1u, 2u}) {
        b.addFaceVertexIndex(0, v);
        b.addFaceNormalIndex(0, 0);
        b.addFaceUVIndex(0, 1, v);
        b.addFaceVertexIndex(1, v);
        b.addFaceVertexIndex(2, v == 2 ? 9 : v); // out of range: the face goes
        b.addFaceVertexIndex(3, v);
    }
    b.addFaceNormalIndex(3, 0); // one normal for three corners: dropped
    b.addFaceHoleIndex(0, 1);
    b.addFaceHoleIndex(3, 1); // already a hole of face 0
    std::wstring warnings;
    auto m = b.createShared(&warnings);
    EXPECT_EQ(m->getName(), L"m");
    // Of the four faces, face 2 is dropped and face 3 moves down to index 2. The hole link from
    // face 0 to face 1 lies before the gap and keeps its numbers.
    ASSERT_EQ(m->getFaceCount(), 3u);
    EXPECT_EQ(m->getHolesCount(), 1u);
    EXPECT_EQ(m->getFaceHolesCount(0), 1u);
    EXPECT_EQ(m->getFaceHolesIndices(0)[0], 1u);
    EXPECT_EQ(m->getFaceEncirclingFace(1), 0);
    EXPECT_EQ(m->getFaceEncirclingFace(2), -1); // former face 3
    EXPECT_EQ(m->getFaceHolesCount(2), 0u);
    EXPECT_EQ(m->getFaceVertexNormalCount(0), 3u);
    EXPECT_EQ(m->getFaceVertexNormalCount(2), 0u);
    // A face without normals answers a null pointer, so callers have to look at the count before
    // they read indices.
    EXPECT_EQ(m->getFaceVertexNormalIndices(2), nullptr);
    EXPECT_EQ(m->getUVSetsCount(), 2u);
    EXPECT_TRUE(m->getUVCoords(0).empty());
    EXPECT_EQ(m->getFaceUVCount(0, 1), 3u);
    EXPECT_EQ(m->getFaceUVCount(0, 0), 0u);
    // An unknown UV set counts as having no coordinates, whereas an unknown face throws.
    EXPECT_EQ(m->getFaceUVCount(0, 5), 0u);
    EXPECT_THROW(m->getFaceVertexCount(3), std::out_of_range);
    // One line per problem: the dropped face, the dropped normals, the second hole link.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), L'\n'), 2) << std::string(warnings.begin(), warnings.end());
}

TEST(Material, DefaultsBuilderWarningsAndOrderingByContent) {
    mdrx::Material d;
    EXPECT_EQ(d.getName(), L"default");
    EXPECT_EQ(d.getDiffuseColor(), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(d.getAmbientColor(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(d.getSpecularColor(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(d.getOpacity(), 1.0);
    EXPECT_EQ(d.getReflectivity(), 0.0);
    EXPECT_EQ(d.getColorMapSu(), 1.0);
    EXPECT_TRUE(d.getColorMaps().empty());

    mdrx::MaterialBuilder b;
    b.setName(L"glass");
    b.setDiffuseColor({0.5, 0.5}); // two components: kept as it was
    b.setOpacity(1.5);             // limited to 1
    // The values are read back by position: index 3 is Sv and index 4 is Rw.
    b.setMapTransform(mdrx::Material::SECOND_COLOR_MAP, {0.5, 0.25, 2, 3, 45});
    // The textures share one URI and differ in a single pixel byte, so a comparison by URI alone
    // could not tell them apart.
    auto tex = [](uint8_t v) {
        return std::make_shared<mdrx::Texture>(mdrx::URI::create(L"memory:/t.png"), 1, 1, mdrx::Texture::PF_GREY8,
                                               std::vector<uint8_t>{v});
    };
    b.setColorMaps({nullptr, tex(1)}, {});
    std::wstring warnings;
    auto a = b.createShared(&warnings);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), L'\n'), 1);
    EXPECT_EQ(a->getDiffuseColor(), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(a->getOpacity(), 1.0);
    EXPECT_EQ(a->getSecondColorMapRw(), 45.0);
    EXPECT_EQ(a->getSecondColorMapSv(), 3.0);
    // The null texture keeps its place in the list and has an empty key.
    EXPECT_EQ(a->getMapKeys(mdrx::Material::COLOR_MAPS), (std::vector<std::wstring>{L"", L"memory:/t.png"}));

    // Equal content is one key; a texture with other pixels orders apart.
    auto same = b.createShared();
    // Neither orders before the other, which makes two separate objects one key in an ordered
    // container. createShared left the builder's values in place, so the second material equals
    // the first.
    EXPECT_FALSE(*a < *same);
    EXPECT_FALSE(*same < *a);
    b.setColorMaps({nullptr, tex(2)}, {});
    auto other = b.createSharedAndReset();
    // Exactly one direction may hold; if both did, it would not be a valid ordering.
    EXPECT_TRUE((*a < *other) != (*other < *a));
    EXPECT_EQ(b.createShared()->getName(), L"default");
}

TEST(GenerateContext, LeavesThenTheFailureWhereTheGenerationFails) {
    mdrx::GenerateContext ctx;
    auto leaf = std::make_shared<mdrx::Shape>(L"a", 1, 0, fixtures::geometry(L"memory:/g", {}),
                                              std::vector<std::shared_ptr<mdrx::Material>>{});
    // The function promises two leaves but fails after one, so the first getNext gives a leaf and
    // the second throws with the status and message set here.
    ctx.addInitialShape(std::make_shared<mdrx::InitialShape>(L"lot", nullptr, nullptr), [leaf] {
        mdrx::GenerateContext::Generation g;
        g.leaves = {leaf, leaf};
        g.failAfter = 1;
        g.failureStatus = mdr::STATUS_INVALID_GEOMETRY;
        g.failureMessage = "rule failed";
        return g;
    });
    EXPECT_STREQ(ctx.getInitialShape(0)->getName(), L"lot");
    auto it = mdrx::LeafIterator::create(ctx, 0);
    EXPECT_EQ(it->getNext(), leaf);
    try {
        it->getNext();
        ADD_FAILURE() << "no failure";
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_INVALID_GEOMETRY);
        EXPECT_STREQ(e.what(), "rule failed");
    }
    try {
        // There is one start shape, at index 0, so index 1 is the first one that does not exist.
        ctx.getInitialShape(1);
        ADD_FAILURE() << "no failure";
    } catch (mdrx::StatusException const& e) {
        EXPECT_EQ(e.getStatus(), mdr::STATUS_NO_INITIAL_SHAPE);
    }
}

// The type is part of the key: a geometry stored under a URI does not answer for a texture with
// the same URI. A null cache or URI counts as not cached.
TEST(DataBackend, IsCachedAsksTheCacheByTypeAndUri) {
    mdrx::GenerateContext ctx;
    auto uri = mdrx::URI::create(L"memory:/assets/tree");
    EXPECT_FALSE(mdrx::DataBackend::isCached(ctx.getCache(), mdr::CT_GEOMETRY, uri));
    ctx.getCache()->insert(mdr::CT_GEOMETRY, uri->wstring().c_str(), fixtures::geometry(L"memory:/assets/tree", {}));
    EXPECT_TRUE(mdrx::DataBackend::isCached(ctx.getCache(), mdr::CT_GEOMETRY, uri));
    EXPECT_FALSE(mdrx::DataBackend::isCached(ctx.getCache(), mdr::CT_TEXTURE, uri));
    EXPECT_FALSE(mdrx::DataBackend::isCached(nullptr, mdr::CT_GEOMETRY, uri));
    EXPECT_FALSE(mdrx::DataBackend::isCached(ctx.getCache(), mdr::CT_GEOMETRY, nullptr));
}

TEST(BoundingBox, EmptyAndGrown) {
    mdrx::BoundingBox box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.getCenter(), (mdrx::BoundingBox::Vec3{0, 0, 0}));
    box.add(1, 2, 3);
    // The box already holds (1, 2, 3), which lies inside the added one, so the union is (-1, 0, 1)
    // to (3, 4, 5). Its centre is (1, 2, 3), and the bottom centre takes the lowest y, which is 0.
    box.add(mdrx::BoundingBox({-1, 0, 1}, {3, 4, 5}));
    EXPECT_EQ(box.getCenter(), (mdrx::BoundingBox::Vec3{1, 2, 3}));
    EXPECT_EQ(box.getCenterBottom(), (mdrx::BoundingBox::Vec3{1, 0, 3}));
}

} // namespace
