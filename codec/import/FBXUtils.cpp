#include "FBXUtils.h"

#include "FBXStreamReader.h"

#include "../common/LockedFbxManager.h"
#include "../common/StringUtils.h"

#include "mdrx/StatusException.h"

#include <fbxsdk.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace FBXUtils {

namespace {

// Owns the scan's low-level reader.
struct IODestroyer {
    // Runs for candidates that failed to open as well as for the one kept, so the project is
    // closed before the delete in either case.
    void operator()(fbxsdk::FbxIO* io) const {
        if (io == nullptr)
            return;
        io->ProjectClose();
        delete io;
    }
};
using IOPtr = std::unique_ptr<fbxsdk::FbxIO, IODestroyer>;

struct CallbackDestroyer {
    // SDK objects made with Create are released through Destroy rather than delete.
    void operator()(fbxsdk::FbxEmbeddedFileCallback* callback) const {
        if (callback != nullptr)
            callback->Destroy();
    }
};

[[noreturn]] void unreadable() {
    throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
}

void createIOSettings(fbxsdk::FbxManager* manager) {
    fbxsdk::FbxIOSettings* settings = fbxsdk::FbxIOSettings::Create(manager, IOSROOT);
    settings->SetBoolProp(IMP_FBX_GOBO, false);
    settings->SetBoolProp(IMP_FBX_ANIMATION, false);
    manager->SetIOSettings(settings);
}

// The "Content" of every "Video" whose name the handler accepts goes through the read callback.
void readVideos(fbxsdk::FbxIO& io, CallbackHandler& handler) {
    // Each begin that succeeds needs its matching end, innermost first, or the next lookup would
    // start from the wrong level. A failed begin is not ended, which is why the calls are nested
    // in conditions.
    if (!io.FieldReadBegin("Objects"))
        return;
    if (io.FieldReadBlockBegin()) {
        int const count = io.FieldGetInstanceCount("Video");
        for (int i = 0; i < count; ++i) {
            if (!io.FieldReadBegin("Video", i))
                continue;
            if (io.FieldReadBlockBegin()) {
                fbxsdk::FbxString fileName = io.FieldReadS("Filename", "");
                fbxsdk::FbxString relativeFileName = io.FieldReadS("RelativeFilename", "");
                // The handler is asked before "Content" is entered, so a declined file's bytes are
                // not fetched. A video without "Filename" is still offered, under an empty name.
                if (handler.shouldReadTextureBinary(fileName.Buffer()) && io.FieldReadBegin("Content")) {
                    // Passing the FbxVideo class id is what makes onEmbeddedFileRead accept the
                    // data.
                    io.FieldReadEmbeddedFile(fileName, relativeFileName, "", nullptr, fbxsdk::FbxVideo::ClassId);
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Scans a file by path, or the stream when `stream` is given.
void scan(CallbackHandler& handler, char const* path, std::istream* stream) {
    // Locals are destroyed in reverse order, so the manager, reader and status declared ahead of
    // the FbxIO outlive it. Keep this order, since the FbxIO is built on the status and may still
    // use the reader while closing.
    fbx::LockedFbxManager fbxManager;
    fbxManager.create();
    fbxsdk::FbxManager* const manager = fbxManager.manager;
    if (manager == nullptr)
        unreadable();
    createIOSettings(manager);

    // Stays empty for a scan by path, and that choice picks the ProjectOpen overload below. The
    // size measured here is what the reader reports as its position at the end.
    std::optional<FBXStreamReader> reader;
    if (stream != nullptr) {
        stream->seekg(0, std::ios::end);
        std::streampos const size = stream->tellg();
        stream->seekg(0, std::ios::beg);
        reader.emplace(size, stream, fbxsdk::FbxStream::eClosed,
                       manager->GetIOPluginRegistry()->FindReaderIDByDescription(FBXSDK_READER_FBX_DESCRIPTION));
    }

    fbxsdk::FbxStatus status;
    IOPtr io;
    // Files of version 7500 and newer have 64-bit record headers, older ones 32-bit ones.
    for (fbxsdk::FbxIO::BinaryType type : {fbxsdk::FbxIO::BinaryLarge, fbxsdk::FbxIO::BinaryNormal}) {
        IOPtr candidate(new fbxsdk::FbxIO(type, status));
        candidate->CacheSize(8);
        candidate->Fbx7Support(true);
        bool const opened = reader ? candidate->ProjectOpen(&*reader, nullptr, nullptr, false, false, nullptr)
                                   : candidate->ProjectOpen(path, nullptr, false, false, nullptr);
        if (opened) {
            io = std::move(candidate);
            break;
        }
    }
    if (!io)
        unreadable();

    std::unique_ptr<fbxsdk::FbxEmbeddedFileCallback, CallbackDestroyer> callback(
        fbxsdk::FbxEmbeddedFileCallback::Create(manager, "EmbeddedFileCallback"));
    // The user data travels as void* and is cast back to CallbackHandler*, so exactly that pointer
    // type must be registered, not one to a derived class.
    callback->RegisterReadFunction(&CallbackHandler::onEmbeddedFileRead, static_cast<CallbackHandler*>(&handler));
    io->SetEmbeddedFileCallback(callback.get());

    if (!io->ProjectOpenMainSection())
        unreadable();
    readVideos(*io, handler);
}

} // namespace

fbxsdk::FbxCallback::State CallbackHandler::onEmbeddedFileRead(void* userData, fbxsdk::FbxClassId classId,
                                                               char const* name, void const* data, size_t size) {
    if (classId != fbxsdk::FbxVideo::ClassId)
        return fbxsdk::FbxCallback::eNotHandled;
    if (data == nullptr || size == 0 || userData == nullptr)
        return fbxsdk::FbxCallback::eSkipped;
    // A null name becomes "", because handlers may build a std::string from it, as
    // EmbeddedNameCollector does.
    static_cast<CallbackHandler*>(userData)->handleTexture(name != nullptr ? name : "", data, size);
    return fbxsdk::FbxCallback::eHandled;
}

// Names arrive only through handleTexture, so declining the bytes would leave the set empty.
bool EmbeddedNameCollector::shouldReadTextureBinary(char const*) {
    return true;
}

// The set merges repeats: two videos both named "a.png" leave one entry.
void EmbeddedNameCollector::handleTexture(char const* name, void const*, size_t) {
    names.insert(name);
}

EmbeddedListing listEmbeddedFile(std::string const& name) {
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EmbeddedListing listing;
    listing.key = util::StringUtils::toUTF16FromUTF8(slashed);
    listing.path = !listing.key.empty() && listing.key.front() == L'/' ? listing.key : L"/" + listing.key;
    return listing;
}

bool isEmbeddedFileAt(std::string const& name, std::wstring const& path) {
    EmbeddedListing const listing = listEmbeddedFile(name);
    return path == listing.path || path == listing.key;
}

// A null path is scanned as an empty one, so ProjectOpen is not handed a null pointer.
void importToCallback(CallbackHandler& handler, char const* path) {
    scan(handler, path != nullptr ? path : "", nullptr);
}

void importToCallback(CallbackHandler& handler, std::istream& stream) {
    scan(handler, nullptr, &stream);
}

} // namespace FBXUtils
