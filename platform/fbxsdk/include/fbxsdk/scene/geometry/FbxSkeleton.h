#pragma once

#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// The attribute of a bone (a skeleton node).
class FbxSkeleton : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxSkeleton, FbxNodeAttribute)
public:
    enum EType { eRoot, eLimb, eLimbNode, eEffector };

    FbxNodeAttribute::EType GetAttributeType() const override { return eSkeleton; }
    // The file's name of the skeleton type: "Root", "Limb", "LimbNode" or "Effector".
    const char* GetTypeName() const override;
    void SetSkeletonType(EType type) { mSkeletonType = type; }
    EType GetSkeletonType() const { return mSkeletonType; }

protected:
    FbxSkeleton(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}

private:
    EType mSkeletonType = eLimbNode;
};

} // namespace fbxsdk
