#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// Import and export options, as a tree of properties addressed by '|'-separated paths such as
// "Export|AdvOptGrp|Fbx|EMBEDDED".
class FbxIOSettings : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxIOSettings, FbxObject)
public:
    // Sets a boolean option; a path not known yet is added.
    void SetBoolProp(const char* path, bool value);
    // The option's value, or `defaultValue` when the path is not known.
    bool GetBoolProp(const char* path, bool defaultValue) const;

protected:
    FbxIOSettings(FbxManager& manager, const char* name);
};

// The usual name of the settings object.
#define IOSROOT "IOSRoot"

// Paths of the export options the writers act on.
#define EXP_FBX_MATERIAL "Export|AdvOptGrp|Fbx|Material"
#define EXP_FBX_TEXTURE "Export|AdvOptGrp|Fbx|Texture"
#define EXP_FBX_EMBEDDED "Export|AdvOptGrp|Fbx|EMBEDDED"
#define EXP_FBX_SHAPE "Export|AdvOptGrp|Fbx|Shape"
#define EXP_FBX_GOBO "Export|AdvOptGrp|Fbx|Gobo"
#define EXP_FBX_ANIMATION "Export|AdvOptGrp|Fbx|Animation"
#define EXP_FBX_GLOBAL_SETTINGS "Export|AdvOptGrp|Fbx|Global_Settings"
#define EXP_ASCIIFBX "Export|AdvOptGrp|Fbx|AsciiFbx"

// Paths of the import options the reader acts on (Gobo has nothing to act on).
#define IMP_FBX_ANIMATION "Import|AdvOptGrp|FileFormat|Fbx|Animation"
#define IMP_FBX_GOBO "Import|AdvOptGrp|FileFormat|Fbx|Gobo"

} // namespace fbxsdk
