/*
 * Defines the shared data type constants, each made of a storage kind, a type name and a label,
 * and the comparison between them. Several constants share a storage kind and differ just in name
 * or label, so the kind alone does not identify a type. Code that reads or writes values works
 * from the kind, while the name and label say what the value means.
 */
#include <fbxsdk/core/FbxDataType.h>

#include <cstring>

namespace fbxsdk {

// Compares the texts and not the pointers, so equal types built from separate strings match.
// FbxStringDT and FbxUrlDT have the same kind and name, and the label alone tells them apart.
bool FbxDataType::operator==(const FbxDataType& o) const {
    return mType == o.mType && std::strcmp(mName, o.mName) == 0 && std::strcmp(mLabel, o.mLabel) == 0;
}

const FbxDataType FbxUndefinedDT(eFbxUndefined, "", "");
const FbxDataType FbxBoolDT(eFbxBool, "bool", "");
const FbxDataType FbxIntDT(eFbxInt, "int", "Integer");
const FbxDataType FbxULongLongDT(eFbxULongLong, "ULongLong", "");
const FbxDataType FbxFloatDT(eFbxFloat, "float", "");
// FbxDoubleDT and FbxNumberDT both store a double but compare unequal, as their names differ.
const FbxDataType FbxDoubleDT(eFbxDouble, "double", "Number");
const FbxDataType FbxNumberDT(eFbxDouble, "Number", "");
const FbxDataType FbxDouble2DT(eFbxDouble2, "Vector2D", "Vector2");
const FbxDataType FbxDouble3DT(eFbxDouble3, "Vector3D", "Vector");
const FbxDataType FbxVectorDT(eFbxDouble3, "Vector", "");
const FbxDataType FbxDouble4DT(eFbxDouble4, "Vector4D", "Vector4");
const FbxDataType FbxColor3DT(eFbxDouble3, "ColorRGB", "Color");
const FbxDataType FbxColorDT(eFbxDouble3, "Color", "");
const FbxDataType FbxColor4DT(eFbxDouble4, "ColorAndAlpha", "");
const FbxDataType FbxStringDT(eFbxString, "KString", "");
const FbxDataType FbxUrlDT(eFbxString, "KString", "Url");
const FbxDataType FbxXRefUrlDT(eFbxString, "KString", "XRefUrl");
const FbxDataType FbxEnumDT(eFbxEnum, "enum", "");
const FbxDataType FbxTimeDT(eFbxTime, "KTime", "Time");
const FbxDataType FbxDateTimeDT(eFbxDateTime, "DateTime", "");
const FbxDataType FbxReferenceDT(eFbxReference, "object", "");
const FbxDataType FbxCompoundDT(eFbxUndefined, "Compound", "");
const FbxDataType FbxDistanceDT(eFbxDistance, "Distance", "");
const FbxDataType FbxTranslationDT(eFbxDouble3, "Lcl Translation", "");
const FbxDataType FbxRotationDT(eFbxDouble3, "Lcl Rotation", "");
const FbxDataType FbxScalingDT(eFbxDouble3, "Lcl Scaling", "");
const FbxDataType FbxVisibilityDT(eFbxDouble, "Visibility", "");
const FbxDataType FbxVisibilityInheritanceDT(eFbxBool, "Visibility Inheritance", "");

} // namespace fbxsdk
