// The scene walk: which nodes give mesh instances, in what order, with which placement, and what
// the walk logs and warns about.

#include "SceneSupport.h"
#include "SmallStack.h"

#include "common/StringUtils.h"

#include "mdrx/HostHooks.h"

namespace {

using namespace importtest;
using fbxsdk::FbxNode;
using fbxsdk::FbxVector4;

// Builds small FBX scenes in memory, walks them from the root and checks what the walk leaves
// behind: mesh instances, mesh builders, materials, warnings and log lines. Each test starts from
// its own manager, scene and walk, since googletest makes a new fixture object per test. A test
// first hangs nodes below the root, then runs the walk once, then reads the results. The order of
// the instances and of the debug lines shows the order of the walk, and the number of builders
// shows how often a mesh was converted.
class Interpreter : public ::testing::Test {
protected:
    Manager manager;
    // Members are initialised in the order they are declared, so the manager has to stand before
    // the scene, and the scene before the root read from it.
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(manager.m, "scene");
    FbxNode* root = scene->GetRootNode();
    Walk walk;

    // Gives mesh ids in list order and keeps duplicates, so one comparison checks order and count
    // together.
    std::vector<uint64_t> instanceMeshes() const {
        std::vector<uint64_t> ids;
        for (auto const& i : walk.interpreter.meshInstances)
            ids.push_back(i.meshId);
        return ids;
    }

    // The names of the nodes handled, in the order they were handled.
    std::vector<std::string> handled() const {
        std::string const prefix = "Handling node ";
        std::vector<std::string> names;
        // Cuts the name out between the prefix and the closing dot: "Handling node a." has 16
        // characters and the prefix 14, so 16 - 14 - 1 leaves the one character "a".
        for (auto const& l : walk.log.lines())
            if (l.first == mdr::LOG_DEBUG && l.second.compare(0, prefix.size(), prefix) == 0)
                names.push_back(l.second.substr(prefix.size(), l.second.size() - prefix.size() - 1));
        return names;
    }
};

// The root carries no attribute, yet it is logged as handled and the walk goes on to its children.
TEST_F(Interpreter, ChildrenOfARootWithoutAttributeInChildOrder) {
    fbxsdk::FbxMesh* a = quadStrip(manager.m, "meshA", 1);
    fbxsdk::FbxMesh* b = quadStrip(manager.m, "meshB", 2);
    meshNode(scene, root, "a", a);
    meshNode(scene, root, "b", b);
    EXPECT_TRUE(walk.run(root));
    EXPECT_EQ(instanceMeshes(), (std::vector<uint64_t>{a->GetUniqueID(), b->GetUniqueID()}));
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, std::string("Handling node ") + root->GetName() + "."), 1u);
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "Handling node a."), 1u);
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "Handling node b."), 1u);
    EXPECT_TRUE(walk.interpreter.warnings.empty());
}

// Conversion goes by mesh and placement by node: two nodes share one builder but get an instance
// each.
TEST_F(Interpreter, ASharedMeshIsConvertedOnceAndPlacedPerNode) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "shared", 1);
    meshNode(scene, root, "first", mesh)->LclTranslation.Set(fbxsdk::FbxDouble3(1, 0, 0));
    meshNode(scene, root, "second", mesh)->LclTranslation.Set(fbxsdk::FbxDouble3(5, 0, 0));
    walk.run(root);
    EXPECT_EQ(walk.interpreter.meshBuilders.size(), 1u);
    ASSERT_EQ(walk.interpreter.meshInstances.size(), 2u);
    // The matrix is a flat list of 16 numbers with the translation at 12, 13 and 14, so index 12
    // is the x of each node.
    EXPECT_EQ(walk.interpreter.meshInstances[0].transformation[12], 1.0);
    EXPECT_EQ(walk.interpreter.meshInstances[1].transformation[12], 5.0);
    // This line is logged for each node that uses the mesh, not for each conversion, hence two
    // lines beside one builder.
    EXPECT_EQ(walk.count(mdr::LOG_INFO, "Loading Mesh " + std::to_string(mesh->GetUniqueID()) + "."), 2u);
}

TEST_F(Interpreter, ANodeWithTwoAttributesIsHandledByItsDefaultOne) {
    FbxNode* node = meshNode(scene, root, "both", quadStrip(manager.m, "m", 1));
    // The null joins a node that already has its mesh, so the mesh stays the default attribute.
    // The single instance below shows that the mesh was the one handled.
    node->AddNodeAttribute(fbxsdk::FbxNull::Create(manager.m, "null"));
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);
    walk.run(root);
    EXPECT_EQ(
        walk.interpreter.warnings,
        std::vector<std::wstring>{L"Found node that contains more than one node attribute. Only first imported."});
    EXPECT_EQ(walk.count(mdr::LOG_WARNING, "Found node that contains more than one node attribute."), 1u);
    EXPECT_EQ(walk.interpreter.meshInstances.size(), 1u);
}

// A camera yields no instance and no failure, and it does not hide the mesh below it.
TEST_F(Interpreter, AnUnsupportedNodeIsLoggedAndItsChildrenHandled) {
    FbxNode* camera = meshNode(scene, root, "cam", fbxsdk::FbxCamera::Create(manager.m, "camera"));
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
    meshNode(scene, camera, "underCamera", mesh);
    EXPECT_TRUE(walk.run(root));
    EXPECT_EQ(walk.count(mdr::LOG_INFO, "Found unsupported node of type Camera."), 1u);
    EXPECT_EQ(instanceMeshes(), std::vector<uint64_t>{mesh->GetUniqueID()});
}

// Only the first level is entered, and it is walked like any other node, children included:
// "level0" and "detail" give instances while "level1" is never visited.
TEST_F(Interpreter, ALevelOfDetailGroupStandsForItsFirstChild) {
    FbxNode* group = meshNode(scene, root, "lod", fbxsdk::FbxLODGroup::Create(manager.m, "group"));
    group->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "groupMaterial"));
    fbxsdk::FbxMesh* high = quadStrip(manager.m, "high", 2);
    fbxsdk::FbxMesh* detail = quadStrip(manager.m, "detail", 1);
    fbxsdk::FbxMesh* low = quadStrip(manager.m, "low", 1);
    FbxNode* level0 = meshNode(scene, group, "level0", high);
    level0->LclTranslation.Set(fbxsdk::FbxDouble3(0, 3, 0));
    meshNode(scene, level0, "detail", detail);
    meshNode(scene, group, "level1", low);
    // A group without levels stands for nothing; the walk goes on after it.
    meshNode(scene, root, "emptyLod", fbxsdk::FbxLODGroup::Create(manager.m, "empty"));
    fbxsdk::FbxMesh* after = quadStrip(manager.m, "after", 1);
    meshNode(scene, root, "after", after);

    // The empty group must not end the walk, so the result is still true and "after" has its
    // instance.
    EXPECT_TRUE(walk.run(root));
    EXPECT_EQ(instanceMeshes(),
              (std::vector<uint64_t>{high->GetUniqueID(), detail->GetUniqueID(), after->GetUniqueID()}));
    // One line for "lod" and one for "emptyLod".
    EXPECT_EQ(walk.count(mdr::LOG_INFO, "Found Level of Detail node."), 2u);
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "Handling node level0."), 1u);
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "Handling node level1."), 0u);
    EXPECT_EQ(walk.count(mdr::LOG_INFO, "  Level of Detail node has no children"), 1u);
    // The group's material is not looked at; the level's own placement is used.
    EXPECT_TRUE(walk.interpreter.materials.empty());
    // Instance 0 belongs to "level0". The group itself is not moved, so y is the level's own 3.
    EXPECT_EQ(walk.interpreter.meshInstances[0].transformation[13], 3.0);
}

// A mesh that has faces but no vertices makes the walk fail, but only once the nodes below it are
// done: "child" still gets its instance, while the sibling "later" is not reached.
TEST_F(Interpreter, AMeshWithFacesButNoVerticesStopsTheWalkAfterItsChildren) {
    fbxsdk::FbxMesh* broken = fbxsdk::FbxMesh::Create(manager.m, "broken");
    broken->BeginPolygon();
    for (int c : {0, 1, 2})
        broken->AddPolygon(c);
    broken->EndPolygon();
    // The polygon names vertices 0, 1 and 2 without creating them. The case depends on that, so it
    // is checked before the walk.
    ASSERT_EQ(broken->GetControlPointsCount(), 0);
    FbxNode* first = meshNode(scene, root, "first", broken);
    fbxsdk::FbxMesh* child = quadStrip(manager.m, "child", 1);
    meshNode(scene, first, "child", child);
    meshNode(scene, root, "later", quadStrip(manager.m, "later", 1));

    EXPECT_FALSE(walk.run(root));
    EXPECT_EQ(instanceMeshes(), std::vector<uint64_t>{child->GetUniqueID()});
    EXPECT_EQ(walk.interpreter.warnings, std::vector<std::wstring>{L"Detected zero vertices in geometry."});
    EXPECT_EQ(walk.count(mdr::LOG_WARNING, "  Detected zero vertices in geometry broken while having 1 polygons."), 1u);
    EXPECT_EQ(walk.count(mdr::LOG_DEBUG, "Handling node later."), 0u);
}

// Puts the rules for order, level of detail and stopping into one tree, so that their interplay is
// checked too.
TEST_F(Interpreter, NodesAreHandledDepthFirstUntilAMeshWithoutVerticesHasItsChildrenHandled) {
    // root - a - b - c
    //          - lod - l0 - l0child
    //                - l1
    //          - broken - under
    //          - afterBroken
    //      - never
    root->SetName("root");
    std::map<std::string, fbxsdk::FbxMesh*> meshes;
    // Keeps each mesh under its name, so the expected ids can be looked up after the walk.
    auto mesh = [&](char const* name) { return meshes[name] = quadStrip(manager.m, name, 1); };
    FbxNode* a = meshNode(scene, root, "a", nullptr);
    // The inner call returns the new node, which becomes the parent in the outer call: "c" hangs
    // below "b".
    meshNode(scene, meshNode(scene, a, "b", mesh("b")), "c", mesh("c"));
    FbxNode* lod = meshNode(scene, a, "lod", fbxsdk::FbxLODGroup::Create(manager.m, "group"));
    meshNode(scene, meshNode(scene, lod, "l0", mesh("l0")), "l0child", mesh("l0child"));
    meshNode(scene, lod, "l1", mesh("l1"));
    fbxsdk::FbxMesh* broken = fbxsdk::FbxMesh::Create(manager.m, "broken");
    broken->BeginPolygon();
    for (int c : {0, 1, 2})
        broken->AddPolygon(c);
    broken->EndPolygon();
    meshNode(scene, meshNode(scene, a, "broken", broken), "under", mesh("under"));
    meshNode(scene, a, "afterBroken", mesh("afterBroken"));
    meshNode(scene, root, "never", mesh("never"));

    EXPECT_FALSE(walk.run(root));
    // "l1" is missing as a second level. "afterBroken" and "never" are missing because the walk
    // ends after "under", at every depth and not just among the siblings of "broken".
    EXPECT_EQ(handled(), (std::vector<std::string>{"root", "a", "b", "c", "lod", "l0", "l0child", "broken", "under"}));
    std::vector<uint64_t> expected;
    // Of the nine nodes handled, "root", "a" and "lod" have no mesh and "broken" gets no instance,
    // which leaves five.
    for (char const* name : {"b", "c", "l0", "l0child", "under"})
        expected.push_back(meshes[name]->GetUniqueID());
    EXPECT_EQ(instanceMeshes(), expected);
    EXPECT_EQ(walk.interpreter.warnings, std::vector<std::wstring>{L"Detected zero vertices in geometry."});
}

// The depth of the scene must not use up the call stack: a walk that called itself for each level
// would need 100,000 nested calls here. Sharing one mesh keeps the conversion work to a single
// builder.
TEST_F(Interpreter, AChainOfAHundredThousandMeshNodesIsWalkedOnASmallStack) {
    int const depth = 100000;
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "shared", 1);
    FbxNode* parent = root;
    for (int i = 0; i < depth; ++i) {
        parent = meshNode(scene, parent, ("n" + std::to_string(i)).c_str(), mesh);
        parent->LclTranslation.Set(fbxsdk::FbxDouble3(0, 0, 1));
    }
    bool result = false;
    // The lambda only stores the result; the checks follow outside it.
    fbxtest::RunOnSmallStack([&] { result = walk.run(root); });
    EXPECT_TRUE(result);
    ASSERT_EQ(walk.interpreter.meshInstances.size(), static_cast<size_t>(depth));
    EXPECT_EQ(walk.interpreter.meshBuilders.size(), 1u);
    // Each instance one step further along z than its parent's, in walk order.
    int misplaced = 0;
    // Node i lies below i others that each move by 1, so its z is i + 1: 1 for the first and
    // 100000 for the last. Doubles hold these whole numbers exactly, so a plain comparison is
    // enough. Counting the misses gives one failure message instead of one per node.
    for (int i = 0; i < depth; ++i)
        misplaced += walk.interpreter.meshInstances[static_cast<size_t>(i)].transformation[14] != i + 1;
    EXPECT_EQ(misplaced, 0);
    std::vector<std::string> const names = handled();
    // The root is handled too and comes first, which makes one name more than there are mesh nodes
    // and puts "n0" at index 1.
    ASSERT_EQ(names.size(), static_cast<size_t>(depth) + 1);
    EXPECT_EQ(names[1], "n0");
    EXPECT_EQ(names.back(), "n" + std::to_string(depth - 1));
}

// The reverse of the broken mesh: vertices without faces are no error. The walk returns true, and
// since the mesh is skipped, the materials on its nodes are not parsed either.
TEST_F(Interpreter, AMeshWithoutFacesGetsNoInstanceEvenWithMaterials) {
    fbxsdk::FbxMesh* empty = fbxsdk::FbxMesh::Create(manager.m, "empty");
    empty->InitControlPoints(3);
    for (char const* name : {"one", "two"})
        meshNode(scene, root, name, empty)->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "mat"));
    EXPECT_TRUE(walk.run(root));
    EXPECT_TRUE(walk.interpreter.meshInstances.empty());
    EXPECT_TRUE(walk.interpreter.meshBuilders.empty());
    EXPECT_TRUE(walk.interpreter.materials.empty());
    EXPECT_EQ(walk.count(mdr::LOG_INFO, "  Mesh has no faces"), 2u);
}

// Two nodes with three slots each make six mappings but only three runtime materials. The slot
// number is the position in which the material was added to the node.
TEST_F(Interpreter, MaterialsAreParsedOncePerWalkAndMappedBySlot) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
    fbxsdk::FbxSurfaceMaterial* mats[] = {fbxsdk::FbxSurfaceLambert::Create(manager.m, "m0"),
                                          fbxsdk::FbxSurfacePhong::Create(manager.m, "m1"),
                                          fbxsdk::FbxSurfaceLambert::Create(manager.m, "m2")};
    for (char const* name : {"one", "two"}) {
        FbxNode* node = meshNode(scene, root, name, mesh);
        for (auto* m : mats)
            node->AddMaterial(m);
    }
    walk.run(root);
    ASSERT_EQ(walk.interpreter.meshInstances.size(), 2u);
    for (auto const& instance : walk.interpreter.meshInstances)
        EXPECT_EQ(instance.materialIds,
                  (std::map<int32_t, uint64_t>{
                      {0, mats[0]->GetUniqueID()}, {1, mats[1]->GetUniqueID()}, {2, mats[2]->GetUniqueID()}}));
    ASSERT_EQ(walk.interpreter.materials.size(), 3u);
    EXPECT_EQ(walk.interpreter.materials.at(mats[1]->GetUniqueID())->getName(), L"m1");
}

// One failing material costs neither the instance nor the other materials, and it is reported both
// as a warning and in the log.
TEST_F(Interpreter, AMaterialThatFailsIsMappedButNotMadeAndTheOthersAre) {
    fbxsdk::FbxSurfaceMaterial* mats[] = {fbxsdk::FbxSurfaceLambert::Create(manager.m, "m0"),
                                          fbxsdk::FbxSurfaceLambert::Create(manager.m, "m1"),
                                          fbxsdk::FbxSurfacePhong::Create(manager.m, "m2")};
    FbxNode* node = meshNode(scene, root, "n", quadStrip(manager.m, "m", 1));
    for (auto* m : mats)
        node->AddMaterial(m);
    // The second material's diffuse colour cannot be set.
    mdrx::hooks::failCall("MaterialBuilder::setDiffuseColor", mdr::STATUS_ILLEGAL_VALUE, 1);
    walk.run(root);
    // The injected failure is not held by the fixture, so it is cleared straight after the walk,
    // before a failing ASSERT can leave the test and carry it into the next one.
    mdrx::hooks::clearFailures();

    ASSERT_EQ(walk.interpreter.meshInstances.size(), 1u);
    // Slot 1 keeps the id of the failed material, so a mapped id does not guarantee an entry in
    // the materials.
    EXPECT_EQ(walk.interpreter.meshInstances[0].materialIds,
              (std::map<int32_t, uint64_t>{
                  {0, mats[0]->GetUniqueID()}, {1, mats[1]->GetUniqueID()}, {2, mats[2]->GetUniqueID()}}));
    EXPECT_EQ(walk.interpreter.materials.size(), 2u);
    EXPECT_EQ(walk.interpreter.materials.count(mats[1]->GetUniqueID()), 0u);
    std::string const label = "m1 (id: " + std::to_string(mats[1]->GetUniqueID()) + ")";
    EXPECT_EQ(walk.interpreter.warnings, std::vector<std::wstring>{util::StringUtils::toUTF16FromUTF8(
                                             "An error occurred converting effect '" + label +
                                             "': injected failure of MaterialBuilder::setDiffuseColor")});
    EXPECT_EQ(walk.count(mdr::LOG_WARNING, "FBX decoder: An error occurred converting '" + label +
                                               "': 'injected failure of MaterialBuilder::setDiffuseColor'"),
              1u);
}

// A geometric transform applies to the mesh of its node and is not inherited. The parent's mesh
// gets scale 2 and translation (1, 0, 5). The child gets scale 1 and (1, 0, 0) + (0, 2, 0) = (1,
// 2, 0); if it inherited the transform, it would be at (1, 4, 5) with scale 2.
TEST_F(Interpreter, AGeometricTransformMovesOnlyItsOwnNodesMesh) {
    FbxNode* parent = meshNode(scene, root, "parent", quadStrip(manager.m, "p", 1));
    parent->LclTranslation.Set(fbxsdk::FbxDouble3(1, 0, 0));
    parent->SetGeometricTranslation(FbxNode::eSourcePivot, FbxVector4(0, 0, 5));
    parent->SetGeometricScaling(FbxNode::eSourcePivot, FbxVector4(2, 2, 2));
    FbxNode* child = meshNode(scene, parent, "child", quadStrip(manager.m, "c", 1));
    child->LclTranslation.Set(fbxsdk::FbxDouble3(0, 2, 0));
    walk.run(root);
    ASSERT_EQ(walk.interpreter.meshInstances.size(), 2u);
    std::vector<double> const& p = walk.interpreter.meshInstances[0].transformation;
    std::vector<double> const& c = walk.interpreter.meshInstances[1].transformation;
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ((std::vector<double>{p[0], p[12], p[13], p[14]}), (std::vector<double>{2, 1, 0, 5}));
    EXPECT_EQ((std::vector<double>{c[0], c[12], c[13], c[14]}), (std::vector<double>{1, 1, 2, 0}));
}

} // namespace
