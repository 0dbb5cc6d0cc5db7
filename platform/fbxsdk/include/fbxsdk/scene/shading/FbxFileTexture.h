#pragma once

#include <fbxsdk/scene/shading/FbxTexture.h>

namespace fbxsdk {

class FbxVideo;

// A texture read from an image file, named by a full and a relative file name.
class FbxFileTexture : public FbxTexture {
    FBXSDK_OBJECT_DECLARE(FbxFileTexture, FbxTexture)
public:
    enum EMaterialUse { eModelMaterial, eDefaultMaterial };

    // Both answer false for a null name.
    bool SetFileName(const char* name);
    const char* GetFileName() const { return mFileName.Buffer(); }
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    void SetMaterialUse(EMaterialUse use) { UseMaterial.Set(use == eModelMaterial); }
    EMaterialUse GetMaterialUse() const { return UseMaterial.Get() ? eModelMaterial : eDefaultMaterial; }
    // The video (media) object connected to the texture, if any.
    FbxVideo* GetVideo() const;

    FbxPropertyT<FbxBool> UseMaterial;
    FbxPropertyT<FbxBool> UseMipMap;

protected:
    FbxFileTexture(FbxManager& manager, const char* name);

private:
    FbxString mFileName;
    FbxString mRelativeFileName;
};

} // namespace fbxsdk
