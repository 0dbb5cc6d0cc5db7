/*
 * Defines the property names, default values and constructors of the surface materials.
 * Construction runs from the base outwards: FbxSurfaceMaterial declares the shading model and
 * multi-layer flag, FbxSurfaceLambert adds the colours, bump and displacement, and FbxSurfacePhong
 * adds specular and reflection. Each constructor declares one table and binds its own members to
 * it by position, so a table and its member list have to change together.
 */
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
// These constants repeat the names in the declaration tables below, and the two have to stay equal
// for a lookup by constant to find the declared property. The constant's own name may be shorter,
// as here, where sEmissive stands for "EmissiveColor".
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
using detail::FbxPropertyDecl;
using detail::kAnim;
// Defaults as files' "FbxSurfaceLambert" and "FbxSurfacePhong" templates give them. The shading
// model's default is filled in by each class.
const FbxPropertyDecl kMaterialDecls[] = {
    {"ShadingModel", &FbxStringDT, 0, {}, "Lambert"},
    {"MultiLayer", &FbxBoolDT, 0, {0}, nullptr},
};
// Must keep the entries and order of kMaterialDecls, because the constructor binds either table
// with the same member list. Only the default shading model differs.
const FbxPropertyDecl kPhongShading[] = {
    {"ShadingModel", &FbxStringDT, 0, {}, "Phong"},
    {"MultiLayer", &FbxBoolDT, 0, {0}, nullptr},
};
// The factors start at 1 except TransparencyFactor, which starts at 0. The bump, normal map and
// displacement entries do not carry kAnim, unlike the colours and factors around them.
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
// Lists only what Phong adds to Lambert. Repeating a Lambert entry here would declare the same
// name a second time on one object.
const FbxPropertyDecl kPhongDecls[] = {
    {"SpecularColor", &FbxColorDT, kAnim, {0.2, 0.2, 0.2}, nullptr},
    {"SpecularFactor", &FbxNumberDT, kAnim, {1}, nullptr},
    {"ShininessExponent", &FbxNumberDT, kAnim, {20}, nullptr},
    {"ReflectionColor", &FbxColorDT, kAnim, {0, 0, 0}, nullptr},
    {"ReflectionFactor", &FbxNumberDT, kAnim, {1}, nullptr},
};
} // namespace

// shadingModel only chooses between two tables. Exactly "Phong" selects the Phong default; null,
// "phong" or any other text leaves the ShadingModel property at "Lambert", and the text passed in
// is not stored by this constructor.
FbxSurfaceMaterial::FbxSurfaceMaterial(FbxManager& manager, const char* name, const char* shadingModel)
    : FbxObject(manager, name) {
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined.
    const bool isPhong = shadingModel && std::string(shadingModel) == "Phong";
    // Both caches are set up by the first material of either kind, then shared, so the choice
    // below costs only a reference.
    static detail::PropertyTemplateCache lambert(kMaterialDecls), phong(kPhongShading);
    // In the order of kMaterialDecls.
    BindProperties(DeclareProperties(isPhong ? phong : lambert), {&ShadingModel, &MultiLayer});
}

// Passes shadingModel on unchanged, which lets FbxSurfacePhong reuse this constructor and still
// get its own shading default.
FbxSurfaceLambert::FbxSurfaceLambert(FbxManager& manager, const char* name, const char* shadingModel)
    : FbxSurfaceMaterial(manager, name, shadingModel) {
    static detail::PropertyTemplateCache declarations(kLambertDecls);
    // In the order of kLambertDecls.
    BindProperties(DeclareProperties(declarations),
                   {&Emissive, &EmissiveFactor, &Ambient, &AmbientFactor, &Diffuse, &DiffuseFactor, &Bump, &NormalMap,
                    &BumpFactor, &TransparentColor, &TransparencyFactor, &DisplacementColor, &DisplacementFactor,
                    &VectorDisplacementColor, &VectorDisplacementFactor});
}

// The literal has to match the text tested in the FbxSurfaceMaterial constructor, or a Phong
// material would report "Lambert". By the time the body runs, the base and Lambert properties are
// already declared and bound.
FbxSurfacePhong::FbxSurfacePhong(FbxManager& manager, const char* name) : FbxSurfaceLambert(manager, name, "Phong") {
    static detail::PropertyTemplateCache declarations(kPhongDecls);
    // In the order of kPhongDecls.
    BindProperties(DeclareProperties(declarations),
                   {&Specular, &SpecularFactor, &Shininess, &Reflection, &ReflectionFactor});
}

} // namespace fbxsdk
