// The node transform model: Euler orders, pivots, offsets, pre- and post-rotation and inherit
// types. Full transforms are checked against Assimp reading the same file.
#include "ImportSupport.h"
#include "TestScenes.h"

#include <scene/geometry/EulerRotation.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <random>

using namespace fbxsdk;
using fbxsdk::detail::EulerOrder;

namespace {

void ExpectMatrixNear(const FbxAMatrix& a, const FbxAMatrix& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << r << "," << c;
}

TEST(Euler, AnglesRoundTripInEveryOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-180, 180);
    for (int order = 0; order < 6; ++order) {
        SCOPED_TRACE(order);
        const EulerOrder o = static_cast<EulerOrder>(order);
        for (int k = 0; k < 200; ++k) {
            FbxVector4 a(angle(rng), angle(rng), angle(rng), 0);
            if (k == 0)
                a[1] = a[0] = 90; // gimbal lock in some orders
            const FbxAMatrix m = detail::EulerToMatrix(a, o);
            ExpectMatrixNear(detail::EulerToMatrix(detail::MatrixToEuler(m, o), o), m, 1e-9);
        }
    }
}

TEST(Euler, OrderNamesTheFirstAxis) {
    // XYZ turns about X first: (90, 90, 0) takes +Y to +Z, then to +X.
    const FbxVector4 xyz = detail::EulerToMatrix(FbxVector4(90, 90, 0, 0), EulerOrder::XYZ).MultT(FbxVector4(0, 1, 0));
    EXPECT_NEAR(xyz[0], 1, 1e-12);
    // ZYX turns about Z first (nothing here), then Y (+Y stays), then X (+Y to +Z).
    const FbxVector4 zyx = detail::EulerToMatrix(FbxVector4(90, 90, 0, 0), EulerOrder::ZYX).MultT(FbxVector4(0, 1, 0));
    EXPECT_NEAR(zyx[2], 1, 1e-12);
}

// The world matrix Assimp gives a node (the product of its own and its helper nodes' matrices).
FbxAMatrix AssimpWorld(const aiScene* scene, const char* name) {
    const aiNode* node = scene->mRootNode->FindNode(name);
    aiMatrix4x4 m;
    for (const aiNode* n = node; n; n = n->mParent)
        m = n->mTransformation * m;
    FbxAMatrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.mData[col][row] = m[row][col];
    return r;
}

TEST(NodeTransform, FullModelMatchesAssimp) {
    fbxtest::ManagerHolder holder;
    FbxScene* scene = FbxScene::Create(holder.manager, "");
    FbxNode* parent = scene->GetRootNode();
    std::vector<FbxNode*> nodes;
    for (int order = 0; order < 6; ++order) {
        FbxNode* n = FbxNode::Create(scene, ("n" + std::to_string(order)).c_str());
        n->LclTranslation.Set(FbxDouble3(1 + order, -2, 0.5));
        n->LclRotation.Set(FbxDouble3(10 + order, -35, 70));
        n->LclScaling.Set(FbxDouble3(1.5, 0.5 + 0.1 * order, 2));
        n->RotationOffset.Set(FbxDouble3(0.25, 0, -1));
        n->RotationPivot.Set(FbxDouble3(1, 2, 3));
        n->ScalingOffset.Set(FbxDouble3(-0.5, 0.5, 0));
        n->ScalingPivot.Set(FbxDouble3(0, -1, 2));
        n->PreRotation.Set(FbxDouble3(30, 0, 15));
        n->PostRotation.Set(FbxDouble3(0, 45, -20));
        n->RotationOrder.Set(order);
        n->RotationActive.Set(true);
        parent->AddChild(n);
        nodes.push_back(n);
        parent = n;
    }
    fbxtest::MemoryStream out;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(holder.manager, scene, true, out, &error)) << error;

    Assimp::Importer assimp;
    const aiScene* theirs = assimp.ReadFileFromMemory(out.bytes.data(), out.bytes.size(), 0, "fbx");
    ASSERT_NE(theirs, nullptr) << assimp.GetErrorString();
    readertest::ImportedScene ours(std::vector<char>(out.bytes.begin(), out.bytes.end()));
    ASSERT_TRUE(ours.imported) << ours.Status();
    for (FbxNode* n : nodes) {
        SCOPED_TRACE(n->GetName());
        const FbxAMatrix read = ours.Node(n->GetName())->EvaluateGlobalTransform();
        ExpectMatrixNear(read, AssimpWorld(theirs, n->GetName()), 1e-6 * 50);
        ExpectMatrixNear(read, n->EvaluateGlobalTransform(), 1e-9);
    }
}

TEST(NodeTransform, RotationActiveGatesPreRotationAndOrder) {
    fbxtest::ManagerHolder holder;
    FbxNode* n = FbxNode::Create(holder.manager, "n");
    n->LclRotation.Set(FbxDouble3(90, 90, 0));
    n->RotationOrder.Set(5);
    n->PreRotation.Set(FbxDouble3(0, 0, 90));
    const FbxVector4 off = n->EvaluateLocalTransform().MultT(FbxVector4(0, 1, 0));
    EXPECT_NEAR(off[0], 1, 1e-12); // XYZ, no pre-rotation
    n->RotationActive.Set(true);
    // Pre-rotation about Z after ZYX: +Y -> +Z (ZYX), then stays +Z under Rz.
    const FbxVector4 on = n->EvaluateLocalTransform().MultT(FbxVector4(0, 1, 0));
    EXPECT_NEAR(on[2], 1, 1e-12);
}

TEST(NodeTransform, InheritTypesTreatTheParentScale) {
    fbxtest::ManagerHolder holder;
    FbxNode* parent = FbxNode::Create(holder.manager, "parent");
    parent->LclRotation.Set(FbxDouble3(0, 0, 90));
    parent->LclScaling.Set(FbxDouble3(2, 1, 1));
    FbxNode* child = FbxNode::Create(holder.manager, "child");
    child->LclTranslation.Set(FbxDouble3(1, 0, 0));
    child->LclRotation.Set(FbxDouble3(0, 0, 45));
    parent->AddChild(child);
    const double h = std::sqrt(0.5);
    const struct {
        int inherit;
        FbxVector4 xAxis; // where the child's +X unit vector goes, from its origin
    } cases[] = {
        {1, FbxVector4(-h, 2 * h, 0)},     // RSrs: the parent's scale applies after the child's rotation
        {0, FbxVector4(-2 * h, 2 * h, 0)}, // RrSs: in the child's frame, before its rotation
        {2, FbxVector4(-h, h, 0)},         // Rrs: not at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inherit);
        child->InheritType.Set(c.inherit);
        const FbxAMatrix g = child->EvaluateGlobalTransform();
        const FbxVector4 origin = g.MultT(FbxVector4(0, 0, 0));
        EXPECT_NEAR(origin[0], 0, 1e-12); // the position is scaled by the parent in every case
        EXPECT_NEAR(origin[1], 2, 1e-12);
        const FbxVector4 x = g.MultT(FbxVector4(1, 0, 0)) - origin;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(x[k], c.xAxis[k], 1e-12) << k;
    }
}

} // namespace
