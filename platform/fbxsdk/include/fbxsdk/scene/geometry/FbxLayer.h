/*
 * Keeps a table of element pointers indexed by element type, which lets a mesh layer find its
 * normals, materials, UVs and other data by kind. The typed setters and getters are thin wrappers
 * that pair one type constant with one element class and pass through the private Set and Get.
 * Storing an element replaces the pointer in its slot and frees nothing.
 */
#pragma once

#include <fbxsdk/scene/geometry/FbxLayerElement.h>

namespace fbxsdk {

// One layer of a mesh: at most one element of each kind, and one UV element per texture channel.
// The elements belong to the mesh; a layer only refers to them.
class FbxLayer {
public:
    FbxLayer() = default;
    // A copy would refer to the same elements as the original, so copying is ruled out.
    FbxLayer(const FbxLayer&) = delete;
    FbxLayer& operator=(const FbxLayer&) = delete;

    void SetNormals(FbxLayerElementNormal* e) { Set(FbxLayerElement::eNormal, e); }
    FbxLayerElementNormal* GetNormals() const { return Get<FbxLayerElementNormal>(FbxLayerElement::eNormal); }
    void SetBinormals(FbxLayerElementBinormal* e) { Set(FbxLayerElement::eBiNormal, e); }
    FbxLayerElementBinormal* GetBinormals() const { return Get<FbxLayerElementBinormal>(FbxLayerElement::eBiNormal); }
    void SetTangents(FbxLayerElementTangent* e) { Set(FbxLayerElement::eTangent, e); }
    FbxLayerElementTangent* GetTangents() const { return Get<FbxLayerElementTangent>(FbxLayerElement::eTangent); }
    void SetMaterials(FbxLayerElementMaterial* e) { Set(FbxLayerElement::eMaterial, e); }
    FbxLayerElementMaterial* GetMaterials() const { return Get<FbxLayerElementMaterial>(FbxLayerElement::eMaterial); }
    void SetVertexColors(FbxLayerElementVertexColor* e) { Set(FbxLayerElement::eVertexColor, e); }
    FbxLayerElementVertexColor* GetVertexColors() const {
        return Get<FbxLayerElementVertexColor>(FbxLayerElement::eVertexColor);
    }
    void SetSmoothing(FbxLayerElementSmoothing* e) { Set(FbxLayerElement::eSmoothing, e); }
    FbxLayerElementSmoothing* GetSmoothing() const {
        return Get<FbxLayerElementSmoothing>(FbxLayerElement::eSmoothing);
    }
    void SetHole(FbxLayerElementHole* e) { Set(FbxLayerElement::eHole, e); }
    FbxLayerElementHole* GetHole() const { return Get<FbxLayerElementHole>(FbxLayerElement::eHole); }
    void SetVisibility(FbxLayerElementVisibility* e) { Set(FbxLayerElement::eVisibility, e); }
    FbxLayerElementVisibility* GetVisibility() const {
        return Get<FbxLayerElementVisibility>(FbxLayerElement::eVisibility);
    }
    void SetPolygonGroups(FbxLayerElementPolygonGroup* e) { Set(FbxLayerElement::ePolygonGroup, e); }
    FbxLayerElementPolygonGroup* GetPolygonGroups() const {
        return Get<FbxLayerElementPolygonGroup>(FbxLayerElement::ePolygonGroup);
    }

    // UVs of one texture channel (eTextureDiffuse and the following types).
    void SetUVs(FbxLayerElementUV* e, FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse);
    FbxLayerElementUV* GetUVs(FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse) const;
    int GetUVSetCount() const;

    // The element of kind `type` (for a texture channel type: its UVs), or null.
    FbxLayerElement* GetLayerElementOfType(FbxLayerElement::EType type) const {
        // Plain eUV names no texture channel, so a lookup with it reads the diffuse channel: type
        // 6 becomes 14.
        if (type == FbxLayerElement::eUV)
            type = FbxLayerElement::eTextureDiffuse;
        return type > FbxLayerElement::eUnknown && type < FbxLayerElement::eTypeCount ? mElements[type] : nullptr;
    }
    void SetLayerElementOfType(FbxLayerElement* element, FbxLayerElement::EType type) { Set(type, element); }

private:
    // The cast is unchecked and the index is not tested, so T must be the class stored under that
    // type; the typed getters keep this by passing fixed constants.
    template <class T> T* Get(FbxLayerElement::EType type) const { return static_cast<T*>(mElements[type]); }
    // A type outside 1 to 30 is ignored without notice. A null element empties the slot.
    void Set(FbxLayerElement::EType type, FbxLayerElement* element) {
        if (type > FbxLayerElement::eUnknown && type < FbxLayerElement::eTypeCount)
            mElements[type] = element;
    }
    friend class FbxLayerContainer;

    // Indexed directly by EType, 31 slots in all, each null at first. Slot 0 belongs to eUnknown,
    // which Set refuses.
    FbxLayerElement* mElements[FbxLayerElement::eTypeCount] = {};
};

} // namespace fbxsdk
