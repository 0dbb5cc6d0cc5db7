#pragma once

#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// A light. It points along its node's local -Y axis. Its other settings (type, colour,
// intensity, angles) are kept as the properties the file gives.
class FbxLight : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxLight, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return eLight; }
    const char* GetTypeName() const override { return "Light"; }

    // Distance at which the decay starts, in the scene's unit.
    FbxPropertyT<FbxDouble> DecayStart;

protected:
    FbxLight(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
