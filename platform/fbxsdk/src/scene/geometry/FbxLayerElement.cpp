/*
 * Creates layer elements through the container that will own them, sends their destruction back to
 * that container, and gives element types their names. An element's life therefore runs from
 * AdoptElement to DestroyElement on the same owner.
 */
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxLayerContainer.h>
#include <fbxsdk/scene/geometry/FbxLayerElement.h>

namespace fbxsdk {

// Defines Create for one element class. Without an owner nothing would keep the element, so a null
// owner gives null.
#define FBXSDK_LAYER_ELEMENT_IMPLEMENT(Class)                                                                          \
    Class* Class::Create(FbxLayerContainer* owner, const char* name) {                                                 \
        return owner ? owner->AdoptElement<Class>(name) : nullptr;                                                     \
    }

FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementNormal)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementBinormal)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementTangent)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementUV)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementVertexColor)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementSmoothing)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementHole)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementVisibility)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementPolygonGroup)
FBXSDK_LAYER_ELEMENT_IMPLEMENT(FbxLayerElementMaterial)

std::pmr::memory_resource* ElementMemory(FbxLayerContainer* owner) {
    return owner ? owner->GetFbxManager()->GetArrayMemory() : nullptr;
}

void FbxLayerElement::Destroy() {
    // The container drops its owning pointer in this call, which ends this object's life, so no
    // member may be touched afterwards. An element without an owner is left as it is.
    if (mOwner)
        mOwner->DestroyElement(this);
}

const char* FbxLayerElementTypeName(FbxLayerElement::EType type) {
    switch (type) {
    case FbxLayerElement::eNormal:
        return "LayerElementNormal";
    case FbxLayerElement::eBiNormal:
        return "LayerElementBinormal";
    case FbxLayerElement::eTangent:
        return "LayerElementTangent";
    case FbxLayerElement::eMaterial:
        return "LayerElementMaterial";
    case FbxLayerElement::ePolygonGroup:
        return "LayerElementPolygonGroup";
    case FbxLayerElement::eUV:
        return "LayerElementUV";
    // The name does not follow the enumerator here: eVertexColor is "LayerElementColor".
    case FbxLayerElement::eVertexColor:
        return "LayerElementColor";
    case FbxLayerElement::eSmoothing:
        return "LayerElementSmoothing";
    case FbxLayerElement::eHole:
        return "LayerElementHole";
    case FbxLayerElement::eVisibility:
        return "LayerElementVisibility";
    // Other types have no name, so a caller has to test for null before using the result as a
    // string.
    default:
        return nullptr;
    }
}

} // namespace fbxsdk
