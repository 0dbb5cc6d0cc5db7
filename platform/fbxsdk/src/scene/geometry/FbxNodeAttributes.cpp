// The attribute classes other than meshes.
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxCamera.h>
#include <fbxsdk/scene/geometry/FbxGenericNodeAttribute.h>
#include <fbxsdk/scene/geometry/FbxLODGroup.h>
#include <fbxsdk/scene/geometry/FbxLight.h>
#include <fbxsdk/scene/geometry/FbxNull.h>
#include <fbxsdk/scene/geometry/FbxSkeleton.h>

#include <string>
#include <unordered_set>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxNull)
FBXSDK_OBJECT_IMPLEMENT(FbxSkeleton)
FBXSDK_OBJECT_IMPLEMENT(FbxCamera)
FBXSDK_OBJECT_IMPLEMENT(FbxLight)
FBXSDK_OBJECT_IMPLEMENT(FbxLODGroup)
FBXSDK_OBJECT_IMPLEMENT(FbxGenericNodeAttribute)

namespace {
using detail::FbxPropertyDecl;
// Defaults as files' "FbxCamera" and "FbxLight" templates give them.
const FbxPropertyDecl kCameraDecls[] = {
    {"NearPlane", &FbxDoubleDT, 0, {10}, nullptr},
    {"FarPlane", &FbxDoubleDT, 0, {4000}, nullptr},
};
// A light's list holds only what it adds; Color is already declared by the FbxNodeAttribute
// constructor, which runs first.
const FbxPropertyDecl kLightDecls[] = {
    {"DecayStart", &FbxDoubleDT, 0, {0}, nullptr},
};
} // namespace

const char* FbxSkeleton::GetTypeName() const {
    switch (mSkeletonType) {
    case eRoot:
        return "Root";
    case eLimb:
        return "Limb";
    case eEffector:
        return "Effector";
    default:
        // Serves as the fallback too: any type not listed above reads as "LimbNode".
        return "LimbNode";
    }
}

// The base constructor has already declared Color, so these properties come after it.
FbxCamera::FbxCamera(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {
    static detail::PropertyTemplateCache declarations(kCameraDecls);
    // In the order of kCameraDecls.
    BindProperties(DeclareProperties(declarations), {&NearPlane, &FarPlane});
}

FbxLight::FbxLight(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {
    static detail::PropertyTemplateCache declarations(kLightDecls);
    // In the order of kLightDecls.
    BindProperties(DeclareProperties(declarations), {&DecayStart});
}

int FbxLODGroup::GetNumDisplayLevels() const {
    // Levels 0, 1, 2, ... as long as they follow on; one pass over the compound's children.
    std::unordered_set<std::string> names;
    // Collecting the names first makes the count independent of the order in which the children
    // are stored.
    for (FbxProperty p = FindProperty("DisplayLevels").GetChild(); p.IsValid(); p = p.GetSibling())
        names.insert(p.GetName().Buffer());
    int n = 0;
    // Stops at the first gap: with Level0, Level1 and Level3 the result is 2.
    while (names.count("Level" + std::to_string(n)))
        ++n;
    return n;
}

// Writes level only on success; on false it keeps the caller's value. The lookup goes by name, so
// it can find a level beyond a gap that GetNumDisplayLevels does not count.
bool FbxLODGroup::GetDisplayLevel(int index, EDisplayLevel& level) const {
    if (index < 0)
        return false;
    // The bar separates the compound from its child, so index 2 looks up "DisplayLevels|Level2".
    const FbxProperty p = FindProperty(("DisplayLevels|Level" + std::to_string(index)).c_str());
    if (!p.IsValid())
        return false;
    const int v = p.Get<int>();
    // Only 1 and 2 have a meaning of their own; 0 and any other stored value fall back to eUseLOD.
    level = v == 1 ? eShow : (v == 2 ? eHide : eUseLOD);
    return true;
}

} // namespace fbxsdk
