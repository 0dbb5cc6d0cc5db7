#pragma once

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxStatus.h>

namespace fbxsdk {

class FbxStream;
class FbxIOSettings;
class FbxDocument;

// Writes a document as an FBX file through an application's stream.
class FbxExporter : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxExporter, FbxObject)
public:
    // Opens the stream with `streamData` (unless it is open already) and chooses the writer:
    // a writer id of the manager's IO plug-in registry, or -1 for FBX binary. Settings null: the
    // manager's IO settings, or defaults. False, with the reason in GetStatus(), on failure.
    bool Initialize(FbxStream* stream, void* streamData = nullptr, int fileFormat = -1,
                    FbxIOSettings* settings = nullptr);
    // Writes the document and closes the stream. Only blocking export is done; the flag is accepted.
    bool Export(FbxDocument* document, bool nonBlocking = false);
    FbxStatus& GetStatus() { return mStatus; }
    const FbxStatus& GetStatus() const { return mStatus; }
    int GetFileFormat() const { return mWriterId; }
    // The file version written (7700).
    int GetFileVersion() const { return 7700; }

protected:
    FbxExporter(FbxManager& manager, const char* name) : FbxObject(manager, name) {}

private:
    FbxStream* mStream = nullptr;
    FbxIOSettings* mSettings = nullptr;
    int mWriterId = -1;
    FbxStatus mStatus;
};

} // namespace fbxsdk
