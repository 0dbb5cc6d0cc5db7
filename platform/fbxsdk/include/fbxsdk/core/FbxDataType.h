#pragma once

#include <fbxsdk/core/FbxTypes.h>

namespace fbxsdk {

// The data type of a property: its value kind plus the type name and label that files carry
// ("ColorRGB"/"Color", "double"/"Number", "Lcl Translation"/"", ...).
class FbxDataType {
public:
    constexpr FbxDataType() = default;
    constexpr FbxDataType(EFbxType type, const char* name, const char* label)
        : mType(type), mName(name), mLabel(label) {}

    EFbxType GetType() const { return mType; }
    const char* GetName() const { return mName; }
    const char* GetLabel() const { return mLabel; }
    bool Valid() const { return mName[0] != 0; }
    bool operator==(const FbxDataType& o) const;
    bool operator!=(const FbxDataType& o) const { return !(*this == o); }

private:
    EFbxType mType = eFbxUndefined;
    const char* mName = "";
    const char* mLabel = "";
};

extern const FbxDataType FbxUndefinedDT;
extern const FbxDataType FbxBoolDT;
extern const FbxDataType FbxIntDT;
extern const FbxDataType FbxULongLongDT;
extern const FbxDataType FbxFloatDT;
extern const FbxDataType FbxDoubleDT;
extern const FbxDataType FbxNumberDT; // animatable double
extern const FbxDataType FbxDouble2DT;
extern const FbxDataType FbxDouble3DT; // "Vector3D"
extern const FbxDataType FbxVectorDT;  // animatable three doubles
extern const FbxDataType FbxDouble4DT;
extern const FbxDataType FbxColor3DT;      // "ColorRGB"
extern const FbxDataType FbxColorDT;       // animatable colour
extern const FbxDataType FbxColor4DT;      // "ColorAndAlpha"
extern const FbxDataType FbxStringDT;      // "KString"
extern const FbxDataType FbxUrlDT;         // "KString", label "Url"
extern const FbxDataType FbxXRefUrlDT;     // "KString", label "XRefUrl"
extern const FbxDataType FbxEnumDT;        // "enum"
extern const FbxDataType FbxTimeDT;        // "KTime"
extern const FbxDataType FbxDateTimeDT;    // "DateTime"
extern const FbxDataType FbxReferenceDT;   // "object"
extern const FbxDataType FbxCompoundDT;    // "Compound"
extern const FbxDataType FbxDistanceDT;    // "Distance"
extern const FbxDataType FbxTranslationDT; // "Lcl Translation"
extern const FbxDataType FbxRotationDT;    // "Lcl Rotation"
extern const FbxDataType FbxScalingDT;     // "Lcl Scaling"
extern const FbxDataType FbxVisibilityDT;
extern const FbxDataType FbxVisibilityInheritanceDT;

} // namespace fbxsdk
