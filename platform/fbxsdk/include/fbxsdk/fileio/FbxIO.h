#pragma once

#include <fbxsdk/core/FbxClassId.h>
#include <fbxsdk/core/FbxStatus.h>
#include <fbxsdk/core/FbxString.h>
#include <fbxsdk/core/FbxTypes.h>

#include <memory>
#include <string>

namespace fbxsdk {

class FbxStream;
class FbxReader;
class FbxEmbeddedFileCallback;

// What FbxIO::ProjectOpen found in a file's header.
struct FbxIOFileHeaderInfo {
    int mFileVersion = 0; // for example 7400
    bool mBinary = true;
};

// Low-level reader of the records ("fields") of a binary FBX file, for reading parts of a file
// without building a scene. A binary type reads one record layout: BinaryLarge the 64-bit record
// headers of version 7500 and newer, BinaryNormal the 32-bit ones of versions 7100 to 7499.
//
// After ProjectOpen and ProjectOpenMainSection the top-level records are the current scope.
// FieldReadBegin opens a record of the scope by name (and instance); FieldReadBlockBegin makes
// the open record's children the scope, FieldReadBlockEnd returns to the enclosing one, and
// FieldReadEnd closes the open record. Failures are reported in the status given at construction.
class FbxIO {
public:
    enum BinaryType { BinaryNormal = 0, BinaryLarge = 1 };

    FbxIO(BinaryType binaryType, FbxStatus& status);
    ~FbxIO();
    FbxIO(const FbxIO&) = delete;
    FbxIO& operator=(const FbxIO&) = delete;

    // Read cache size in kilobytes. Accepted and kept; records are read through a buffer of the
    // reader's own size.
    void CacheSize(FbxUInt kilobytes) { mCacheSize = kilobytes; }
    FbxUInt CacheSize() const { return mCacheSize; }
    // FBX 7 files are read only with this switched on (it is off at construction).
    void Fbx7Support(bool enable) { mFbx7Support = enable; }
    bool Fbx7Support() const { return mFbx7Support; }

    // Opens a file by path, or an application's stream (opened with streamData when it is not
    // open yet), and checks its header: a binary FBX file of a supported version whose record
    // layout is this reader's binary type. The reader is not used; checkCRC is not needed by
    // the format and is ignored; openMainSection also opens the main section; headerInfo, when
    // given, receives the file version.
    bool ProjectOpen(const char* name, FbxReader* reader = nullptr, bool checkCRC = false, bool openMainSection = false,
                     FbxIOFileHeaderInfo* headerInfo = nullptr);
    bool ProjectOpen(FbxStream* stream, void* streamData, FbxReader* reader = nullptr, bool checkCRC = false,
                     bool openMainSection = false, FbxIOFileHeaderInfo* headerInfo = nullptr);
    // Forgets the file; closes a stream that ProjectOpen opened.
    bool ProjectClose();

    // Embedded files read with FieldReadEmbeddedFile go to this callback.
    void SetEmbeddedFileCallback(FbxEmbeddedFileCallback* callback) { mEmbeddedFileCallback = callback; }
    FbxEmbeddedFileCallback* GetEmbeddedFileCallback() const { return mEmbeddedFileCallback; }

    // Reads all records of the file; false when the file is malformed.
    bool ProjectOpenMainSection();

    bool FieldReadBegin(const char* name);
    bool FieldReadBegin(const char* name, int instance);
    void FieldReadEnd();
    bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    // Number of records called `name` in the current scope.
    int FieldGetInstanceCount(const char* name);
    // The first value of the record `name` of the current scope as text, or defaultValue when
    // there is no such record or its first value is not a string.
    FbxString FieldReadS(const char* name, const char* defaultValue = "");
    // Reads the embedded file held by the open record (a "Content" record: its raw bytes) and
    // hands it, named fileName, with dataHint as its class, to the embedded-file callback. When
    // there is no callback, or it answers eNotHandled, the file is written into
    // embeddedMediaDirectory (when one is given) under the last component of its name, made
    // unique; fileName then names the file written and *isFileCreated is set. True when the
    // callback took the file (eHandled) or it was written; false otherwise (a write error is
    // also reported in the status).
    bool FieldReadEmbeddedFile(FbxString& fileName, FbxString& relativeFileName,
                               const char* embeddedMediaDirectory = "", bool* isFileCreated = nullptr,
                               FbxClassId dataHint = FbxClassId());

private:
    struct Impl;
    bool Open(FbxIOFileHeaderInfo* headerInfo, bool openMainSection);
    bool ParseWhenAsked(std::string& error);
    bool Fail(FbxStatus::EStatusCode code, const std::string& message);

    BinaryType mBinaryType;
    FbxStatus& mStatus;
    FbxUInt mCacheSize = 0;
    bool mFbx7Support = false;
    FbxEmbeddedFileCallback* mEmbeddedFileCallback = nullptr;
    std::unique_ptr<Impl> mImpl;
};

} // namespace fbxsdk
