/*
 * Stores a geometry's control points and finds, counts and creates the elements in its layers. A
 * layer is asked for one element per type, so a second element of the same type goes into the next
 * layer that lacks it, adding a layer when none does. Lookups by index walk the layers in order
 * and count only those that have the element. UV elements have a further dimension, the texture
 * channel, and are searched by layer first and by channel within it.
 */
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxGeometryBase.h>

#include <cstring>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxGeometryBase)

namespace {
// Defaults as files' "FbxMesh" template gives them.
const detail::FbxPropertyDecl kDecls[] = {
    {"BBoxMin", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},   {"BBoxMax", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"Primary Visibility", &FbxBoolDT, 0, {1}, nullptr}, {"Casts Shadows", &FbxBoolDT, 0, {1}, nullptr},
    {"Receive Shadows", &FbxBoolDT, 0, {1}, nullptr},
};
} // namespace

FbxGeometryBase::FbxGeometryBase(FbxManager& manager, const char* name)
    : FbxLayerContainer(manager, name), mControlPoints(manager.GetArrayMemory()) {
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    BindProperties(DeclareProperties(declarations),
                   {&BBoxMin, &BBoxMax, &PrimaryVisibility, &CastShadow, &ReceiveShadow});
}

// Discards the old points. A count of zero or less leaves the array empty, and new points start at
// the origin with a fourth component of 1.
void FbxGeometryBase::InitControlPoints(int count) {
    mControlPoints.assign(count > 0 ? static_cast<size_t>(count) : 0, FbxVector4(0.0, 0.0, 0.0, 1.0));
    mControlPoints.shrink_to_fit();
}

FbxVector4 FbxGeometryBase::GetControlPointAt(int index) const {
    // An index out of range gives a default vector and not an error.
    return index >= 0 && index < GetControlPointsCount() ? mControlPoints[static_cast<size_t>(index)] : FbxVector4();
}

void FbxGeometryBase::SetControlPointAt(const FbxVector4& point, int index) {
    if (index < 0)
        return;
    // Grows the array to reach the index: with 4 points, setting index 6 makes 7, and points 4 and
    // 5 become (0, 0, 0, 1). Growth may move the storage, so pointers into it do not survive this
    // call.
    if (index >= GetControlPointsCount())
        mControlPoints.resize(static_cast<size_t>(index) + 1, FbxVector4(0.0, 0.0, 0.0, 1.0));
    mControlPoints[static_cast<size_t>(index)] = point;
}

int FbxGeometryBase::CountElements(FbxLayerElement::EType type) const {
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i)->GetLayerElementOfType(type))
            ++count;
    return count;
}

FbxLayerElement* FbxGeometryBase::FindElement(FbxLayerElement::EType type, int index) const {
    for (int i = 0; i < GetLayerCount(); ++i)
        if (FbxLayerElement* e = GetLayer(i)->GetLayerElementOfType(type))
            if (index-- == 0)
                return e;
    return nullptr;
}

int FbxGeometryBase::GetElementUVCount(FbxLayerElement::EType channel) const {
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i) {
        const FbxLayer* layer = GetLayer(i);
        // eUnknown and eUV both mean all channels here, so a layer can add more than one; a
        // specific channel adds at most one per layer.
        if (channel == FbxLayerElement::eUnknown || channel == FbxLayerElement::eUV)
            count += layer->GetUVSetCount();
        else if (layer->GetUVs(channel))
            ++count;
    }
    return count;
}

FbxLayerElementUV* FbxGeometryBase::GetElementUV(int index, FbxLayerElement::EType channel) const {
    for (int i = 0; i < GetLayerCount(); ++i) {
        const FbxLayer* layer = GetLayer(i);
        // With UVs on two channels of layer 0 and on one of layer 1, index 2 is the element of
        // layer 1. Setting a channel skips the others without using up the index.
        for (int t = FbxLayerElement::sTypeTextureStartIndex; t <= FbxLayerElement::sTypeTextureEndIndex; ++t) {
            const auto type = static_cast<FbxLayerElement::EType>(t);
            if (channel != FbxLayerElement::eUnknown && channel != FbxLayerElement::eUV && channel != type)
                continue;
            if (FbxLayerElementUV* uv = layer->GetUVs(type))
                if (index-- == 0)
                    return uv;
        }
    }
    return nullptr;
}

FbxLayerElementUV* FbxGeometryBase::GetElementUV(const char* uvSetName) const {
    if (!uvSetName)
        return nullptr;
    // Ends at the first null, which marks the end of the UV elements. If names repeat, the first
    // in layer and channel order wins.
    for (int i = 0; FbxLayerElementUV* uv = GetElementUV(i); ++i)
        if (std::strcmp(uv->GetName(), uvSetName) == 0)
            return uv;
    return nullptr;
}

void FbxGeometryBase::GetUVSetNames(FbxStringList& names) const {
    for (int i = 0; FbxLayerElementUV* uv = GetElementUV(i); ++i)
        names.Add(uv->GetName());
}

// Picks the lowest layer with a free place for the type, so creating an element does not replace
// an existing one.
FbxLayer* FbxGeometryBase::FirstLayerWithout(FbxLayerElement::EType type) {
    for (int i = 0; i < GetLayerCount(); ++i)
        if (!GetLayer(i)->GetLayerElementOfType(type))
            return GetLayer(i);
    return GetLayer(CreateLayer());
}

FbxLayerElementNormal* FbxGeometryBase::CreateElementNormal() {
    FbxLayerElementNormal* e = FbxLayerElementNormal::Create(this, "");
    FirstLayerWithout(FbxLayerElement::eNormal)->SetNormals(e);
    return e;
}

FbxLayerElementUV* FbxGeometryBase::CreateElementUV(const char* uvSetName, FbxLayerElement::EType channel) {
    // Only texture channels can hold UVs. The test comes before Create, so a refused channel
    // leaves no stray element behind.
    if (channel < FbxLayerElement::sTypeTextureStartIndex || channel > FbxLayerElement::sTypeTextureEndIndex)
        return nullptr;
    FbxLayerElementUV* e = FbxLayerElementUV::Create(this, uvSetName);
    FirstLayerWithout(channel)->SetUVs(e, channel);
    return e;
}

FbxLayerElementMaterial* FbxGeometryBase::CreateElementMaterial() {
    FbxLayerElementMaterial* e = FbxLayerElementMaterial::Create(this, "");
    FirstLayerWithout(FbxLayerElement::eMaterial)->SetMaterials(e);
    return e;
}

FbxLayerElementHole* FbxGeometryBase::CreateElementHole() {
    FbxLayerElementHole* e = FbxLayerElementHole::Create(this, "");
    FirstLayerWithout(FbxLayerElement::eHole)->SetHole(e);
    return e;
}

} // namespace fbxsdk
