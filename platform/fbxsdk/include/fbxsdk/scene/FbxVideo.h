/*
 * Holds the description of one media file: two file names and a mipmap flag as plain members, and
 * the playback and image settings as typed properties. The two kinds of state are separate, so
 * code that walks the object's properties does not meet the file names or the flag.
 */
#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// A media file (an image) that textures show; writers may embed its bytes.
class FbxVideo : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxVideo, FbxObject)
public:
    bool SetFileName(const char* name);
    // The pointer leads into this object's own string, so it must not be used after the object is
    // gone.
    const char* GetFileName() const { return mFileName.Buffer(); }
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    void ImageTextureSetMipMap(bool mipMap) { mMipMap = mipMap; }
    bool ImageTextureGetMipMap() const { return mMipMap; }

    FbxPropertyT<FbxBool> ImageSequence;
    FbxPropertyT<FbxInt> ImageSequenceOffset;
    FbxPropertyT<FbxDouble> FrameRate;
    FbxPropertyT<FbxInt> LastFrame;
    FbxPropertyT<FbxInt> Width;
    FbxPropertyT<FbxInt> Height;
    FbxPropertyT<FbxString> Path;
    FbxPropertyT<FbxInt> StartFrame;
    FbxPropertyT<FbxInt> StopFrame;
    FbxPropertyT<FbxDouble> PlaySpeed;
    FbxPropertyT<FbxTime> Offset;
    FbxPropertyT<FbxEnum> InterlaceMode;
    FbxPropertyT<FbxBool> FreeRunning;
    FbxPropertyT<FbxBool> Loop;
    FbxPropertyT<FbxEnum> AccessMode;

protected:
    FbxVideo(FbxManager& manager, const char* name);

private:
    FbxString mFileName;
    FbxString mRelativeFileName;
    bool mMipMap = false;
};

} // namespace fbxsdk
