#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

class FbxNode;

// What a node carries: a mesh, a null, a level-of-detail group, ... An attribute is a source
// object of every node that carries it.
class FbxNodeAttribute : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxNodeAttribute, FbxObject)
public:
    enum EType {
        eUnknown,
        eNull,
        eMarker,
        eSkeleton,
        eMesh,
        eNurbs,
        ePatch,
        eCamera,
        eCameraStereo,
        eCameraSwitcher,
        eLight,
        eOpticalReference,
        eOpticalMarker,
        eNurbsCurve,
        eTrimNurbsSurface,
        eBoundary,
        eNurbsSurface,
        eShape,
        eLODGroup,
        eSubDiv,
        eCachedEffect,
        eLine
    };

    virtual EType GetAttributeType() const { return eUnknown; }
    // The attribute's type as files name it ("Mesh", "Null", "LimbNode", "Camera", "LodGroup", ...).
    virtual const char* GetTypeName() const { return "Unknown"; }
    // Number of nodes that carry the attribute, and node i of them.
    int GetNodeCount() const;
    FbxNode* GetNode(int index = 0) const;

    FbxPropertyT<FbxDouble3> Color;

protected:
    FbxNodeAttribute(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
