#pragma once

#include <fbxsdk/core/FbxStringList.h>
#include <fbxsdk/core/math/FbxVector4.h>
#include <fbxsdk/scene/geometry/FbxLayerContainer.h>

#include <fbxsdk/core/FbxArray.h>

namespace fbxsdk {

// Geometry with control points, and access to its layer elements by kind across layers.
class FbxGeometryBase : public FbxLayerContainer {
    FBXSDK_OBJECT_DECLARE(FbxGeometryBase, FbxLayerContainer)
public:
    // Sets the number of control points; new ones are (0, 0, 0, 1).
    virtual void InitControlPoints(int count);
    int GetControlPointsCount() const { return static_cast<int>(mControlPoints.size()); }
    FbxVector4* GetControlPoints() { return mControlPoints.data(); }
    const FbxVector4* GetControlPoints() const { return mControlPoints.data(); }
    FbxVector4 GetControlPointAt(int index) const;
    // Sets control point `index`, growing the array when needed.
    void SetControlPointAt(const FbxVector4& point, int index);

    // Elements of one kind, counted over the layers in order.
    int GetElementNormalCount() const { return CountElements(FbxLayerElement::eNormal); }
    FbxLayerElementNormal* GetElementNormal(int index = 0) const {
        return static_cast<FbxLayerElementNormal*>(FindElement(FbxLayerElement::eNormal, index));
    }
    int GetElementMaterialCount() const { return CountElements(FbxLayerElement::eMaterial); }
    FbxLayerElementMaterial* GetElementMaterial(int index = 0) const {
        return static_cast<FbxLayerElementMaterial*>(FindElement(FbxLayerElement::eMaterial, index));
    }
    int GetElementHoleCount() const { return CountElements(FbxLayerElement::eHole); }
    FbxLayerElementHole* GetElementHole(int index = 0) const {
        return static_cast<FbxLayerElementHole*>(FindElement(FbxLayerElement::eHole, index));
    }
    // UV elements of one texture channel, or of any channel with eUnknown.
    int GetElementUVCount(FbxLayerElement::EType channel = FbxLayerElement::eUnknown) const;
    FbxLayerElementUV* GetElementUV(int index = 0, FbxLayerElement::EType channel = FbxLayerElement::eUnknown) const;
    FbxLayerElementUV* GetElementUV(const char* uvSetName) const;
    // Names of the UV elements (any channel), in layer order.
    void GetUVSetNames(FbxStringList& names) const;

    // Creates an element of the kind on the first layer that has none (adding a layer if needed).
    FbxLayerElementNormal* CreateElementNormal();
    FbxLayerElementUV* CreateElementUV(const char* uvSetName,
                                       FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse);
    FbxLayerElementMaterial* CreateElementMaterial();
    FbxLayerElementHole* CreateElementHole();

    FbxPropertyT<FbxDouble3> BBoxMin;
    FbxPropertyT<FbxDouble3> BBoxMax;
    FbxPropertyT<FbxBool> PrimaryVisibility;
    FbxPropertyT<FbxBool> CastShadow;
    FbxPropertyT<FbxBool> ReceiveShadow;

protected:
    FbxGeometryBase(FbxManager& manager, const char* name);

private:
    int CountElements(FbxLayerElement::EType type) const;
    FbxLayerElement* FindElement(FbxLayerElement::EType type, int index) const;
    FbxLayer* FirstLayerWithout(FbxLayerElement::EType type);

    FbxArray<FbxVector4> mControlPoints;
};

} // namespace fbxsdk
