#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxDocument.h>
#include <fbxsdk/scene/FbxDocumentInfo.h>

#include <vector>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxDocument)

void FbxDocument::ConstructObject(FbxObject* container) {
    FbxCollection::ConstructObject(container);
    mDocumentInfo = FbxDocumentInfo::Create(this, "");
}

void FbxDocument::SetDocumentInfo(FbxDocumentInfo* info) {
    if (!info || info == mDocumentInfo)
        return;
    ConnectSrcObject(info);
    mDocumentInfo = info;
}

void FbxDocument::DestructObject() {
    // The document's members go with it.
    std::vector<FbxObject*> members;
    for (int i = 0; i < GetSrcObjectCount(); ++i)
        if (GetSrcObject(i)->GetDocument() == this)
            members.push_back(GetSrcObject(i));
    // The latest first: each is then cut from the end of the document's connection list.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        (*it)->Destroy();
    mDocumentInfo = nullptr;
}

} // namespace fbxsdk
