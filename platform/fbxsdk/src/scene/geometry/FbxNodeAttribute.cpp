/*
 * Declares the Color property shared by the node attributes and finds the nodes that use an
 * attribute among its destination objects, so one attribute can serve several nodes.
 */
#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxNode.h>
#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxNodeAttribute)

namespace {
const detail::FbxPropertyDecl kDecls[] = {
    {"Color", &FbxColor3DT, 0, {0.8, 0.8, 0.8}, nullptr},
};
} // namespace

FbxNodeAttribute::FbxNodeAttribute(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    // Set up by the first attribute constructed and shared by later ones.
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    BindProperties(DeclareProperties(declarations), {&Color});
}

int FbxNodeAttribute::GetNodeCount() const {
    return GetDstObjectCount<FbxNode>();
}

FbxNode* FbxNodeAttribute::GetNode(int index) const {
    return GetDstObject<FbxNode>(index);
}

} // namespace fbxsdk
