#pragma once

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxStatus.h>
#include <fbxsdk/core/FbxString.h>

#include <memory>

namespace fbxsdk {

class FbxStream;
class FbxIOSettings;
class FbxDocument;
class FbxEmbeddedFileCallback;

namespace reader {
class ElementTree;
}

// Reads an FBX file (binary 7100 to 7700, or text 7.x) from an application's stream into a scene.
class FbxImporter : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxImporter, FbxObject)
public:
    ~FbxImporter() override;

    // Opens the stream with `streamData` (unless it is open already), reads the file and checks
    // it: format, version and record structure. The stored data of large arrays (a megabyte or
    // more) of a binary file in a stream that tells its size stays in the stream until Import
    // decodes it: the stream must then stay valid, and is kept open, until Import returns or the
    // importer is destroyed or initialized again. fileFormat -1 (or the id of the reader "FBX
    // (*.fbx)") detects binary or text from the first bytes. Settings null: the manager's IO
    // settings. False, with the reason in GetStatus(), when the file cannot be read. A stream that
    // this opened is closed again once nothing is left to read from it.
    bool Initialize(FbxStream* stream, void* streamData = nullptr, int fileFormat = -1,
                    FbxIOSettings* settings = nullptr);
    // Builds the file's content into the document (a scene): nodes, attributes, meshes,
    // materials, textures, videos and the global settings. Embedded files go to the read
    // callback, or, when it leaves them (or there is none), into the extraction folder. False,
    // with the reason in GetStatus(), when the file's content is malformed; what was read up to
    // then stays in the scene. Recoverable problems leave the status successful with their
    // description as its message. Only blocking import is done; the flag is accepted.
    bool Import(FbxDocument* document, bool nonBlocking = false);

    // Folder for embedded files that no callback takes; created when a file goes there.
    void SetEmbeddingExtractionFolder(const char* folder) { mExtractionFolder = folder ? folder : ""; }
    const char* GetEmbeddingExtractionFolder() const { return mExtractionFolder.Buffer(); }
    void SetEmbeddedFileReadCallback(FbxEmbeddedFileCallback* callback) { mEmbeddedFileCallback = callback; }
    FbxEmbeddedFileCallback* GetEmbeddedFileReadCallback() const { return mEmbeddedFileCallback; }

    FbxStatus& GetStatus() { return mStatus; }
    const FbxStatus& GetStatus() const { return mStatus; }
    // The file's version (7400, 7500, ...) and encoding once initialized; 0 before.
    int GetFileVersion() const { return mFileVersion; }
    bool IsBinary() const { return mBinary; }

protected:
    FbxImporter(FbxManager& manager, const char* name);

private:
    std::unique_ptr<reader::ElementTree> mTree;
    FbxIOSettings* mSettings = nullptr;
    FbxString mExtractionFolder;
    FbxEmbeddedFileCallback* mEmbeddedFileCallback = nullptr;
    FbxStatus mStatus;
    int mFileVersion = 0;
    bool mBinary = false;
};

} // namespace fbxsdk
