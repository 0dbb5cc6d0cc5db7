/*
 * Gives textures their properties and the few accessors that need more than a plain get or set.
 * Each constructor declares the properties of its static table and binds them to members by
 * position, and the file texture adds its two after the base class has bound its own. Mapping
 * types are translated between the enum and the numbers files use. A layered texture counts its
 * connected textures as layers and keeps their blend mode and alpha in mLayers, which may be
 * shorter than that count, so the getters fill in defaults.
 */
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxVideo.h>
#include <fbxsdk/scene/shading/FbxFileTexture.h>
#include <fbxsdk/scene/shading/FbxLayeredTexture.h>
#include <fbxsdk/scene/shading/FbxTexture.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxTexture)
FBXSDK_OBJECT_IMPLEMENT(FbxFileTexture)
FBXSDK_OBJECT_IMPLEMENT(FbxLayeredTexture)

namespace {
using detail::FbxPropertyDecl;
using detail::kAnim;
// Defaults as files' "FbxFileTexture" template gives them.
const FbxPropertyDecl kTextureDecls[] = {
    {"TextureTypeUse", &FbxEnumDT, 0, {0}, nullptr},
    {"Texture alpha", &FbxNumberDT, kAnim, {1}, nullptr},
    {"CurrentMappingType", &FbxEnumDT, 0, {0}, nullptr},
    {"WrapModeU", &FbxEnumDT, 0, {0}, nullptr},
    {"WrapModeV", &FbxEnumDT, 0, {0}, nullptr},
    {"UVSwap", &FbxBoolDT, 0, {0}, nullptr},
    {"PremultiplyAlpha", &FbxBoolDT, 0, {1}, nullptr},
    {"Translation", &FbxVectorDT, kAnim, {0, 0, 0}, nullptr},
    {"Rotation", &FbxVectorDT, kAnim, {0, 0, 0}, nullptr},
    {"Scaling", &FbxVectorDT, kAnim, {1, 1, 1}, nullptr},
    {"TextureRotationPivot", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"TextureScalingPivot", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"CurrentTextureBlendMode", &FbxEnumDT, 0, {1}, nullptr},
    {"UVSet", &FbxStringDT, 0, {}, "default"},
};
// Entry i is bound to member i of the constructor's list, so a property added or moved here must
// be added or moved there too.
const FbxPropertyDecl kFileTextureDecls[] = {
    {"UseMaterial", &FbxBoolDT, 0, {0}, nullptr},
    {"UseMipMap", &FbxBoolDT, 0, {0}, nullptr},
};
} // namespace

FbxTexture::FbxTexture(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    // A function-local static: the cache is built from the table by the first texture constructed,
    // and later ones reuse it.
    static detail::PropertyTemplateCache declarations(kTextureDecls);
    // In the order of kTextureDecls.
    BindProperties(DeclareProperties(declarations),
                   {&TextureTypeUse, &Alpha, &CurrentMappingType, &WrapModeU, &WrapModeV, &UVSwap, &PremultiplyAlpha,
                    &Translation, &Rotation, &Scaling, &RotationPivot, &ScalingPivot, &CurrentTextureBlendMode,
                    &UVSet});
}

// Files number the mapping types UV 0, planar 1, spherical 2, cylindrical 3, box 4, face 5,
// environment 6; a null mapping is stored as UV.
void FbxTexture::SetMappingType(EMappingType type) {
    // Indexed directly by the enum, so type must be one of its eight values. Entry 6 is the null
    // mapping, which reads back as eUV; entry 7 is the environment, stored as 6.
    static const int kFileValue[] = {0, 1, 2, 3, 4, 5, 0, 6};
    CurrentMappingType.Set(kFileValue[type]);
}

FbxTexture::EMappingType FbxTexture::GetMappingType() const {
    static const EMappingType kType[] = {eUV, ePlanar, eSpherical, eCylindrical, eBox, eFace, eEnvironment};
    const int v = CurrentMappingType.Get();
    // A property read from a file can hold any number, so one outside 0 to 6 falls back to eUV
    // instead of indexing past the table.
    return v >= 0 && v <= 6 ? kType[v] : eUV;
}

FbxFileTexture::FbxFileTexture(FbxManager& manager, const char* name) : FbxTexture(manager, name) {
    static detail::PropertyTemplateCache declarations(kFileTextureDecls);
    // In the order of kFileTextureDecls.
    BindProperties(DeclareProperties(declarations), {&UseMaterial, &UseMipMap});
}

bool FbxFileTexture::SetFileName(const char* name) {
    if (!name)
        return false;
    mFileName = name;
    return true;
}

bool FbxFileTexture::SetRelativeFileName(const char* name) {
    if (!name)
        return false;
    mRelativeFileName = name;
    return true;
}

FbxVideo* FbxFileTexture::GetVideo() const {
    return GetSrcObject<FbxVideo>(0);
}

int FbxLayeredTexture::GetLayerCount() const {
    return GetSrcObjectCount<FbxTexture>();
}

FbxLayeredTexture::Layer* FbxLayeredTexture::LayerAt(int index) {
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    // Entries are made on the first write to a layer: setting layer 2 of an empty mLayers grows it
    // to three. The pointer returned is good until the next growth, so callers use it at once.
    if (mLayers.size() <= static_cast<size_t>(index))
        mLayers.resize(static_cast<size_t>(index) + 1);
    return &mLayers[static_cast<size_t>(index)];
}

bool FbxLayeredTexture::SetTextureBlendMode(int index, EBlendMode mode) {
    Layer* layer = LayerAt(index);
    if (!layer || mode < eTranslucent || mode >= eBlendModeCount)
        return false;
    layer->mode = mode;
    return true;
}

bool FbxLayeredTexture::GetTextureBlendMode(int index, EBlendMode& mode) const {
    if (index < 0 || index >= GetLayerCount())
        return false;
    // A layer that was never written may have no entry yet; it reads as normal blending, and
    // mLayers is not grown by reading.
    mode = static_cast<size_t>(index) < mLayers.size() ? mLayers[static_cast<size_t>(index)].mode : eNormal;
    return true;
}

bool FbxLayeredTexture::SetTextureAlpha(int index, double alpha) {
    Layer* layer = LayerAt(index);
    if (!layer || alpha < 0.0 || alpha > 1.0)
        return false;
    layer->alpha = alpha;
    return true;
}

bool FbxLayeredTexture::GetTextureAlpha(int index, double& alpha) const {
    if (index < 0 || index >= GetLayerCount())
        return false;
    alpha = static_cast<size_t>(index) < mLayers.size() ? mLayers[static_cast<size_t>(index)].alpha : 1.0;
    return true;
}

} // namespace fbxsdk
