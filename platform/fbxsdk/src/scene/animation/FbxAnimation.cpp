/*
 * Declares the properties of animation stacks and layers. Each class has its own table of names,
 * types and defaults, and its constructor declares the rows on the new object and binds them to
 * the members by position.
 */
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/animation/FbxAnimLayer.h>
#include <fbxsdk/scene/animation/FbxAnimStack.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxAnimStack)
FBXSDK_OBJECT_IMPLEMENT(FbxAnimLayer)

namespace {
using detail::FbxPropertyDecl;
using detail::kAnim;
// Read row by row from left to right, two entries to a line, to match the order of the member list
// in the stack's constructor.
const FbxPropertyDecl kStackDecls[] = {
    {"Description", &FbxStringDT, 0, {}, ""},       {"LocalStart", &FbxTimeDT, 0, {0}, nullptr},
    {"LocalStop", &FbxTimeDT, 0, {0}, nullptr},     {"ReferenceStart", &FbxTimeDT, 0, {0}, nullptr},
    {"ReferenceStop", &FbxTimeDT, 0, {0}, nullptr},
};
// Weight alone carries the kAnim flag, and it starts at 100.
const FbxPropertyDecl kLayerDecls[] = {
    {"Weight", &FbxNumberDT, kAnim, {100}, nullptr},
    {"Mute", &FbxBoolDT, 0, {0}, nullptr},
    {"Solo", &FbxBoolDT, 0, {0}, nullptr},
    {"Lock", &FbxBoolDT, 0, {0}, nullptr},
    {"Color", &FbxColor3DT, 0, {0.8, 0.8, 0.8}, nullptr},
    {"BlendMode", &FbxEnumDT, 0, {0}, nullptr},
    {"RotationAccumulationMode", &FbxEnumDT, 0, {0}, nullptr},
    {"ScaleAccumulationMode", &FbxEnumDT, 0, {0}, nullptr},
};
} // namespace

FbxAnimStack::FbxAnimStack(FbxManager& manager, const char* name) : FbxCollection(manager, name) {
    // Static within the constructor, so the table is processed once and shared by later stacks.
    static detail::PropertyTemplateCache declarations(kStackDecls);
    // In the order of kStackDecls.
    BindProperties(DeclareProperties(declarations),
                   {&Description, &LocalStart, &LocalStop, &ReferenceStart, &ReferenceStop});
}

FbxAnimLayer::FbxAnimLayer(FbxManager& manager, const char* name) : FbxCollection(manager, name) {
    // A separate cache from the stack's, since it is tied to the layer table.
    static detail::PropertyTemplateCache declarations(kLayerDecls);
    // In the order of kLayerDecls.
    BindProperties(DeclareProperties(declarations), {&Weight, &Mute, &Solo, &Lock, &Color, &BlendMode,
                                                     &RotationAccumulationMode, &ScaleAccumulationMode});
}

} // namespace fbxsdk
