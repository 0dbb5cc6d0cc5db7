/*
 * Declares the properties of a document info object and ties them to the class's members. A static
 * table holds name, type and default, and the constructor declares its rows on the new object and
 * binds them by position.
 */
#include "../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxDocumentInfo.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxDocumentInfo)

namespace {
using detail::FbxPropertyDecl;
// A row's position picks its member in the constructor's list, so adding, removing or moving a row
// needs the same change there. Row 2, counting from 0, is Original and binds to &Original.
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
    // Built from the table by the first construction and reused by later ones.
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    BindProperties(DeclareProperties(declarations),
                   {&Url, &SrcUrl, &Original, &Original_ApplicationVendor, &Original_ApplicationName,
                    &Original_ApplicationVersion, &Original_DateTime_GMT, &Original_FileName, &LastSaved,
                    &LastSaved_ApplicationVendor, &LastSaved_ApplicationName, &LastSaved_ApplicationVersion,
                    &LastSaved_DateTime_GMT});
}

} // namespace fbxsdk
