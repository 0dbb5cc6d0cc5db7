#pragma once

#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// The attribute of a plain transform node (an "Empty").
class FbxNull : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxNull, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return eNull; }
    const char* GetTypeName() const override { return "Null"; }

protected:
    FbxNull(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
};

} // namespace fbxsdk
