#include "EulerRotation.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <new>
#include <vector>

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxNode.h>
#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

namespace {

FbxAMatrix Translation(const FbxDouble3& t) {
    return FbxAMatrix(FbxVector4(t[0], t[1], t[2]), FbxVector4(0, 0, 0), FbxVector4(1, 1, 1));
}
FbxAMatrix Translation(const FbxVector4& t) {
    return FbxAMatrix(FbxVector4(t[0], t[1], t[2]), FbxVector4(0, 0, 0), FbxVector4(1, 1, 1));
}
FbxAMatrix Scaling(const FbxVector4& s) {
    return FbxAMatrix(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), s);
}

// The same matrix without its translation.
FbxAMatrix Linear(FbxAMatrix m) {
    m.SetT(FbxVector4(0, 0, 0));
    return m;
}

// Lengths of the linear part's columns: the scale along each of the frame's axes.
FbxVector4 ColumnScale(const FbxAMatrix& m) {
    FbxVector4 s(0, 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        s[c] = std::sqrt(m.Get(c, 0) * m.Get(c, 0) + m.Get(c, 1) * m.Get(c, 1) + m.Get(c, 2) * m.Get(c, 2));
    return s;
}

// The rotation of the linear part's polar decomposition (the orthogonal matrix nearest to it),
// which stays meaningful when the matrix shears and turns with any change of axes.
FbxAMatrix PolarRotation(const FbxAMatrix& m) {
    FbxAMatrix r = Linear(m);
    for (int iteration = 0; iteration < 32; ++iteration) {
        // R <- (R + R^-T) / 2
        const FbxAMatrix inverse = r.Inverse();
        FbxAMatrix next;
        double change = 0;
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) {
                const double v = 0.5 * (r.mData[c][row] + inverse.mData[row][c]);
                change = std::max(change, std::fabs(v - r.mData[c][row]));
                next.mData[c][row] = v;
            }
        r = next;
        if (change < 1e-15)
            break;
    }
    return r;
}

// A node's global transform from its parent's and its own local one, by its inherit type.
FbxAMatrix Compose(const FbxAMatrix& parentGlobal, const FbxAMatrix& local, int inherit) {
    if (inherit == 1) // RSrs: the plain product
        return parentGlobal * local;
    // RrSs and Rrs: the parent's rotation and translation apply as they are; its scale moves
    // the child's position but, for RrSs, scales the child in the child's own frame (no shear)
    // and, for Rrs, not at all.
    const FbxVector4 parentScale = ColumnScale(parentGlobal);
    const FbxAMatrix parentRotation = PolarRotation(parentGlobal);
    FbxAMatrix result = Translation(parentGlobal.GetT()) * parentRotation *
                        Translation(Scaling(parentScale).MultT(local.GetT())) * Linear(local);
    if (inherit == 0)
        result = result * Scaling(parentScale);
    return result;
}

} // namespace

const char* FbxNode::GetTypeName() const {
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeName() : "Null";
}

FbxAMatrix FbxNode::EvaluateLocalTransform(FbxTime, EPivotSet, bool, bool) const {
    const bool active = RotationActive.Get() && !RotationSpaceForLimitOnly.Get();
    const detail::EulerOrder order = active ? detail::EulerOrderOf(RotationOrder.Get()) : detail::EulerOrder::XYZ;
    const FbxDouble3 rp = RotationPivot.Get(), sp = ScalingPivot.Get();
    FbxAMatrix m = Translation(LclTranslation.Get()) * Translation(RotationOffset.Get()) * Translation(rp);
    if (active)
        m = m * detail::EulerToMatrix(FbxVector4(PreRotation.Get()), detail::EulerOrder::XYZ);
    m = m * detail::EulerToMatrix(FbxVector4(LclRotation.Get()), order);
    if (active)
        m = m * detail::EulerToMatrix(FbxVector4(PostRotation.Get()), detail::EulerOrder::XYZ).Inverse();
    return m * Translation(FbxDouble3(-rp[0], -rp[1], -rp[2])) * Translation(ScalingOffset.Get()) * Translation(sp) *
           Scaling(FbxVector4(LclScaling.Get())) * Translation(FbxDouble3(-sp[0], -sp[1], -sp[2]));
}

FbxAMatrix FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet pivotSet, bool applyTarget, bool forceEval) const {
    const FbxUInt64 now = GetFbxManager()->GetChangeCount();
    // Up to the nearest ancestor whose global transform is still known, then down again: each
    // node of the path is evaluated once, and no call goes deeper into the stack than this one.
    std::vector<const FbxNode*> path;
    const FbxNode* known = this;
    for (; known && (forceEval || !known->mGlobal || known->mGlobal->changeCount != now); known = known->GetParent())
        path.push_back(known);
    FbxAMatrix global = known ? known->mGlobal->matrix : FbxAMatrix();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const FbxNode* node = *it;
        const FbxAMatrix local = node->EvaluateLocalTransform(time, pivotSet, applyTarget, forceEval);
        global = node->GetParent() ? Compose(global, local, node->InheritType.Get()) : local;
        if (!node->mGlobal) {
            std::pmr::memory_resource* memory = node->GetFbxManager()->GetObjectMemory();
            node->mGlobal =
                ::new (memory->allocate(sizeof(GlobalTransform), alignof(GlobalTransform))) GlobalTransform();
        }
        node->mGlobal->matrix = global;
        node->mGlobal->changeCount = now;
    }
    return global;
}

} // namespace fbxsdk
