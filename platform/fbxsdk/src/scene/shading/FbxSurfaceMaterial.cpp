#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/shading/FbxSurfaceLambert.h>
#include <fbxsdk/scene/shading/FbxSurfacePhong.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxSurfaceMaterial)
FBXSDK_OBJECT_IMPLEMENT(FbxSurfaceLambert)
FBXSDK_OBJECT_IMPLEMENT(FbxSurfacePhong)

const char* FbxSurfaceMaterial::sShadingModel = "ShadingModel";
const char* FbxSurfaceMaterial::sMultiLayer = "MultiLayer";
const char* FbxSurfaceMaterial::sEmissive = "EmissiveColor";
const char* FbxSurfaceMaterial::sEmissiveFactor = "EmissiveFactor";
const char* FbxSurfaceMaterial::sAmbient = "AmbientColor";
const char* FbxSurfaceMaterial::sAmbientFactor = "AmbientFactor";
const char* FbxSurfaceMaterial::sDiffuse = "DiffuseColor";
const char* FbxSurfaceMaterial::sDiffuseFactor = "DiffuseFactor";
const char* FbxSurfaceMaterial::sSpecular = "SpecularColor";
const char* FbxSurfaceMaterial::sSpecularFactor = "SpecularFactor";
const char* FbxSurfaceMaterial::sShininess = "ShininessExponent";
const char* FbxSurfaceMaterial::sBump = "Bump";
const char* FbxSurfaceMaterial::sNormalMap = "NormalMap";
const char* FbxSurfaceMaterial::sBumpFactor = "BumpFactor";
const char* FbxSurfaceMaterial::sTransparentColor = "TransparentColor";
const char* FbxSurfaceMaterial::sTransparencyFactor = "TransparencyFactor";
const char* FbxSurfaceMaterial::sReflection = "ReflectionColor";
const char* FbxSurfaceMaterial::sReflectionFactor = "ReflectionFactor";
const char* FbxSurfaceMaterial::sDisplacementColor = "DisplacementColor";
const char* FbxSurfaceMaterial::sDisplacementFactor = "DisplacementFactor";
const char* FbxSurfaceMaterial::sVectorDisplacementColor = "VectorDisplacementColor";
const char* FbxSurfaceMaterial::sVectorDisplacementFactor = "VectorDisplacementFactor";

namespace {
using detail::Bound;
using detail::FbxPropertyDecl;
using detail::kAnim;
// Defaults as files' "FbxSurfaceLambert" and "FbxSurfacePhong" templates give them. The shading
// model's default is filled in by each class.
const FbxPropertyDecl kMaterialDecls[] = {
    {"ShadingModel", &FbxStringDT, 0, {}, "Lambert"},
    {"MultiLayer", &FbxBoolDT, 0, {0}, nullptr},
};
const FbxPropertyDecl kPhongShading[] = {
    {"ShadingModel", &FbxStringDT, 0, {}, "Phong"},
    {"MultiLayer", &FbxBoolDT, 0, {0}, nullptr},
};
const FbxPropertyDecl kLambertDecls[] = {
    {"EmissiveColor", &FbxColorDT, kAnim, {0, 0, 0}, nullptr},
    {"EmissiveFactor", &FbxNumberDT, kAnim, {1}, nullptr},
    {"AmbientColor", &FbxColorDT, kAnim, {0.2, 0.2, 0.2}, nullptr},
    {"AmbientFactor", &FbxNumberDT, kAnim, {1}, nullptr},
    {"DiffuseColor", &FbxColorDT, kAnim, {0.8, 0.8, 0.8}, nullptr},
    {"DiffuseFactor", &FbxNumberDT, kAnim, {1}, nullptr},
    {"Bump", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"NormalMap", &FbxDouble3DT, 0, {0, 0, 0}, nullptr},
    {"BumpFactor", &FbxDoubleDT, 0, {1}, nullptr},
    {"TransparentColor", &FbxColorDT, kAnim, {0, 0, 0}, nullptr},
    {"TransparencyFactor", &FbxNumberDT, kAnim, {0}, nullptr},
    {"DisplacementColor", &FbxColor3DT, 0, {0, 0, 0}, nullptr},
    {"DisplacementFactor", &FbxDoubleDT, 0, {1}, nullptr},
    {"VectorDisplacementColor", &FbxColor3DT, 0, {0, 0, 0}, nullptr},
    {"VectorDisplacementFactor", &FbxDoubleDT, 0, {1}, nullptr},
};
const FbxPropertyDecl kPhongDecls[] = {
    {"SpecularColor", &FbxColorDT, kAnim, {0.2, 0.2, 0.2}, nullptr},
    {"SpecularFactor", &FbxNumberDT, kAnim, {1}, nullptr},
    {"ShininessExponent", &FbxNumberDT, kAnim, {20}, nullptr},
    {"ReflectionColor", &FbxColorDT, kAnim, {0, 0, 0}, nullptr},
    {"ReflectionFactor", &FbxNumberDT, kAnim, {1}, nullptr},
};
} // namespace

FbxSurfaceMaterial::FbxSurfaceMaterial(FbxManager& manager, const char* name, const char* shadingModel)
    : FbxObject(manager, name) {
    const bool phong = shadingModel && std::string(shadingModel) == "Phong";
    DeclareProperties(phong ? kPhongShading : kMaterialDecls, 2);
    ShadingModel = Bound<FbxString>(*this, sShadingModel);
    MultiLayer = Bound<FbxBool>(*this, sMultiLayer);
}

FbxSurfaceLambert::FbxSurfaceLambert(FbxManager& manager, const char* name, const char* shadingModel)
    : FbxSurfaceMaterial(manager, name, shadingModel) {
    DeclareProperties(kLambertDecls, detail::CountOf(kLambertDecls));
    Emissive = Bound<FbxDouble3>(*this, sEmissive);
    EmissiveFactor = Bound<FbxDouble>(*this, sEmissiveFactor);
    Ambient = Bound<FbxDouble3>(*this, sAmbient);
    AmbientFactor = Bound<FbxDouble>(*this, sAmbientFactor);
    Diffuse = Bound<FbxDouble3>(*this, sDiffuse);
    DiffuseFactor = Bound<FbxDouble>(*this, sDiffuseFactor);
    NormalMap = Bound<FbxDouble3>(*this, sNormalMap);
    Bump = Bound<FbxDouble3>(*this, sBump);
    BumpFactor = Bound<FbxDouble>(*this, sBumpFactor);
    TransparentColor = Bound<FbxDouble3>(*this, sTransparentColor);
    TransparencyFactor = Bound<FbxDouble>(*this, sTransparencyFactor);
    DisplacementColor = Bound<FbxDouble3>(*this, sDisplacementColor);
    DisplacementFactor = Bound<FbxDouble>(*this, sDisplacementFactor);
    VectorDisplacementColor = Bound<FbxDouble3>(*this, sVectorDisplacementColor);
    VectorDisplacementFactor = Bound<FbxDouble>(*this, sVectorDisplacementFactor);
}

FbxSurfacePhong::FbxSurfacePhong(FbxManager& manager, const char* name) : FbxSurfaceLambert(manager, name, "Phong") {
    DeclareProperties(kPhongDecls, detail::CountOf(kPhongDecls));
    Specular = Bound<FbxDouble3>(*this, sSpecular);
    SpecularFactor = Bound<FbxDouble>(*this, sSpecularFactor);
    Shininess = Bound<FbxDouble>(*this, sShininess);
    Reflection = Bound<FbxDouble3>(*this, sReflection);
    ReflectionFactor = Bound<FbxDouble>(*this, sReflectionFactor);
}

} // namespace fbxsdk
