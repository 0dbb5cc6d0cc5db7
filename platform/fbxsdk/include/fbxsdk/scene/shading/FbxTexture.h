/*
 * Describes how a texture is placed on a surface and how it is used, with nearly all of that state
 * held in properties. The inline setters and getters are thin wrappers over those properties, so a
 * value written through a property shows up in the matching getter and the other way round.
 * Enumerations are stored as plain integers and cast on the way in and out. The alpha source is
 * the exception, being an ordinary member.
 */
#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// Base of textures: how a texture is placed (UV set, translation, rotation, scaling, wrapping)
// and used (texture use, alpha source, blend mode).
class FbxTexture : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxTexture, FbxObject)
public:
    enum ETextureUse {
        eStandard,
        eShadowMap,
        eLightMap,
        eSphericalReflectionMap,
        eSphereReflectionMap,
        eBumpNormalMap
    };
    enum EMappingType { eNull, ePlanar, eSpherical, eCylindrical, eBox, eFace, eUV, eEnvironment };
    enum EAlphaSource { eNone, eRGBIntensity, eBlack };
    enum EWrapMode { eRepeat, eClamp };
    // The first five modes of FbxLayeredTexture::EBlendMode, in the same order; that longer enum
    // hides this one inside the derived class.
    enum EBlendMode { eTranslucent, eAdditive, eModulate, eModulate2, eOver };

    void SetTextureUse(ETextureUse use) { TextureTypeUse.Set(static_cast<int>(use)); }
    // The stored integer is cast without a range check, so a number outside ETextureUse comes back
    // as it is.
    ETextureUse GetTextureUse() const { return static_cast<ETextureUse>(TextureTypeUse.Get()); }
    void SetMappingType(EMappingType type);
    EMappingType GetMappingType() const;
    void SetSwapUV(bool swap) { UVSwap.Set(swap); }
    bool GetSwapUV() const { return UVSwap.Get(); }
    void SetAlphaSource(EAlphaSource source) { mAlphaSource = source; }
    EAlphaSource GetAlphaSource() const { return mAlphaSource; }
    void SetWrapMode(EWrapMode u, EWrapMode v) {
        WrapModeU.Set(static_cast<int>(u));
        WrapModeV.Set(static_cast<int>(v));
    }
    void SetTranslation(double u, double v) { Translation.Set(FbxDouble3(u, v, 0.0)); }
    // The unused third component is 1 here but 0 in SetTranslation, so that it has no effect in
    // either case.
    void SetScale(double u, double v) { Scaling.Set(FbxDouble3(u, v, 1.0)); }
    void SetRotation(double u, double v, double w = 0.0) { Rotation.Set(FbxDouble3(u, v, w)); }
    void SetDefaultAlpha(double alpha) { Alpha.Set(alpha); }

    FbxPropertyT<FbxEnum> TextureTypeUse;
    FbxPropertyT<FbxDouble> Alpha; // "Texture alpha"
    FbxPropertyT<FbxEnum> CurrentMappingType;
    FbxPropertyT<FbxEnum> WrapModeU;
    FbxPropertyT<FbxEnum> WrapModeV;
    FbxPropertyT<FbxBool> UVSwap;
    FbxPropertyT<FbxBool> PremultiplyAlpha;
    FbxPropertyT<FbxDouble3> Translation;
    FbxPropertyT<FbxDouble3> Rotation;
    FbxPropertyT<FbxDouble3> Scaling;
    FbxPropertyT<FbxDouble3> RotationPivot; // "TextureRotationPivot"
    FbxPropertyT<FbxDouble3> ScalingPivot;  // "TextureScalingPivot"
    FbxPropertyT<FbxEnum> CurrentTextureBlendMode;
    FbxPropertyT<FbxString> UVSet;

protected:
    FbxTexture(FbxManager& manager, const char* name);

private:
    // Not a property, so a walk over the object's properties does not meet it.
    EAlphaSource mAlphaSource = eNone;
};

} // namespace fbxsdk
