/*
 * Imports a scene in two steps that share the parsed tree. Initialize opens the stream if needed,
 * parses binary or text records into mTree and notes version and settings; Import hands that tree
 * to a SceneReader that fills the scene. Import uses the tree up, so each import needs its own
 * Initialize. When large arrays stay in the stream, it must remain usable until Import returns.
 * Both methods turn std::bad_alloc into a status code.
 */
#include "BinaryParser.h"
#include "DocumentParser.h"
#include "ElementTree.h"
#include "InputSource.h"
#include "SceneReader.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/core/FbxStream.h>
#include <fbxsdk/fileio/FbxIOPluginRegistry.h>
#include <fbxsdk/fileio/FbxIOSettings.h>
#include <fbxsdk/fileio/FbxImporter.h>
#include <fbxsdk/scene/FbxScene.h>

#include <new>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxImporter)

FbxImporter::FbxImporter(FbxManager& manager, const char* name) : FbxObject(manager, name) {}

FbxImporter::~FbxImporter() = default;

bool FbxImporter::Initialize(FbxStream* stream, void* streamData, int fileFormat, FbxIOSettings* settings) {
    try {
        mStatus.Clear();
        // Earlier results go first, so that after any failure below Import finds no tree and
        // refuses to run.
        mTree.reset();
        mFileVersion = 0;
        mBinary = false;
        if (!stream) {
            mStatus.SetCode(FbxStatus::eInvalidParameter, "No stream was given");
            return false;
        }
        const FbxIOPluginRegistry* registry = GetFbxManager()->GetIOPluginRegistry();
        // A negative id accepts the default; any other must be the id registered for the FBX
        // reader.
        if (fileFormat >= 0 && fileFormat != registry->FindReaderIDByDescription(FBXSDK_READER_FBX_DESCRIPTION)) {
            mStatus.SetCode(FbxStatus::eInvalidParameter, ("Unknown reader id " + std::to_string(fileFormat)).c_str());
            return false;
        }
        bool opened = false;
        if (stream->GetState() != FbxStream::eOpen) {
            if (!stream->Open(streamData)) {
                mStatus.SetCode(FbxStatus::eFailure, "The stream could not be opened");
                return false;
            }
            opened = true;
        }
        auto source = std::make_unique<reader::InputSource>();
        source->OpenStream(*stream);
        // From here the source owns the closing, so the early returns below need no Close of their
        // own. A stream that arrived open is left to its owner.
        if (opened)
            source->CloseStreamWhenDone();
        reader::FileBytes bytes;
        std::string error;
        auto tree = std::make_unique<reader::ElementTree>();
        bool parsed = false;
        reader::ReadError parseError;
        if (!source->Read(bytes, reader::BinaryHeader::kSize, error)) {
            mStatus.SetCode(FbxStatus::eFailure, error.c_str());
            return false;
        }
        // Leaving arrays behind needs both a known size and the binary signature. Text files, and
        // streams that cannot tell their size, are read to the end first, and the format is then
        // detected from the bytes.
        if (source->Size() >= 0 && reader::HasBinarySignature(bytes.data(), bytes.size())) {
            // Large arrays of a binary file stay in the stream until Import decodes them.
            parsed = reader::ParseBinaryFrom(std::move(source), std::move(bytes), *tree, parseError);
        } else {
            const bool read = source->ReadToEnd(bytes, error);
            source.reset(); // closes the stream when it was opened here
            if (!read) {
                mStatus.SetCode(FbxStatus::eFailure, error.c_str());
                return false;
            }
            parsed = reader::ParseDocument(std::move(bytes), reader::DocumentFormat::Detect, *tree, parseError);
        }
        if (!parsed) {
            tree.reset();
            // The parser's own code is passed on, so different causes of failure stay
            // distinguishable to the caller.
            mStatus.SetCode(parseError.code, parseError.message.c_str());
            return false;
        }
        // Both are read while the local pointer still holds the tree; the move below empties it.
        mFileVersion = static_cast<int>(tree->GetVersion());
        mBinary = tree->IsBinary();
        mTree = std::move(tree);
        mSettings = settings ? settings : GetFbxManager()->GetIOSettings();
        return true;
    } catch (std::bad_alloc const&) {
        // Memory the file's records could not have: the importer is left uninitialised.
        mTree.reset();
        mStatus.SetCode(FbxStatus::eInsufficientMemory, "out of memory reading the records of the file");
        return false;
    }
}

bool FbxImporter::Import(FbxDocument* document, bool) {
    try {
        mStatus.Clear();
        if (!mTree) {
            mStatus.SetCode(FbxStatus::eFailure, "The importer has not been initialized");
            return false;
        }
        // Checked before the tree is taken: a call with the wrong kind of document fails but
        // leaves the importer ready for another try. Failures after the move do not.
        FbxScene* scene = FbxCast<FbxScene>(document);
        if (!scene) {
            mStatus.SetCode(FbxStatus::eInvalidParameter, "Only scenes can be imported");
            return false;
        }
        // One import per Initialize: the file's bytes are released afterwards.
        const std::unique_ptr<reader::ElementTree> tree = std::move(mTree);
        reader::SceneReadOptions options;
        options.embeddedFileCallback = mEmbeddedFileCallback;
        options.extractionFolder = mExtractionFolder.Buffer();
        // Animation is read unless the settings switch it off; without settings it is read.
        options.animation = !mSettings || mSettings->GetBoolProp(IMP_FBX_ANIMATION, true);
        std::string error;
        std::vector<std::string> warnings;
        reader::SceneReader sceneReader(*tree, *scene, options);
        const bool ok = sceneReader.Read(error, warnings);
        if (!ok) {
            // The reader reports running out of memory through its result as well as by exception,
            // and both end in the same status code.
            mStatus.SetCode(sceneReader.OutOfMemory() ? FbxStatus::eInsufficientMemory : FbxStatus::eInvalidFile,
                            error.c_str());
            return false;
        }
        // Warnings do not fail the import: the result stays true and they are joined into the
        // status message, two of them as "first; second".
        if (!warnings.empty()) {
            std::string message;
            for (const std::string& w : warnings)
                message += (message.empty() ? "" : "; ") + w;
            mStatus.SetMessage(message.c_str());
        }
        return true;
    } catch (std::bad_alloc const&) {
        mStatus.SetCode(FbxStatus::eInsufficientMemory, "out of memory importing the scene");
        return false;
    }
}

} // namespace fbxsdk
