#include "../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxDocumentInfo.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxDocumentInfo)

namespace {
using detail::FbxPropertyDecl;
const FbxPropertyDecl kDecls[] = {
    {"DocumentUrl", &FbxUrlDT, 0, {}, ""},
    {"SrcDocumentUrl", &FbxUrlDT, 0, {}, ""},
    {"Original", &FbxCompoundDT, 0, {}, nullptr},
    {"Original|ApplicationVendor", &FbxStringDT, 0, {}, ""},
    {"Original|ApplicationName", &FbxStringDT, 0, {}, ""},
    {"Original|ApplicationVersion", &FbxStringDT, 0, {}, ""},
    {"Original|DateTime_GMT", &FbxDateTimeDT, 0, {}, ""},
    {"Original|FileName", &FbxStringDT, 0, {}, ""},
    {"LastSaved", &FbxCompoundDT, 0, {}, nullptr},
    {"LastSaved|ApplicationVendor", &FbxStringDT, 0, {}, ""},
    {"LastSaved|ApplicationName", &FbxStringDT, 0, {}, ""},
    {"LastSaved|ApplicationVersion", &FbxStringDT, 0, {}, ""},
    {"LastSaved|DateTime_GMT", &FbxDateTimeDT, 0, {}, ""},
};
} // namespace

FbxDocumentInfo::FbxDocumentInfo(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    DeclareProperties(kDecls, detail::CountOf(kDecls));
    Url = FbxPropertyT<FbxString>(FindProperty("DocumentUrl"));
    SrcUrl = FbxPropertyT<FbxString>(FindProperty("SrcDocumentUrl"));
    Original = FindProperty("Original");
    Original_ApplicationVendor = FbxPropertyT<FbxString>(FindProperty("Original|ApplicationVendor"));
    Original_ApplicationName = FbxPropertyT<FbxString>(FindProperty("Original|ApplicationName"));
    Original_ApplicationVersion = FbxPropertyT<FbxString>(FindProperty("Original|ApplicationVersion"));
    Original_FileName = FbxPropertyT<FbxString>(FindProperty("Original|FileName"));
    Original_DateTime_GMT = FbxPropertyT<FbxString>(FindProperty("Original|DateTime_GMT"));
    LastSaved = FindProperty("LastSaved");
    LastSaved_ApplicationVendor = FbxPropertyT<FbxString>(FindProperty("LastSaved|ApplicationVendor"));
    LastSaved_ApplicationName = FbxPropertyT<FbxString>(FindProperty("LastSaved|ApplicationName"));
    LastSaved_ApplicationVersion = FbxPropertyT<FbxString>(FindProperty("LastSaved|ApplicationVersion"));
    LastSaved_DateTime_GMT = FbxPropertyT<FbxString>(FindProperty("LastSaved|DateTime_GMT"));
}

} // namespace fbxsdk
