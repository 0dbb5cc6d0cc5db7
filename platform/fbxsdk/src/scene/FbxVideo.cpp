#include "../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxVideo.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxVideo)

namespace {
using detail::Bound;
using detail::FbxPropertyDecl;
// Defaults as files' "FbxVideo" template gives them.
const FbxPropertyDecl kDecls[] = {
    {"ImageSequence", &FbxBoolDT, 0, {0}, nullptr},
    {"ImageSequenceOffset", &FbxIntDT, 0, {0}, nullptr},
    {"FrameRate", &FbxDoubleDT, 0, {0}, nullptr},
    {"LastFrame", &FbxIntDT, 0, {0}, nullptr},
    {"Width", &FbxIntDT, 0, {0}, nullptr},
    {"Height", &FbxIntDT, 0, {0}, nullptr},
    {"Path", &FbxXRefUrlDT, 0, {}, ""},
    {"StartFrame", &FbxIntDT, 0, {0}, nullptr},
    {"StopFrame", &FbxIntDT, 0, {0}, nullptr},
    {"PlaySpeed", &FbxDoubleDT, 0, {0}, nullptr},
    {"Offset", &FbxTimeDT, 0, {0}, nullptr},
    {"InterlaceMode", &FbxEnumDT, 0, {0}, nullptr},
    {"FreeRunning", &FbxBoolDT, 0, {0}, nullptr},
    {"Loop", &FbxBoolDT, 0, {0}, nullptr},
    {"AccessMode", &FbxEnumDT, 0, {0}, nullptr},
};
} // namespace

FbxVideo::FbxVideo(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    DeclareProperties(kDecls, detail::CountOf(kDecls));
    ImageSequence = Bound<FbxBool>(*this, "ImageSequence");
    ImageSequenceOffset = Bound<FbxInt>(*this, "ImageSequenceOffset");
    FrameRate = Bound<FbxDouble>(*this, "FrameRate");
    LastFrame = Bound<FbxInt>(*this, "LastFrame");
    Width = Bound<FbxInt>(*this, "Width");
    Height = Bound<FbxInt>(*this, "Height");
    Path = Bound<FbxString>(*this, "Path");
    StartFrame = Bound<FbxInt>(*this, "StartFrame");
    StopFrame = Bound<FbxInt>(*this, "StopFrame");
    PlaySpeed = Bound<FbxDouble>(*this, "PlaySpeed");
    Offset = Bound<FbxTime>(*this, "Offset");
    InterlaceMode = Bound<FbxEnum>(*this, "InterlaceMode");
    FreeRunning = Bound<FbxBool>(*this, "FreeRunning");
    Loop = Bound<FbxBool>(*this, "Loop");
    AccessMode = Bound<FbxEnum>(*this, "AccessMode");
}

bool FbxVideo::SetFileName(const char* name) {
    if (!name)
        return false;
    mFileName = name;
    Path.Set(FbxString(name));
    return true;
}

bool FbxVideo::SetRelativeFileName(const char* name) {
    if (!name)
        return false;
    mRelativeFileName = name;
    return true;
}

} // namespace fbxsdk
