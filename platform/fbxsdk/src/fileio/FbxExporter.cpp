#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/fileio/FbxExporter.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxExporter)

bool FbxExporter::Initialize(FbxStream*, void*, int, FbxIOSettings*) { return false; }
bool FbxExporter::Export(FbxDocument*, bool) { return false; }

} // namespace fbxsdk
