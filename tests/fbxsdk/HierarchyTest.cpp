// Node hierarchies of any depth: building them, refusing cycles, walking and evaluating them,
// also on the small stack of a worker thread, and global transforms that follow every change.
#include "SmallStack.h"
#include "TestScenes.h"

#include <fbxsdk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace fbxsdk;
using fbxtest::ManagerHolder;

namespace {

constexpr int kDeep = 100000;

// n0 under the root node, n1 under n0, and so on; each a unit step along z from its parent.
std::vector<FbxNode*> Chain(FbxScene* scene, int length, bool topDown) {
    std::vector<FbxNode*> nodes;
    for (int i = 0; i < length; ++i) {
        nodes.push_back(FbxNode::Create(scene, ("n" + std::to_string(i)).c_str()));
        nodes.back()->LclTranslation.Set(FbxDouble3(0, 0, 1));
    }
    if (topDown) {
        EXPECT_TRUE(scene->GetRootNode()->AddChild(nodes[0]));
        for (int i = 1; i < length; ++i)
            EXPECT_TRUE(nodes[i - 1]->AddChild(nodes[i]));
    } else {
        for (int i = length - 1; i > 0; --i)
            EXPECT_TRUE(nodes[i - 1]->AddChild(nodes[i]));
        EXPECT_TRUE(scene->GetRootNode()->AddChild(nodes[0]));
    }
    return nodes;
}

TEST(DeepHierarchy, AChainOfAHundredThousandNodesIsBuiltWalkedAndEvaluatedOnASmallStack) {
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "built top down" : "built bottom up");
        ManagerHolder h;
        FbxScene* scene = FbxScene::Create(h.manager, "");
        fbxtest::RunOnSmallStack([&] {
            const std::vector<FbxNode*> nodes = Chain(scene, kDeep, topDown);
            FbxNode* root = scene->GetRootNode();
            EXPECT_EQ(nodes.back()->GetParent(), nodes[kDeep - 2]);
            EXPECT_EQ(root->GetChildCount(true), kDeep);
            EXPECT_EQ(root->FindChild(("n" + std::to_string(kDeep - 1)).c_str()), nodes.back());
            EXPECT_EQ(root->FindChild("missing"), nullptr);

            // Every node from the leaf up, then from the top down: each sees all steps above it.
            EXPECT_EQ(nodes.back()->EvaluateGlobalTransform().GetT()[2], kDeep);
            int wrong = 0;
            for (int i = 0; i < kDeep; ++i)
                wrong += nodes[i]->EvaluateGlobalTransform().GetT()[2] != i + 1;
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(nodes[kDeep / 2]
                          ->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE, FbxNode::eSourcePivot, false, true)
                          .GetT()[2],
                      kDeep / 2 + 1);

            // No node takes one of its ancestors as a child, however far up.
            EXPECT_FALSE(nodes.back()->AddChild(nodes[0]));
            EXPECT_FALSE(nodes.back()->AddChild(nodes[kDeep / 2]));
            EXPECT_FALSE(nodes[kDeep / 2]->AddChild(nodes[kDeep / 2 - 1]));
            EXPECT_EQ(nodes[0]->GetParent(), root);
            EXPECT_EQ(nodes[kDeep / 2]->GetParent(), nodes[kDeep / 2 - 1]);
        });
        // The scene and its nodes go (deepest last) on the same small stack.
        fbxtest::RunOnSmallStack([&] { scene->Destroy(); });
        EXPECT_EQ(h.manager->GetObjectCount(), 0);
    }
}

TEST(DeepHierarchy, CyclesAreRefusedAndMovesKeepTheSubtree) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "");
    // root - a - b - c, root - d - e
    FbxNode* root = scene->GetRootNode();
    std::vector<FbxNode*> n;
    for (const char* name : {"a", "b", "c", "d", "e"})
        n.push_back(FbxNode::Create(scene, name));
    FbxNode *a = n[0], *b = n[1], *c = n[2], *d = n[3], *e = n[4];
    for (auto [parent, child] :
         std::vector<std::pair<FbxNode*, FbxNode*>>{{root, a}, {a, b}, {b, c}, {root, d}, {d, e}})
        ASSERT_TRUE(parent->AddChild(child));

    struct Case {
        FbxNode* parent;
        FbxNode* child;
        bool accepted;
    };
    for (const Case& k : std::vector<Case>{{c, a, false},
                                           {c, b, false},
                                           {b, a, false},
                                           {c, c, false},
                                           {e, d, false},
                                           {c, root, false},
                                           {a, b, true}, // already its child
                                           {e, b, true}, // moves b and c under e
                                           {c, d, false},
                                           {c, e, false},
                                           {a, c, true}, // c leaves b for a
                                           {c, b, true}, // b no longer above c
                                           {b, a, false}}) {
        SCOPED_TRACE(std::string(k.parent->GetName()) + " takes " + k.child->GetName());
        FbxNode* before = k.child->GetParent();
        EXPECT_EQ(k.parent->AddChild(k.child), k.accepted);
        EXPECT_EQ(k.child->GetParent(), k.accepted ? k.parent : before);
    }
    // root - a - c - b, root - d - e
    EXPECT_EQ(b->GetParent(), c);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(e->GetChildCount(), 0);
    EXPECT_EQ(root->GetChildCount(true), 5);
}

// A small hierarchy whose global transforms depend on every kind of input: root - a - b - c,
// root - other, with rotations, scalings, pivots and inherit types along the way.
struct Scene {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "");
    FbxNode* a = FbxNode::Create(scene, "a");
    FbxNode* b = FbxNode::Create(scene, "b");
    FbxNode* c = FbxNode::Create(scene, "c");
    FbxNode* other = FbxNode::Create(scene, "other");

    Scene() {
        scene->GetRootNode()->AddChild(a);
        a->AddChild(b);
        b->AddChild(c);
        scene->GetRootNode()->AddChild(other);
        a->LclTranslation.Set(FbxDouble3(1, 2, 3));
        a->LclRotation.Set(FbxDouble3(0, 30, 0));
        a->LclScaling.Set(FbxDouble3(2, 1, 1));
        b->LclTranslation.Set(FbxDouble3(0, 1, 0));
        b->LclRotation.Set(FbxDouble3(45, 0, 0));
        c->LclTranslation.Set(FbxDouble3(0, 0, 5));
        c->LclRotation.Set(FbxDouble3(0, 0, 10));
        other->LclTranslation.Set(FbxDouble3(-4, 0, 0));
        other->LclRotation.Set(FbxDouble3(0, 90, 0));
    }
};

void ExpectSameMatrix(const FbxAMatrix& x, const FbxAMatrix& y) {
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(x.Get(r, col), y.Get(r, col), 1e-12) << r << "," << col;
}

bool SameMatrix(const FbxAMatrix& x, const FbxAMatrix& y) {
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            if (std::abs(x.Get(r, col) - y.Get(r, col)) > 1e-9)
                return false;
    return true;
}

TEST(GlobalTransform, FollowsEveryChangeAboveTheNode) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
    };
    const std::vector<Case> cases = {
        {"translation of the parent", [](Scene& s) { s.b->LclTranslation.Set(FbxDouble3(3, 0, 0)); }},
        {"rotation two levels up", [](Scene& s) { s.a->LclRotation.Set(FbxDouble3(10, 0, 0)); }},
        {"scaling two levels up", [](Scene& s) { s.a->LclScaling.Set(FbxDouble3(1, 3, 1)); }},
        {"inherit type of the node", [](Scene& s) { s.c->InheritType.Set(0); }},
        {"inherit type of the parent", [](Scene& s) { s.b->InheritType.Set(2); }},
        {"pre-rotation once active",
         [](Scene& s) {
             s.b->PreRotation.Set(FbxDouble3(0, 0, 20));
             s.b->RotationActive.Set(true);
         }},
        {"rotation pivot of the parent", [](Scene& s) { s.b->RotationPivot.Set(FbxDouble3(1, 1, 0)); }},
        {"a property found by name", [](Scene& s) { s.a->FindProperty("Lcl Translation").Set(FbxDouble3(7, 7, 7)); }},
        {"the parent moved under another node", [](Scene& s) { s.other->AddChild(s.b); }},
        {"the parent taken out of the hierarchy", [](Scene& s) { s.a->RemoveChild(s.b); }},
        {"the grandparent destroyed", [](Scene& s) { s.a->Destroy(); }},
        {"the node moved up", [](Scene& s) { s.a->AddChild(s.c); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Evaluated before the change, then after it; against a scene changed before anything
        // was evaluated in it.
        Scene evaluated, fresh;
        const FbxAMatrix before = evaluated.c->EvaluateGlobalTransform();
        for (FbxNode* n : {evaluated.a, evaluated.b, evaluated.other})
            (void)n->EvaluateGlobalTransform();
        k.change(evaluated);
        k.change(fresh);
        const FbxAMatrix after = evaluated.c->EvaluateGlobalTransform();
        EXPECT_FALSE(SameMatrix(after, before)) << "the change should move c";
        ExpectSameMatrix(after, fresh.c->EvaluateGlobalTransform());
        ExpectSameMatrix(
            after, evaluated.c->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE, FbxNode::eSourcePivot, false, true));
    }
}

TEST(GlobalTransform, IsTheProductOfTheLocalTransformsForPlainInheritance) {
    Scene s;
    for (FbxNode* n : {s.a, s.b, s.c})
        n->InheritType.Set(1);
    ExpectSameMatrix(s.c->EvaluateGlobalTransform(),
                     s.a->EvaluateLocalTransform() * s.b->EvaluateLocalTransform() * s.c->EvaluateLocalTransform());
    ExpectSameMatrix(s.b->EvaluateGlobalTransform(), s.a->EvaluateLocalTransform() * s.b->EvaluateLocalTransform());
}

} // namespace
