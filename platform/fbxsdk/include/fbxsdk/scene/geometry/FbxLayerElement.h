#pragma once

#include <fbxsdk/core/FbxString.h>
#include <fbxsdk/core/math/FbxVector2.h>
#include <fbxsdk/core/math/FbxVector4.h>
#include <fbxsdk/scene/geometry/FbxLayerElementArray.h>

#include <memory_resource>

namespace fbxsdk {

class FbxLayerContainer;

// The array memory of the manager of an element's mesh, for the element's arrays.
std::pmr::memory_resource* ElementMemory(FbxLayerContainer* owner);

// Per-mesh data attached to control points, polygon corners, polygons or the whole mesh.
class FbxLayerElement {
public:
    enum EType {
        eUnknown,
        eNormal,
        eBiNormal,
        eTangent,
        eMaterial,
        ePolygonGroup,
        eUV,
        eVertexColor,
        eSmoothing,
        eVertexCrease,
        eEdgeCrease,
        eHole,
        eUserData,
        eVisibility,
        eTextureDiffuse,
        eTextureDiffuseFactor,
        eTextureEmissive,
        eTextureEmissiveFactor,
        eTextureAmbient,
        eTextureAmbientFactor,
        eTextureSpecular,
        eTextureSpecularFactor,
        eTextureShininess,
        eTextureNormalMap,
        eTextureBump,
        eTextureTransparency,
        eTextureTransparencyFactor,
        eTextureReflection,
        eTextureReflectionFactor,
        eTextureDisplacement,
        eTextureDisplacementVector,
        eTypeCount
    };
    static constexpr int sTypeTextureStartIndex = eTextureDiffuse;
    static constexpr int sTypeTextureEndIndex = eTextureDisplacementVector;

    // What the element's values are attached to.
    enum EMappingMode { eNone, eByControlPoint, eByPolygonVertex, eByPolygon, eByEdge, eAllSame };
    // How a mapped item finds its value: directly by position, or through the index array.
    enum EReferenceMode { eDirect, eIndex, eIndexToDirect };

    FbxLayerElement(const FbxLayerElement&) = delete;
    FbxLayerElement& operator=(const FbxLayerElement&) = delete;
    virtual ~FbxLayerElement() = default;

    virtual EType GetType() const = 0;
    void SetMappingMode(EMappingMode mode) { mMappingMode = mode; }
    EMappingMode GetMappingMode() const { return mMappingMode; }
    void SetReferenceMode(EReferenceMode mode) { mReferenceMode = mode; }
    EReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetName(const char* name) { mName = name; }
    const char* GetName() const { return mName.Buffer(); }
    FbxLayerContainer* GetOwner() const { return mOwner; }
    // Frees the element; the layers that used it no longer do.
    void Destroy();

protected:
    FbxLayerElement(FbxLayerContainer* owner, const char* name) : mOwner(owner), mName(name) {}

private:
    FbxLayerContainer* mOwner;
    FbxString mName;
    EMappingMode mMappingMode = eNone;
    EReferenceMode mReferenceMode = eDirect;
};

// A layer element with a direct array of values and an index array into it.
template <class T> class FbxLayerElementTemplate : public FbxLayerElement {
public:
    FbxLayerElementArrayTemplate<T>& GetDirectArray() { return mDirect; }
    const FbxLayerElementArrayTemplate<T>& GetDirectArray() const { return mDirect; }
    FbxLayerElementArrayTemplate<int>& GetIndexArray() { return mIndex; }
    const FbxLayerElementArrayTemplate<int>& GetIndexArray() const { return mIndex; }
    void Clear() {
        mDirect.Clear();
        mIndex.Clear();
    }

protected:
    FbxLayerElementTemplate(FbxLayerContainer* owner, const char* name)
        : FbxLayerElement(owner, name), mDirect(ElementMemory(owner)), mIndex(ElementMemory(owner)) {}

private:
    FbxLayerElementArrayTemplate<T> mDirect;
    FbxLayerElementArrayTemplate<int> mIndex;
};

// Declares a concrete element class created on (and owned by) a mesh or other layer container.
#define FBXSDK_LAYER_ELEMENT_DECLARE(Class, T, TypeId)                                                                 \
    class Class : public FbxLayerElementTemplate<T> {                                                                  \
    public:                                                                                                            \
        static Class* Create(FbxLayerContainer* owner, const char* name);                                              \
        EType GetType() const override { return TypeId; }                                                              \
                                                                                                                       \
    protected:                                                                                                         \
        using FbxLayerElementTemplate<T>::FbxLayerElementTemplate;                                                     \
        friend class FbxLayerContainer;                                                                                \
    };

FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementNormal, FbxVector4, eNormal)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementBinormal, FbxVector4, eBiNormal)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementTangent, FbxVector4, eTangent)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementUV, FbxVector2, eUV)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementVertexColor, FbxVector4, eVertexColor)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementSmoothing, int, eSmoothing)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementHole, bool, eHole)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementVisibility, bool, eVisibility)
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementPolygonGroup, int, ePolygonGroup)

// Material slots: only the index array is used; it holds the slot numbers of the node's materials.
class FbxSurfaceMaterial;
FBXSDK_LAYER_ELEMENT_DECLARE(FbxLayerElementMaterial, FbxSurfaceMaterial*, eMaterial)

// The same element classes under their geometry-element names.
using FbxGeometryElement = FbxLayerElement;
using FbxGeometryElementNormal = FbxLayerElementNormal;
using FbxGeometryElementBinormal = FbxLayerElementBinormal;
using FbxGeometryElementTangent = FbxLayerElementTangent;
using FbxGeometryElementUV = FbxLayerElementUV;
using FbxGeometryElementVertexColor = FbxLayerElementVertexColor;
using FbxGeometryElementSmoothing = FbxLayerElementSmoothing;
using FbxGeometryElementHole = FbxLayerElementHole;
using FbxGeometryElementVisibility = FbxLayerElementVisibility;
using FbxGeometryElementPolygonGroup = FbxLayerElementPolygonGroup;
using FbxGeometryElementMaterial = FbxLayerElementMaterial;

// The element names a writer or reader uses in files ("LayerElementNormal", ...), or null.
const char* FbxLayerElementTypeName(FbxLayerElement::EType type);

} // namespace fbxsdk
