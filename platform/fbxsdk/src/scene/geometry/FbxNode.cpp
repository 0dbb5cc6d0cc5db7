/*
 * Implements the scene node on top of object connections: children, attributes and materials are
 * source objects of the node, told apart by type, and the parent is its first destination node.
 * Counts and lookups therefore read the connection lists and keep no lists of their own. Adding a
 * child keeps the hierarchy a tree, with one parent per node and no cycles. The default attribute
 * is chosen by a property that the attribute methods update as they connect and disconnect.
 */
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxStatus.h>
#include <fbxsdk/scene/geometry/FbxMesh.h>
#include <fbxsdk/scene/geometry/FbxNode.h>
#include <fbxsdk/scene/shading/FbxSurfaceMaterial.h>

#include <cstring>
#include <vector>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxNode)

namespace {
using detail::FbxPropertyDecl;
using detail::kAnim;
// Defaults as files' "FbxNode" property template gives them.
const FbxPropertyDecl kDecls[] = {
    {"QuaternionInterpolate", &FbxEnumDT, 0, {0}, nullptr},
    {"RotationOffset", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"RotationPivot", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"ScalingOffset", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"ScalingPivot", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"RotationOrder", &FbxEnumDT, 0, {0}, nullptr},
    {"RotationSpaceForLimitOnly", &FbxBoolDT, 0, {0}, nullptr},
    {"PreRotation", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"PostRotation", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"RotationActive", &FbxBoolDT, 0, {0}, nullptr},
    {"InheritType", &FbxEnumDT, 0, {0}, nullptr},
    {"GeometricTranslation", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"GeometricRotation", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"GeometricScaling", &FbxDouble3DT, 0, {1, 1, 1}, nullptr},
    {"Show", &FbxBoolDT, 0, {1}, nullptr},
    {"DefaultAttributeIndex", &FbxIntDT, 0, {-1}, nullptr},
    {"Freeze", &FbxBoolDT, 0, {0}, nullptr},
    {"LODBox", &FbxBoolDT, 0, {0}, nullptr},
    {"Lcl Translation", &FbxTranslationDT, kAnim, {0, 0, 0}, nullptr},
    {"Lcl Rotation", &FbxRotationDT, kAnim, {0, 0, 0}, nullptr},
    {"Lcl Scaling", &FbxScalingDT, kAnim, {1, 1, 1}, nullptr},
    {"Visibility", &FbxVisibilityDT, kAnim, {1}, nullptr},
    {"Visibility Inheritance", &FbxVisibilityInheritanceDT, 0, {1}, nullptr},
};
} // namespace

FbxNode::FbxNode(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    // Built once, when the first node is constructed, and shared by all later ones.
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    const int first = DeclareProperties(declarations);
    // This list and kDecls must change together: an entry added, removed or moved in only one of
    // them would tie members to the wrong properties.
    BindProperties(first, {&QuaternionInterpolate,
                           &RotationOffset,
                           &RotationPivot,
                           &ScalingOffset,
                           &ScalingPivot,
                           &RotationOrder,
                           &RotationSpaceForLimitOnly,
                           &PreRotation,
                           &PostRotation,
                           &RotationActive,
                           &InheritType,
                           &GeometricTranslation,
                           &GeometricRotation,
                           &GeometricScaling,
                           &Show,
                           &DefaultAttributeIndex,
                           &Freeze,
                           &LODBox,
                           &LclTranslation,
                           &LclRotation,
                           &LclScaling,
                           &Visibility,
                           &VisibilityInheritance});
    // New nodes compose with their parent by plain matrix product (RSrs).
    InheritType.Set(1);
}

FbxNode::~FbxNode() {
    // Null until the node's global transform is first evaluated. The object was placed in the
    // manager's memory, so it is destroyed by hand and given back with the size and alignment it
    // was allocated with; delete would not match.
    if (mGlobal) {
        mGlobal->~GlobalTransform();
        GetFbxManager()->GetObjectMemory()->deallocate(mGlobal, sizeof(GlobalTransform), alignof(GlobalTransform));
    }
}

namespace {

// Whether `node` lies in the subtree below `top`. Walks up from the node and down through the
// subtree a step each in turn and stops with the shorter walk, so that a hierarchy built top
// down or bottom up costs a few steps per node, and one built in any order O(n log n) in all.
bool IsBelow(const FbxNode* node, const FbxNode* top) {
    const FbxNode* up = node->GetParent();
    // A root lies below nothing, and a top without children has nothing below it, so the common
    // cases end before the stack is allocated.
    if (!up || top->GetChildCount() == 0)
        return false;
    struct Visit {
        const FbxNode* node;
        int nextChild;
    };
    std::vector<Visit> down{{top, 0}};
    for (;;) {
        if (up == top)
            return true;
        up = up->GetParent();
        // The root was reached without meeting top, which settles the answer even if the downward
        // walk is unfinished.
        if (!up)
            return false;
        // The next node of the subtree, depth first.
        for (;;) {
            // The whole subtree has been visited without finding the node.
            if (down.empty())
                return false;
            Visit& visit = down.back();
            if (visit.nextChild < visit.node->GetChildCount()) {
                const FbxNode* child = visit.node->GetChild(visit.nextChild++);
                if (child == node)
                    return true;
                // This may move the stack's storage and leave `visit` dangling. Its counter has
                // already been advanced, and the break leaves before it could be used again.
                down.push_back({child, 0});
                break;
            }
            down.pop_back();
        }
    }
}

} // namespace

bool FbxNode::AddChild(FbxNode* child) {
    // A child that is an ancestor of this node would close a cycle, and the walks up and down the
    // tree would then not end.
    if (!child || child == this || IsBelow(this, child))
        return false;
    if (FbxNode* parent = child->GetParent()) {
        // Already in place: this counts as success and the order of the children stays as it is.
        if (parent == this)
            return true;
        // The old parent must go first, because GetParent looks only at the first destination
        // node.
        parent->DisconnectSrcObject(child);
    }
    return ConnectSrcObject(child);
}

FbxNode* FbxNode::RemoveChild(FbxNode* child) {
    return child && child->GetParent() == this && DisconnectSrcObject(child) ? child : nullptr;
}

int FbxNode::GetChildCount(bool recursive) const {
    int count = GetSrcObjectCount<FbxNode>();
    if (!recursive)
        return count;
    // An explicit stack keeps deep hierarchies off the call stack. The starting node is not
    // counted itself: with two children, one of which has three of its own, the sum is 2 + 3 = 5.
    std::vector<const FbxNode*> pending{this};
    count = 0;
    while (!pending.empty()) {
        const FbxNode* node = pending.back();
        pending.pop_back();
        const int children = node->GetSrcObjectCount<FbxNode>();
        count += children;
        for (int i = 0; i < children; ++i)
            pending.push_back(node->GetChild(i));
    }
    return count;
}

FbxNode* FbxNode::GetChild(int index) const {
    return GetSrcObject<FbxNode>(index);
}

FbxNode* FbxNode::GetParent() const {
    return GetDstObject<FbxNode>(0);
}

// With `initial` set, a name matches when it begins with the text, so "arm" finds "armLeft";
// otherwise the whole name must be equal. Both comparisons respect case, and the first match in
// search order wins.
FbxNode* FbxNode::FindChild(const char* name, bool recursive, bool initial) const {
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    // The direct children of a node, in order.
    auto among = [&](const FbxNode* node) -> FbxNode* {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            FbxNode* c = node->GetChild(i);
            if (initial ? std::strncmp(c->GetName(), name, length) == 0 : std::strcmp(c->GetName(), name) == 0)
                return c;
        }
        return nullptr;
    };
    if (FbxNode* found = among(this))
        return found;
    if (!recursive)
        return nullptr;
    // Then below each child in turn, depth first, the children of a node before its subtrees.
    struct Visit {
        const FbxNode* node;
        int nextChild;
    };
    // For children A and B, where A has a child C, the order is A, B, C, then what lies below C,
    // and only then the children of B.
    std::vector<Visit> stack{{this, 0}};
    while (!stack.empty()) {
        Visit& visit = stack.back();
        if (visit.nextChild >= visit.node->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        // The child is fetched and the counter advanced before the push below, which may
        // invalidate `visit`.
        const FbxNode* child = visit.node->GetChild(visit.nextChild++);
        if (FbxNode* found = among(child))
            return found;
        stack.push_back({child, 0});
    }
    return nullptr;
}

bool FbxNode::AddNodeAttribute(FbxNodeAttribute* attribute, FbxStatus* status) {
    if (!attribute) {
        if (status)
            status->SetCode(FbxStatus::eInvalidParameter, "The node attribute is null");
        return false;
    }
    // A refused attribute leaves the connections and the default index untouched; the status is
    // optional in every case.
    if (IsConnectedSrcObject(attribute)) {
        if (status)
            status->SetCode(FbxStatus::eInvalidParameter, "The node already has this attribute");
        return false;
    }
    ConnectSrcObject(attribute);
    // Only the first attribute becomes the default by being added; later ones leave the choice
    // alone.
    if (GetNodeAttributeCount() == 1)
        DefaultAttributeIndex.Set(0);
    if (status)
        status->Clear();
    return true;
}

FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* attribute) {
    // Read before anything is disconnected, since the answer depends on both the connections and
    // the default index.
    FbxNodeAttribute* previous = GetNodeAttribute();
    // Always takes the attribute at position 0, because each disconnection shortens the list. The
    // attributes are detached here, not destroyed.
    while (FbxNodeAttribute* a = GetSrcObject<FbxNodeAttribute>(0))
        DisconnectSrcObject(a);
    // With a null attribute the node stays at -1; otherwise AddNodeAttribute finds a count of 1
    // and sets the index to 0.
    DefaultAttributeIndex.Set(-1);
    if (attribute)
        AddNodeAttribute(attribute);
    return previous;
}

FbxNodeAttribute* FbxNode::GetNodeAttribute() const {
    const int index = DefaultAttributeIndex.Get();
    // A negative default index falls back to the first attribute, so a node whose property was
    // never set still answers one.
    return GetNodeAttributeByIndex(index >= 0 ? index : 0);
}

int FbxNode::GetNodeAttributeCount() const {
    return GetSrcObjectCount<FbxNodeAttribute>();
}

FbxNodeAttribute* FbxNode::GetNodeAttributeByIndex(int index) const {
    return GetSrcObject<FbxNodeAttribute>(index);
}

int FbxNode::GetDefaultNodeAttributeIndex() const {
    return DefaultAttributeIndex.Get();
}

FbxMesh* FbxNode::GetMesh() const {
    // Looks at the default attribute only: a mesh connected at another position is not found, and
    // an attribute of another type gives null.
    return FbxCast<FbxMesh>(GetNodeAttribute());
}

int FbxNode::AddMaterial(FbxSurfaceMaterial* material) {
    if (!material || IsConnectedSrcObject(material))
        return -1;
    ConnectSrcObject(material);
    // A new connection is expected at the end of the list, so the third material gets index 2. A
    // null or already connected material gives -1 instead.
    return GetMaterialCount() - 1;
}

bool FbxNode::RemoveMaterial(FbxSurfaceMaterial* material) {
    return material && IsConnectedSrcObject(material) && DisconnectSrcObject(material);
}

int FbxNode::GetMaterialCount() const {
    return GetSrcObjectCount<FbxSurfaceMaterial>();
}

FbxSurfaceMaterial* FbxNode::GetMaterial(int index) const {
    return GetSrcObject<FbxSurfaceMaterial>(index);
}

int FbxNode::GetMaterialIndex(const char* name) const {
    // A null name skips the loop and gives -1. When several materials share a name, the lowest
    // index is answered.
    for (int i = 0; name && i < GetMaterialCount(); ++i)
        if (std::strcmp(GetMaterial(i)->GetName(), name) == 0)
            return i;
    return -1;
}

// Geometric transforms are kept once, for the source pivot set; both sets answer them.
FbxVector4 FbxNode::GetGeometricTranslation(EPivotSet) const {
    return FbxVector4(GeometricTranslation.Get());
}
FbxVector4 FbxNode::GetGeometricRotation(EPivotSet) const {
    return FbxVector4(GeometricRotation.Get());
}
FbxVector4 FbxNode::GetGeometricScaling(EPivotSet) const {
    return FbxVector4(GeometricScaling.Get());
}
void FbxNode::SetGeometricTranslation(EPivotSet, const FbxVector4& v) {
    GeometricTranslation.Set(v);
}
void FbxNode::SetGeometricRotation(EPivotSet, const FbxVector4& v) {
    GeometricRotation.Set(v);
}
void FbxNode::SetGeometricScaling(EPivotSet, const FbxVector4& v) {
    GeometricScaling.Set(v);
}

} // namespace fbxsdk
