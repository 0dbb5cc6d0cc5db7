/*
 * Declares a video's properties with their defaults and stores its file names. The constructor
 * binds the static table's rows to the members by position, and SetFileName keeps the Path
 * property in step with the plain member.
 */
#include "../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxVideo.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxVideo)

namespace {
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
    // One cache serves all videos and is built by the first construction. The table and the member
    // list must change together, because a row is matched by its position and not by its name.
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    BindProperties(DeclareProperties(declarations),
                   {&ImageSequence, &ImageSequenceOffset, &FrameRate, &LastFrame, &Width, &Height, &Path, &StartFrame,
                    &StopFrame, &PlaySpeed, &Offset, &InterlaceMode, &FreeRunning, &Loop, &AccessMode});
}

// Null is refused and leaves both the member and Path as they were; an empty string is accepted.
bool FbxVideo::SetFileName(const char* name) {
    if (!name)
        return false;
    mFileName = name;
    Path.Set(FbxString(name));
    return true;
}

// Unlike SetFileName this touches no property, so the relative name lives in the member alone.
bool FbxVideo::SetRelativeFileName(const char* name) {
    if (!name)
        return false;
    mRelativeFileName = name;
    return true;
}

} // namespace fbxsdk
