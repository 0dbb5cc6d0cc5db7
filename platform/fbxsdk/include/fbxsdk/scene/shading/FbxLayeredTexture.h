#pragma once

#include <fbxsdk/scene/shading/FbxTexture.h>

#include <vector>

namespace fbxsdk {

// A stack of textures blended together. Its layers are the textures connected to it as sources,
// bottom first; each layer has a blend mode and an alpha.
class FbxLayeredTexture : public FbxTexture {
    FBXSDK_OBJECT_DECLARE(FbxLayeredTexture, FbxTexture)
public:
    enum EBlendMode {
        eTranslucent,
        eAdditive,
        eModulate,
        eModulate2,
        eOver,
        eNormal,
        eDissolve,
        eDarken,
        eColorBurn,
        eLinearBurn,
        eDarkerColor,
        eLighten,
        eScreen,
        eColorDodge,
        eLinearDodge,
        eLighterColor,
        eSoftLight,
        eHardLight,
        eVividLight,
        eLinearLight,
        ePinLight,
        eHardMix,
        eDifference,
        eExclusion,
        eSubtract,
        eDivide,
        eHue,
        eSaturation,
        eColor,
        eLuminosity,
        eOverlay,
        eBlendModeCount
    };

    // Both fail for a layer index that is not among the connected textures.
    bool SetTextureBlendMode(int index, EBlendMode mode);
    bool GetTextureBlendMode(int index, EBlendMode& mode) const;
    bool SetTextureAlpha(int index, double alpha);
    bool GetTextureAlpha(int index, double& alpha) const;
    int GetLayerCount() const;

protected:
    FbxLayeredTexture(FbxManager& manager, const char* name) : FbxTexture(manager, name) {}

private:
    struct Layer {
        EBlendMode mode = eNormal;
        double alpha = 1.0;
    };
    std::vector<Layer> mLayers;
    Layer* LayerAt(int index);
};

} // namespace fbxsdk
