#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// Descriptive information of a document: the application that made it ("Original") and the one
// that last saved it ("LastSaved"), as properties, plus title, subject, author and the like.
class FbxDocumentInfo : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxDocumentInfo, FbxObject)
public:
    FbxPropertyT<FbxString> Url;    // "DocumentUrl"
    FbxPropertyT<FbxString> SrcUrl; // "SrcDocumentUrl"
    FbxProperty Original;           // compound "Original"
    FbxPropertyT<FbxString> Original_ApplicationVendor;
    FbxPropertyT<FbxString> Original_ApplicationName;
    FbxPropertyT<FbxString> Original_ApplicationVersion;
    FbxPropertyT<FbxString> Original_FileName;
    FbxPropertyT<FbxString> Original_DateTime_GMT;
    FbxProperty LastSaved; // compound "LastSaved"
    FbxPropertyT<FbxString> LastSaved_ApplicationVendor;
    FbxPropertyT<FbxString> LastSaved_ApplicationName;
    FbxPropertyT<FbxString> LastSaved_ApplicationVersion;
    FbxPropertyT<FbxString> LastSaved_DateTime_GMT;

    void SetTitle(const char* text) { mTitle = text; }
    FbxString GetTitle() const { return mTitle; }
    void SetSubject(const char* text) { mSubject = text; }
    FbxString GetSubject() const { return mSubject; }
    void SetAuthor(const char* text) { mAuthor = text; }
    FbxString GetAuthor() const { return mAuthor; }
    void SetKeywords(const char* text) { mKeywords = text; }
    FbxString GetKeywords() const { return mKeywords; }
    void SetRevision(const char* text) { mRevision = text; }
    FbxString GetRevision() const { return mRevision; }
    void SetComment(const char* text) { mComment = text; }
    FbxString GetComment() const { return mComment; }

protected:
    FbxDocumentInfo(FbxManager& manager, const char* name);

private:
    FbxString mTitle, mSubject, mAuthor, mKeywords, mRevision, mComment;
};

} // namespace fbxsdk
