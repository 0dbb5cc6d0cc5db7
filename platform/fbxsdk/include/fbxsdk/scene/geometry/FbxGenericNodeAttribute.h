#pragma once

#include <fbxsdk/core/FbxString.h>
#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// An attribute of a kind the scene model has no class for (a camera switcher, a NURBS curve,
// a line, ...): its type and its type name as the file gives them, and its properties.
class FbxGenericNodeAttribute : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxGenericNodeAttribute, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return mType; }
    const char* GetTypeName() const override { return mTypeName.Buffer(); }
    void SetAttributeType(EType type, const char* typeName) {
        mType = type;
        mTypeName = typeName;
    }

protected:
    FbxGenericNodeAttribute(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}

private:
    EType mType = eUnknown;
    FbxString mTypeName = "Unknown";
};

} // namespace fbxsdk
