#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/fileio/FbxIOSettings.h>

#include <string>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxIOSettings)

FbxIOSettings::FbxIOSettings(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    // What the writers do when nothing is set: materials, textures, animation and global
    // settings are written, media are referenced and not embedded, the file is binary.
    SetBoolProp(EXP_FBX_MATERIAL, true);
    SetBoolProp(EXP_FBX_TEXTURE, true);
    SetBoolProp(EXP_FBX_EMBEDDED, false);
    SetBoolProp(EXP_FBX_SHAPE, true);
    SetBoolProp(EXP_FBX_GOBO, true);
    SetBoolProp(EXP_FBX_ANIMATION, true);
    SetBoolProp(EXP_FBX_GLOBAL_SETTINGS, true);
    SetBoolProp(EXP_ASCIIFBX, false);
}

void FbxIOSettings::SetBoolProp(const char* path, bool value) {
    if (!path || !*path)
        return;
    FbxProperty p = FindProperty(path);
    if (!p.IsValid()) {
        // Create the missing levels: compounds for the groups, a bool for the last name.
        FbxProperty parent = RootProperty;
        std::string rest(path);
        size_t start = 0;
        while (true) {
            const size_t bar = rest.find('|', start);
            const std::string part = rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (part.empty())
                return;
            const bool last = bar == std::string::npos;
            FbxProperty child = parent.Find(part.c_str());
            if (!child.IsValid())
                child = FbxProperty::Create(parent, last ? FbxBoolDT : FbxCompoundDT, part.c_str());
            if (last) {
                p = child;
                break;
            }
            parent = child;
            start = bar + 1;
        }
    }
    p.Set(value);
}

bool FbxIOSettings::GetBoolProp(const char* path, bool defaultValue) const {
    if (!path)
        return defaultValue;
    FbxProperty p = FindProperty(path);
    bool value = defaultValue;
    if (!p.IsValid() || !p.Get(&value, eFbxBool))
        return defaultValue;
    return value;
}

} // namespace fbxsdk
