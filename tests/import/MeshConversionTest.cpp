// One FBX mesh becomes one host mesh: UV slots chosen by the materials' textures, material
// indices, normals by control point and by corner, unmapped corners, holes and names.

#include "SceneSupport.h"

namespace {

using namespace importtest;
using fbxsdk::FbxLayerElement;

// Fixture for tests that build a mesh in memory, hang it under the scene root, run the walk from
// there and look the converted mesh up by the source mesh's unique ID. Members are destroyed in
// reverse order, so the walk and its log capture go before the manager that owns the FBX objects.
class MeshConversion : public ::testing::Test {
protected:
    Manager manager;
    // Not destroyed by the tests: the manager's destruction frees it together with the objects
    // made through that manager.
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(manager.m, "scene");
    Walk walk;

    // Links a texture to a UV set by name only. Which UV slot it affects depends on the material
    // property the caller connects it to.
    fbxsdk::FbxFileTexture* texture(char const* uvSet) {
        fbxsdk::FbxFileTexture* t = fbxsdk::FbxFileTexture::Create(manager.m, "t");
        t->SetFileName("/nowhere/t.png");
        t->UVSet.Set(fbxsdk::FbxString(uvSet));
        return t;
    }
};

// Which UV set (0 map1, 1 map2, -1 none) each of the six UV slots reads.
using SlotSources = std::array<int, 6>;

// The UV set each slot of a converted mesh holds, told apart by the first u value.
SlotSources slotSources(mdrx::Mesh const& mesh) {
    // Relies on the bases 10 and 20 the tests pass to addUVSet: entry 0 of a set is (base, base),
    // so the first u names the set.
    SlotSources out{};
    for (size_t s = 0; s < 6; ++s) {
        std::vector<double> const& uv = mesh.getUVCoords(s);
        // -2 stands for coordinates from neither set. No expected value uses it, so such a slot
        // fails the comparison instead of passing as empty.
        out[s] = uv.empty() ? -1 : uv[0] == 10.0 ? 0 : uv[0] == 20.0 ? 1 : -2;
    }
    return out;
}

TEST_F(MeshConversion, UVSlotsFollowTheTexturesOfTheMaterials) {
    struct Material {
        // Connected in this order, which matters where two textures share a property.
        std::vector<std::pair<char const*, char const*>> textures; // property, UV set name
    };
    struct Case {
        char const* name;
        std::vector<Material> materials;
        // Indexed by slot: {1, -1, 1, -1, -1, -1} means that slots 0 and 2 hold map2 and the other
        // four are empty.
        SlotSources expected;
    };
    // The case without textures shows the defaults: map1 in slot 0 and map2 in slot 2. Slots 1, 3
    // and 5 fill only in the bump, specular and normal map case, where slot 3 holds map2, the set
    // of the specular texture, while slots 0 and 2 keep their defaults.
    Case const cases[] = {
        {"a diffuse texture on the second set gives it slots 0 and 2",
         {{{{"DiffuseColor", "map2"}}}},
         {1, -1, 1, -1, -1, -1}},
        {"no texture: slot 0 reads the first set, slot 2 the second", {{}}, {0, -1, 1, -1, -1, -1}},
        {"each material starts anew: both claim slot 0, the first set keeps it",
         {{{{"DiffuseColor", "map1"}}}, {{{"DiffuseColor", "map2"}}}},
         {0, -1, 1, -1, -1, -1}},
        {"an unknown set name goes to the first set and does not count as found",
         {{{{"DiffuseColor", "unknown"}, {"DiffuseColor", "map2"}}}},
         {0, -1, 1, -1, -1, -1}},
        {"a second diffuse texture after the found one takes slot 2",
         {{{{"DiffuseColor", "map1"}, {"DiffuseColor", "map1"}}}},
         {0, -1, 0, -1, -1, -1}},
        {"bump, specular and normal map",
         {{{{"Bump", "map1"}, {"NormalMap", "map1"}, {"SpecularColor", "map2"}}}},
         {0, 0, 1, 1, -1, 0}},
        {"textures of other properties change nothing",
         {{{{"TransparentColor", "map2"}, {"AmbientColor", "map2"}}}},
         {0, -1, 1, -1, -1, -1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's walk, so each case starts with an interpreter that has met no mesh.
        Walk walk;
        fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
        // Creation order counts: map1 has to come first to be the first set that the expectations
        // speak of.
        addUVSet(mesh, "map1", 10);
        addUVSet(mesh, "map2", 20);
        fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "n", mesh);
        for (Material const& m : c.materials) {
            fbxsdk::FbxSurfacePhong* material = fbxsdk::FbxSurfacePhong::Create(manager.m, "mat");
            // The property is found by its name, so the strings in the table must be the FBX
            // property names.
            for (auto const& t : m.textures)
                material->FindProperty(t.first).ConnectSrcObject(texture(t.second));
            node->AddMaterial(material);
        }
        walk.run(scene->GetRootNode());
        std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
        // The prototype is null when the walk recorded no builder for this mesh, and the next
        // lines dereference it.
        ASSERT_TRUE(proto);
        EXPECT_EQ(slotSources(*proto), c.expected);
        // Every slot of a set has the corner indices of that set.
        for (size_t s = 0; s < 6; ++s) {
            // The mesh is a single quad with all corners mapped, so a filled slot must give face 0
            // four indices.
            if (c.expected[s] >= 0) {
                EXPECT_EQ(proto->getFaceUVCount(0, s), 4u);
            }
        }
        // The cases share one scene. Without this the next walk from the root would also visit
        // this case's node.
        node->Destroy();
    }
}

// Same setup as a single diffuse texture on map2, but with a layered texture between the texture
// and the material, so the slots must come out as in the direct case.
TEST_F(MeshConversion, TexturesOfALayeredTextureCountLikeDirectOnes) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
    addUVSet(mesh, "map1", 10);
    addUVSet(mesh, "map2", 20);
    fbxsdk::FbxSurfaceLambert* material = fbxsdk::FbxSurfaceLambert::Create(manager.m, "mat");
    fbxsdk::FbxLayeredTexture* layered = fbxsdk::FbxLayeredTexture::Create(manager.m, "layers");
    // The UV set name sits on the inner texture alone; the layered texture is given none.
    layered->ConnectSrcObject(texture("map2"));
    material->Diffuse.ConnectSrcObject(layered);
    meshNode(scene, scene->GetRootNode(), "n", mesh)->AddMaterial(material);
    walk.run(scene->GetRootNode());
    EXPECT_EQ(slotSources(*walk.prototype(mesh)), (SlotSources{1, -1, 1, -1, -1, -1}));
}

// Checks how a face's material index is converted, in particular a negative one. With two
// materials, {1, -1, 0} becomes {1, 2, 0}: index 2 is the slot just after the real ones. Without
// materials there is no such slot and -1 becomes 0.
TEST_F(MeshConversion, MaterialIndices) {
    struct Case {
        char const* name;
        int materials;
        FbxLayerElement::EMappingMode mapping;
        std::vector<int> indices;
        std::vector<uint32_t> faceIndices;
        // Set when some face had a negative index. An element with no indices at all does not
        // count as that.
        bool unassigned;
    };
    Case const cases[] = {
        {"a node without material: negative indices take index 0 and mark the mesh",
         0,
         FbxLayerElement::eByPolygon,
         {-1, -1, -1},
         {0, 0, 0},
         true},
        {"one index for all faces", 1, FbxLayerElement::eAllSame, {0}, {0, 0, 0}, false},
        {"per face, a negative one takes the extra slot", 2, FbxLayerElement::eByPolygon, {1, -1, 0}, {1, 2, 0}, true},
        {"an element without indices gives every face the first material",
         2,
         FbxLayerElement::eByPolygon,
         {},
         {0, 0, 0},
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Walk walk;
        fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 3);
        fbxsdk::FbxLayerElementMaterial* element = mesh->CreateElementMaterial();
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        // The eAllSame case adds one index for three faces, and the last case adds none, so the
        // array may be shorter than the face count.
        for (int i : c.indices)
            element->GetIndexArray().Add(i);
        fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "n", mesh);
        for (int i = 0; i < c.materials; ++i)
            node->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "mat"));
        walk.run(scene->GetRootNode());
        // Builders are keyed by the unique ID of the FBX mesh; at() throws if the walk did not
        // record this one.
        auto const& info = walk.interpreter.meshBuilders.at(mesh->GetUniqueID());
        // Counts the node's own materials. The extra slot for unassigned faces is not included, so
        // this is 2 where the converted mesh lists 3 materials.
        EXPECT_EQ(info.materialCount, c.materials);
        EXPECT_EQ(info.hasUnassignedFaces, c.unassigned);
        std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
        std::vector<uint32_t> faces;
        for (size_t f = 0; f < proto->getFaceCount(); ++f)
            faces.push_back(proto->getFaceMaterialIndex(f));
        EXPECT_EQ(faces, c.faceIndices);
        // One default material per slot and one for faces without material.
        EXPECT_EQ(proto->getMaterials().size(), c.materials > 0 ? static_cast<size_t>(c.materials) + 1 : 0u);
        // Takes this case's mesh out of the shared scene before the next walk.
        node->Destroy();
    }
}

// Two quads have eight corners, and corner i gets a normal with z = i + 1, so a value tells which
// corner it came from.
TEST_F(MeshConversion, NormalsByCornerAreNumberedCornerByCorner) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 2);
    fbxsdk::FbxLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    for (int i = 0; i < 8; ++i)
        normals->GetDirectArray().Add(fbxsdk::FbxVector4(0, 0, i + 1.0));
    meshNode(scene, scene->GetRootNode(), "n", mesh);
    walk.run(scene->GetRootNode());
    std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
    // Guards the read of four indices through the raw pointer below.
    ASSERT_EQ(proto->getFaceVertexNormalCount(1), 4u);
    uint32_t const* face1 = proto->getFaceVertexNormalIndices(1);
    // Face 0 uses up indices 0 to 3, so face 1 starts at 4.
    EXPECT_EQ((std::vector<uint32_t>(face1, face1 + 4)), (std::vector<uint32_t>{4, 5, 6, 7}));
    EXPECT_EQ(proto->getVertexNormalsCoords().size(), 24u);
    // The z component of corner 5, which was stored as 5 + 1.
    EXPECT_EQ(proto->getVertexNormalsCoords()[3 * 5 + 2], 6.0);
}

// With values by control point the converted mesh holds one value per control point, and a face's
// normal and UV indices equal its vertex indices.
TEST_F(MeshConversion, NormalsAndUVsByControlPointFollowTheirIndexArrays) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
    fbxsdk::FbxLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(FbxLayerElement::eByControlPoint);
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    normals->GetDirectArray().Add(fbxsdk::FbxVector4(0, 0, 1));
    normals->GetDirectArray().Add(fbxsdk::FbxVector4(0, 1, 0));
    // Control points 0 and 2 take value 1, (0, 1, 0), and points 1 and 3 take value 0, (0, 0, 1).
    // The two values are therefore expanded to four normals in the result.
    for (int i : {1, 0, 1, 0})
        normals->GetIndexArray().Add(i);
    fbxsdk::FbxLayerElementUV* uv = mesh->CreateElementUV("map1");
    uv->SetMappingMode(FbxLayerElement::eByControlPoint);
    for (int i = 0; i < 4; ++i)
        uv->GetDirectArray().Add(fbxsdk::FbxVector2(i, 10.0 + i));
    meshNode(scene, scene->GetRootNode(), "n", mesh);
    walk.run(scene->GetRootNode());
    std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
    EXPECT_EQ(proto->getVertexNormalsCoords(), (std::vector<double>{0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}));
    uint32_t const* n = proto->getFaceVertexNormalIndices(0);
    uint32_t const* v = proto->getFaceVertexIndices(0);
    ASSERT_NE(n, nullptr);
    // Compared with the face's own vertex indices, not with fixed numbers, so the check holds
    // whatever order the corners have.
    EXPECT_EQ((std::vector<uint32_t>(n, n + 4)), (std::vector<uint32_t>(v, v + 4)));
    EXPECT_EQ(proto->getUVCoords(0), (std::vector<double>{0, 10, 1, 11, 2, 12, 3, 13}));
    uint32_t const* t = proto->getFaceUVIndices(0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((std::vector<uint32_t>(t, t + 4)), (std::vector<uint32_t>(v, v + 4)));
}

// Normals and UVs by corner are read from the elements' arrays, and give what the mesh's per-corner
// getters give, in every mapping and reference mode, also with arrays too short for the corners,
// indices beyond the values and negative ones. The scene's copy of the mesh is let go of.
TEST_F(MeshConversion, CornerValuesFromTheArraysAreThoseOfThePerCornerGetters) {
    using Mapping = FbxLayerElement::EMappingMode;
    using Reference = FbxLayerElement::EReferenceMode;
    // Five mapping modes times two reference modes; each combination gets its own walk and mesh.
    for (Mapping mapping : {FbxLayerElement::eByPolygonVertex, FbxLayerElement::eByPolygon, FbxLayerElement::eAllSame,
                            FbxLayerElement::eByEdge, FbxLayerElement::eNone}) {
        for (Reference reference : {FbxLayerElement::eDirect, FbxLayerElement::eIndexToDirect}) {
            SCOPED_TRACE(std::to_string(mapping) + " " + std::to_string(reference));
            Walk walk;
            fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 3);
            fbxsdk::FbxLayerElementNormal* normals = mesh->CreateElementNormal();
            fbxsdk::FbxLayerElementUV* uv = mesh->CreateElementUV("map1");
            for (fbxsdk::FbxLayerElement* e :
                 {static_cast<fbxsdk::FbxLayerElement*>(normals), static_cast<fbxsdk::FbxLayerElement*>(uv)}) {
                e->SetMappingMode(mapping);
                e->SetReferenceMode(reference);
            }
            // Fewer values and indices than corners.
            for (int i = 0; i < 7; ++i) {
                normals->GetDirectArray().Add(fbxsdk::FbxVector4(i, 0, 1));
                uv->GetDirectArray().Add(fbxsdk::FbxVector2(i, 10 + i));
            }
            // Nine indices for twelve corners and values 0 to 6: 9 and 7 point past the values, -1
            // is negative, and the last three corners have no index.
            for (int i : {0, 6, 9, -1, 2, 3, 1, 7, 5}) {
                normals->GetIndexArray().Add(i);
                uv->GetIndexArray().Add(i);
            }
            // Has to be gathered before the walk, because the walk empties the mesh and the
            // getters would have nothing left to read.
            std::vector<double> expectedNormals, expectedUVs;
            std::vector<size_t> uvCounts;
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                size_t mapped = 0;
                for (int k = 0; k < mesh->GetPolygonSize(p); ++k) {
                    // Starts at zero, so a corner for which the getter writes nothing is expected
                    // to have a zero normal.
                    fbxsdk::FbxVector4 n(0, 0, 0, 0);
                    mesh->GetPolygonVertexNormal(p, k, n);
                    expectedNormals.insert(expectedNormals.end(), {n[0], n[1], n[2]});
                    fbxsdk::FbxVector2 value(0, 0);
                    bool unmapped = false;
                    mesh->GetPolygonVertexUV(p, k, "map1", value, unmapped);
                    // Only the flag decides, not the getter's return value. A corner not flagged
                    // as unmapped adds its value, which is (0, 0) if the getter left it untouched.
                    if (!unmapped) {
                        expectedUVs.insert(expectedUVs.end(), {value[0], value[1]});
                        ++mapped;
                    }
                }
                uvCounts.push_back(mapped);
            }
            meshNode(scene, scene->GetRootNode(), "n", mesh);
            walk.run(scene->GetRootNode());
            // The walk released the polygons and control points of the source mesh. The mesh
            // object itself remains, so its unique ID still finds the prototype.
            EXPECT_EQ(mesh->GetPolygonCount(), 0);
            EXPECT_EQ(mesh->GetControlPointsCount(), 0);
            std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
            ASSERT_TRUE(proto);
            if (mapping == FbxLayerElement::eNone) {
                EXPECT_TRUE(proto->getVertexNormalsCoords().empty());
            } else {
                // Normals are kept for all twelve corners, also those the arrays do not reach, so
                // corner numbering stays unbroken.
                EXPECT_EQ(proto->getVertexNormalsCoords(), expectedNormals);
                EXPECT_EQ(proto->getFaceVertexNormalCount(2), 4u);
            }
            EXPECT_EQ(proto->getUVCoords(0), expectedUVs);
            // A face has UV indices only if all four of its corners are mapped. Coordinates of a
            // partly mapped face still stand in the UV array, but the face reports a count of 0.
            for (uint32_t f = 0; f < proto->getFaceCount(); ++f)
                EXPECT_EQ(proto->getFaceUVCount(f, 0), uvCounts[f] == 4 ? 4u : 0u) << "face " << f;
        }
    }
}

TEST_F(MeshConversion, AnUnmappedCornerTakesNoUVIndex) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 2);
    // The fourth corner of face 0 is unmapped and the other seven use entries 0 to 6. Entry 7 of
    // the direct array is used by no corner and must not show up in the result.
    addUVSet(mesh, "map1", 10, {0, 1, 2, -1, 3, 4, 5, 6});
    meshNode(scene, scene->GetRootNode(), "n", mesh);
    walk.run(scene->GetRootNode());
    std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
    // Seven mapped corners; the second face's indices continue after the first face's three.
    EXPECT_EQ(proto->getUVCoords(0).size(), 14u);
    ASSERT_EQ(proto->getFaceUVCount(1, 0), 4u);
    uint32_t const* t = proto->getFaceUVIndices(1, 0);
    EXPECT_EQ((std::vector<uint32_t>(t, t + 4)), (std::vector<uint32_t>{3, 4, 5, 6}));
}

// Faces 0, 2 and 3 are flagged as holes. Face 0 has no face before it to belong to, so it stays an
// ordinary face and causes the warning.
TEST_F(MeshConversion, HolesLinkToTheFaceBeforeThemAndAHoleFirstIsAWarning) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 4);
    fbxsdk::FbxLayerElementHole* holes = mesh->CreateElementHole();
    holes->SetMappingMode(FbxLayerElement::eByPolygon);
    for (bool h : {true, false, true, true})
        holes->GetDirectArray().Add(h);
    meshNode(scene, scene->GetRootNode(), "n", mesh);
    walk.run(scene->GetRootNode());
    EXPECT_EQ(walk.interpreter.warnings,
              std::vector<std::wstring>{
                  L"Detected a hole as the first face. This is not possible. Hole information is not set."});
    // The warning goes into the interpreter's list only; the log must stay below warning level.
    for (auto const& line : walk.log.lines())
        EXPECT_LT(line.first, mdr::LOG_WARNING) << line.second;
    std::shared_ptr<mdrx::Mesh> proto = walk.prototype(mesh);
    // Holes stay in the mesh as faces of their own.
    EXPECT_EQ(proto->getFaceCount(), 4u);
    EXPECT_EQ(proto->getFaceEncirclingFace(0), -1);
    EXPECT_EQ(proto->getFaceEncirclingFace(2), 1);
    // Face 3 follows hole 2 but links to face 1: a hole belongs to the last face that is not one.
    EXPECT_EQ(proto->getFaceEncirclingFace(3), 1);
    EXPECT_EQ(proto->getFaceHolesCount(1), 2u);
}

// The walk's default key ends in house.fbx, which gives the unnamed mesh the name "house".
TEST_F(MeshConversion, AMeshWithoutNameTakesTheBaseNameOfTheAsset) {
    fbxsdk::FbxMesh* unnamed = quadStrip(manager.m, "", 1);
    fbxsdk::FbxMesh* named = quadStrip(manager.m, "wall", 1);
    meshNode(scene, scene->GetRootNode(), "a", unnamed);
    meshNode(scene, scene->GetRootNode(), "b", named);
    walk.run(scene->GetRootNode());
    EXPECT_EQ(walk.prototype(unnamed)->getName(), L"house");
    EXPECT_EQ(walk.prototype(named)->getName(), L"wall");
    // One quad has four control points with three coordinates each.
    EXPECT_EQ(walk.prototype(named)->getVertexCoords().size(), 12u);
}

} // namespace
