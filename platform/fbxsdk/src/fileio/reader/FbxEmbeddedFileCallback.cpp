/*
 * Expands the SDK's object implementation macro for the two callback classes.
 */
#include <fbxsdk/core/FbxCallback.h>
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/fileio/FbxEmbeddedFileCallback.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxCallback)
FBXSDK_OBJECT_IMPLEMENT(FbxEmbeddedFileCallback)

} // namespace fbxsdk
