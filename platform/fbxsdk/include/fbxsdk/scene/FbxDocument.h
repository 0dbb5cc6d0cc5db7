#pragma once

#include <fbxsdk/scene/FbxCollection.h>

namespace fbxsdk {

class FbxDocumentInfo;

// A collection that owns its members: every object created in it or connected into it belongs
// to it, and destroying the document destroys them.
class FbxDocument : public FbxCollection {
    FBXSDK_OBJECT_DECLARE(FbxDocument, FbxCollection)
public:
    FbxDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    void SetDocumentInfo(FbxDocumentInfo* info);

protected:
    FbxDocument(FbxManager& manager, const char* name) : FbxCollection(manager, name) {}
    void ConstructObject(FbxObject* container) override;
    void DestructObject() override;

private:
    FbxDocumentInfo* mDocumentInfo = nullptr;
};

} // namespace fbxsdk
