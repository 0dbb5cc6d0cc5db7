/*
 * Expands the object implementation macro for FbxCollection and defines nothing else.
 */
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxCollection.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxCollection)

} // namespace fbxsdk
