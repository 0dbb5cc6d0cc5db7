#pragma once

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxTime.h>
#include <fbxsdk/core/math/FbxAMatrix.h>
#include <fbxsdk/core/math/FbxVector4.h>

namespace fbxsdk {

class FbxNodeAttribute;
class FbxMesh;
class FbxSurfaceMaterial;
class FbxStatus;

// A node of the scene hierarchy: a local transform, child nodes, node attributes (a mesh, for
// example) and the materials of its attributes' material slots. Children, attributes and
// materials are source objects of the node, in the order they were added.
class FbxNode : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxNode, FbxObject)
public:
    enum EShadingMode { eHardShading, eWireFrame, eFlatShading, eLightShading, eTextureShading, eFullShading };
    enum EPivotSet { eSourcePivot, eDestinationPivot };
    ~FbxNode() override;

    // Children. A node has at most one parent; AddChild moves a node that has one. Fails for null,
    // for the node itself and for one of its ancestors.
    bool AddChild(FbxNode* child);
    FbxNode* RemoveChild(FbxNode* child);
    int GetChildCount(bool recursive = false) const;
    FbxNode* GetChild(int index) const;
    FbxNode* GetParent() const;
    FbxNode* FindChild(const char* name, bool recursive = true, bool initial = false) const;

    // Attributes. AddNodeAttribute fails (with the reason in `status`) for null and for an
    // attribute the node already has; the first attribute becomes the default one.
    bool AddNodeAttribute(FbxNodeAttribute* attribute, FbxStatus* status = nullptr);
    // Replaces all attributes by this one (or removes them, for null); answers the previous default.
    FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* attribute);
    FbxNodeAttribute* GetNodeAttribute() const;
    int GetNodeAttributeCount() const;
    FbxNodeAttribute* GetNodeAttributeByIndex(int index) const;
    int GetDefaultNodeAttributeIndex() const;
    FbxMesh* GetMesh() const;
    // The type name of the default attribute ("Mesh", "Null", "Camera", "LodGroup", ...); "Null"
    // for a node without attribute.
    const char* GetTypeName() const;

    // Materials, in slot order. AddMaterial answers the slot or -1 (null, or already there).
    int AddMaterial(FbxSurfaceMaterial* material);
    bool RemoveMaterial(FbxSurfaceMaterial* material);
    int GetMaterialCount() const;
    FbxSurfaceMaterial* GetMaterial(int index) const;
    int GetMaterialIndex(const char* name) const;

    void SetShadingMode(EShadingMode mode) { mShadingMode = mode; }
    EShadingMode GetShadingMode() const { return mShadingMode; }
    void SetVisibility(bool visible) { Visibility.Set(visible ? 1.0 : 0.0); }
    bool GetVisibility() const { return Visibility.Get() > 0.0; }

    // The node's transforms from its properties. Scenes hold no animation, so `time` does not
    // change the result, and both pivot sets are the node's one set of pivots. The local transform
    // is T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1 (pre- and
    // post-rotation and the rotation order count only while RotationActive is set and
    // RotationSpaceForLimitOnly is not); the global one composes it with the parent's by the
    // node's InheritType. Neither includes the geometric transform. A node keeps its global
    // transform until a property or connection of its manager's objects changes, so the nodes
    // of a hierarchy are evaluated once each however deep it is; `forceEval` evaluates the
    // node and its ancestors again.
    FbxAMatrix EvaluateGlobalTransform(FbxTime time = FBXSDK_TIME_INFINITE, EPivotSet pivotSet = eSourcePivot,
                                       bool applyTarget = false, bool forceEval = false) const;
    FbxAMatrix EvaluateLocalTransform(FbxTime time = FBXSDK_TIME_INFINITE, EPivotSet pivotSet = eSourcePivot,
                                      bool applyTarget = false, bool forceEval = false) const;

    FbxVector4 GetGeometricTranslation(EPivotSet set) const;
    FbxVector4 GetGeometricRotation(EPivotSet set) const;
    FbxVector4 GetGeometricScaling(EPivotSet set) const;
    void SetGeometricTranslation(EPivotSet set, const FbxVector4& v);
    void SetGeometricRotation(EPivotSet set, const FbxVector4& v);
    void SetGeometricScaling(EPivotSet set, const FbxVector4& v);

    FbxPropertyT<FbxDouble3> LclTranslation;
    FbxPropertyT<FbxDouble3> LclRotation;
    FbxPropertyT<FbxDouble3> LclScaling;
    FbxPropertyT<FbxDouble> Visibility;
    FbxPropertyT<FbxBool> VisibilityInheritance;
    FbxPropertyT<FbxEnum> QuaternionInterpolate;
    FbxPropertyT<FbxDouble3> RotationOffset;
    FbxPropertyT<FbxDouble3> RotationPivot;
    FbxPropertyT<FbxDouble3> ScalingOffset;
    FbxPropertyT<FbxDouble3> ScalingPivot;
    FbxPropertyT<FbxEnum> RotationOrder;
    FbxPropertyT<FbxBool> RotationSpaceForLimitOnly;
    FbxPropertyT<FbxDouble3> PreRotation;
    FbxPropertyT<FbxDouble3> PostRotation;
    FbxPropertyT<FbxBool> RotationActive;
    FbxPropertyT<FbxEnum> InheritType;
    FbxPropertyT<FbxDouble3> GeometricTranslation;
    FbxPropertyT<FbxDouble3> GeometricRotation;
    FbxPropertyT<FbxDouble3> GeometricScaling;
    FbxPropertyT<FbxBool> Show;
    FbxPropertyT<FbxInt> DefaultAttributeIndex;
    FbxPropertyT<FbxBool> Freeze;
    FbxPropertyT<FbxBool> LODBox;

protected:
    FbxNode(FbxManager& manager, const char* name);

private:
    EShadingMode mShadingMode = eHardShading;
    // The last global transform and the manager's change count it was computed at; made in the
    // manager's object memory on the first evaluation, as most scenes are written unevaluated.
    struct GlobalTransform {
        FbxAMatrix matrix;
        FbxUInt64 changeCount = 0;
    };
    mutable GlobalTransform* mGlobal = nullptr;
};

} // namespace fbxsdk
