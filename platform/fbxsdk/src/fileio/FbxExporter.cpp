/*
 * Writes a scene to a stream as an FBX file in two steps. Initialize checks the writer id, opens
 * the stream and remembers it with the settings; Export turns the settings into writer options,
 * runs the writer and closes the stream. mStream links the two: it is set only when Initialize
 * succeeds. Both leave their outcome in mStatus.
 */
#include "writer/FbxFileWriter.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxStream.h>
#include <fbxsdk/fileio/FbxExporter.h>
#include <fbxsdk/fileio/FbxIOPluginRegistry.h>
#include <fbxsdk/fileio/FbxIOSettings.h>
#include <fbxsdk/scene/FbxScene.h>

#include <string>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxExporter)

bool FbxExporter::Initialize(FbxStream* stream, void* streamData, int fileFormat, FbxIOSettings* settings) {
    mStatus.Clear();
    // Dropped before the checks, so that a failed Initialize cannot leave an earlier stream for
    // Export to use.
    mStream = nullptr;
    if (!stream) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, "No stream was given");
        return false;
    }
    // Any negative format selects the binary writer.
    const int writerId = fileFormat < 0 ? FBXSDK_WRITER_FBX_BINARY : fileFormat;
    if (!GetFbxManager()->GetIOPluginRegistry()->WriterIsFBX(writerId)) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, ("Unknown writer id " + std::to_string(fileFormat)).c_str());
        return false;
    }
    // A stream that is already open is used as it stands, and streamData is then ignored.
    if (stream->GetState() != FbxStream::eOpen && !stream->Open(streamData)) {
        mStatus.SetCode(FbxStatus::eFailure, "The stream could not be opened");
        return false;
    }
    mStream = stream;
    mWriterId = writerId;
    mSettings = settings ? settings : GetFbxManager()->GetIOSettings();
    return true;
}

bool FbxExporter::Export(FbxDocument* document, bool) {
    mStatus.Clear();
    FbxStream* stream = mStream;
    // One export per Initialize: the stream is closed (or abandoned) at the end.
    mStream = nullptr;
    if (!stream) {
        mStatus.SetCode(FbxStatus::eFailure, "The exporter has not been initialized");
        return false;
    }
    const FbxScene* scene = FbxCast<FbxScene>(document);
    // The stream has been given up by now, so a document of the wrong type also uses up the
    // Initialize, and the stream is not closed here.
    if (!scene) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, "Only scenes can be exported");
        return false;
    }
    writer::DocumentOptions options;
    options.binary = mWriterId == FBXSDK_WRITER_FBX_BINARY;
    // Without settings the defaults of DocumentOptions apply. The second arguments count only when
    // the settings lack the property.
    if (mSettings) {
        options.materials = mSettings->GetBoolProp(EXP_FBX_MATERIAL, true);
        options.textures = mSettings->GetBoolProp(EXP_FBX_TEXTURE, true);
        options.embedMedia = mSettings->GetBoolProp(EXP_FBX_EMBEDDED, false);
        options.animation = mSettings->GetBoolProp(EXP_FBX_ANIMATION, true);
    }
    const writer::FileWriteResult result = writer::WriteFbxFile(*stream, *scene, options);
    if (!result.ok) {
        // A failed file is not closed, so that its consumer can tell it from a finished one.
        mStatus.SetCode(FbxStatus::eFailure, result.error.c_str());
        return false;
    }
    if (!stream->Close()) {
        mStatus.SetCode(FbxStatus::eFailure, "Closing the stream failed");
        return false;
    }
    // Media that could not be read do not fail the export: it still returns true, and the status
    // message names the files.
    if (!result.notEmbedded.empty()) {
        std::string message = "Files not embedded (they could not be read) and referenced instead:";
        for (const std::string& f : result.notEmbedded)
            message += " '" + f + "'";
        mStatus.SetMessage(message.c_str());
    }
    return true;
}

} // namespace fbxsdk
