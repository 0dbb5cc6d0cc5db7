/*
 * Gives callers a cursor over the records of a binary FBX file. Opening reads and checks the
 * header; the main section is then parsed from the source piece by piece when the file's size is
 * known, or from memory as a whole when it is not. The cursor is a stack of frames: FieldReadBegin
 * picks a record in the top frame's scope, FieldReadBlockBegin pushes a frame for its children,
 * and the matching End calls undo these in reverse order. Field calls made before the main section
 * is open find no frames and do nothing or answer false, 0 or the default.
 */
#include "BinaryParser.h"
#include "DocumentParser.h"
#include "ElementTree.h"
#include "EmbeddedFileExtractor.h"
#include "InputSource.h"
#include "ReaderLimits.h"
#include "WindowLoader.h"

#include <fbxsdk/core/FbxStream.h>
#include <fbxsdk/fileio/FbxEmbeddedFileCallback.h>
#include <fbxsdk/fileio/FbxIO.h>

#include <string>
#include <vector>

namespace fbxsdk {

using reader::Element;
using reader::ElementTree;

struct FbxIO::Impl {
    // A scope (the top level or an opened record's children) and the record open in it, by their
    // indices in the tree (which grows as scopes are opened).
    struct Frame {
        std::uint32_t scope;
        // kNoElement while no record of the scope is open.
        std::uint32_t field;
    };

    // Declared ahead of the loader and parser, which are built on references to the source and the
    // tree: members are destroyed in reverse order, so the users go first.
    std::unique_ptr<reader::InputSource> source = std::make_unique<reader::InputSource>();
    // The header, or the whole file when its size cannot be told.
    reader::FileBytes bytes;
    ElementTree tree;
    // Binary files of known size: records are read from the source as they are parsed, and the
    // children of a record when it is opened.
    std::unique_ptr<reader::WindowLoader> loader;
    // Created by ParseWhenAsked and kept after it, because FieldReadBlockBegin calls it again for
    // each pending record.
    std::unique_ptr<reader::BinaryParser> parser;
    bool opened = false; // the header was accepted and the bytes read
    bool parsed = false;
    // Set only when ProjectOpen opened the stream itself; a stream that arrived open is left open
    // by ProjectClose.
    FbxStream* openedStream = nullptr;
    std::vector<Frame> frames;
    reader::ExtractedNames extractedNames;
};

FbxIO::FbxIO(BinaryType binaryType, FbxStatus& status) : mBinaryType(binaryType), mStatus(status) {}

FbxIO::~FbxIO() {
    ProjectClose();
}

bool FbxIO::Fail(FbxStatus::EStatusCode code, const std::string& message) {
    mStatus.SetCode(code, message.c_str());
    return false;
}

bool FbxIO::ProjectOpen(const char* name, FbxReader*, bool, bool openMainSection, FbxIOFileHeaderInfo* headerInfo) {
    ProjectClose();
    mStatus.Clear();
    if (!name)
        return Fail(FbxStatus::eInvalidParameter, "No file name was given");
    mImpl = std::make_unique<Impl>();
    std::string error;
    if (!mImpl->source->OpenFile(name, error))
        return Fail(FbxStatus::eFailure, error);
    return Open(headerInfo, openMainSection);
}

bool FbxIO::ProjectOpen(FbxStream* stream, void* streamData, FbxReader*, bool, bool openMainSection,
                        FbxIOFileHeaderInfo* headerInfo) {
    ProjectClose();
    mStatus.Clear();
    if (!stream)
        return Fail(FbxStatus::eInvalidParameter, "No stream was given");
    mImpl = std::make_unique<Impl>();
    if (stream->GetState() != FbxStream::eOpen) {
        if (!stream->Open(streamData))
            return Fail(FbxStatus::eFailure, "The stream could not be opened");
        // Noted before the header is read, so that ProjectClose closes the stream even after Open
        // has failed.
        mImpl->openedStream = stream;
    }
    mImpl->source->OpenStream(*stream);
    return Open(headerInfo, openMainSection);
}

bool FbxIO::Open(FbxIOFileHeaderInfo* headerInfo, bool openMainSection) {
    if (!mFbx7Support)
        return Fail(FbxStatus::eInvalidFileVersion, "FBX 7 support is switched off, and only FBX 7 files are read");
    std::string error;
    reader::FileBytes& bytes = mImpl->bytes;
    if (!mImpl->source->Read(bytes, reader::BinaryHeader::kSize, error))
        return Fail(FbxStatus::eFailure, error);
    reader::BinaryHeader header;
    reader::ReadError headerError;
    if (!reader::ReadBinaryHeader(bytes.data(), bytes.size(), header, headerError)) {
        if (!reader::HasBinarySignature(bytes.data(), bytes.size()) && !bytes.empty() && bytes[0] == ';')
            headerError.message = "a text FBX file; the record reader reads binary files only";
        return Fail(reader::HasBinarySignature(bytes.data(), bytes.size()) ? FbxStatus::eInvalidFileVersion
                                                                           : FbxStatus::eInvalidFile,
                    headerError.message);
    }
    // Filled before the record header width is checked: a caller refused below for the wrong width
    // still learns the version and can choose the other binary type.
    if (headerInfo) {
        headerInfo->mFileVersion = static_cast<int>(header.version);
        headerInfo->mBinary = true;
    }
    // The width follows from the version alone and must match the type given to the constructor. A
    // large file met by a reader of another type fails with "has 64-bit record headers; this
    // reader reads 32-bit ones".
    const bool large = header.version >= reader::kLargeHeaderVersion;
    if (large != (mBinaryType == BinaryLarge))
        return Fail(FbxStatus::eInvalidFileVersion,
                    "binary FBX version " + std::to_string(header.version) + " has " + (large ? "64" : "32") +
                        "-bit record headers; this reader reads " + (large ? "32" : "64") + "-bit ones");
    // A file of known size is read as its records are parsed, large arrays left in it.
    if (mImpl->source->Size() < 0 && !mImpl->source->ReadToEnd(bytes, error))
        return Fail(FbxStatus::eFailure, error);
    mImpl->opened = true;
    return !openMainSection || ProjectOpenMainSection();
}

// The top-level records of a binary file of known size; their children are parsed as they are
// opened. The records are read through a window, and no array is read: this reader reads none.
bool FbxIO::ParseWhenAsked(std::string& error) {
    // Not negative here, as the caller has checked, so the casts to unsigned below keep its value.
    const std::int64_t size = mImpl->source->Size();
    reader::FileBytes& bytes = mImpl->bytes;
    if (static_cast<std::uint64_t>(size) < bytes.size() || static_cast<std::uint64_t>(size) > reader::kMaxFileSize) {
        error = "the file's size cannot be read (" + std::to_string(size) + " bytes)";
        return false;
    }
    // Large enough that reads are few, small enough to stay in the cache; the cache size an
    // application sets (a few KB) would take thousands of reads on a large file.
    constexpr size_t kWindow = size_t(256) << 10;
    // The tree takes over the header bytes before the parser is built on it, since Reset forgets
    // earlier content.
    mImpl->tree.Reset(std::move(bytes), ElementTree::Format::Binary);
    mImpl->loader = std::make_unique<reader::WindowLoader>(*mImpl->source, static_cast<std::uint64_t>(size), kWindow);
    mImpl->parser = std::make_unique<reader::BinaryParser>(mImpl->tree, mImpl->loader.get(), true);
    reader::ReadError parseError;
    if (!mImpl->parser->Parse(parseError)) {
        error = parseError.message;
        return false;
    }
    return true;
}

bool FbxIO::ProjectClose() {
    if (!mImpl)
        return true;
    bool ok = true;
    // Has to come before the reset, which destroys the pointer to the stream.
    if (mImpl->openedStream)
        ok = mImpl->openedStream->Close();
    mImpl.reset();
    return ok;
}

bool FbxIO::ProjectOpenMainSection() {
    if (!mImpl || !mImpl->opened)
        return Fail(FbxStatus::eFailure, "No file is open");
    if (!mImpl->parsed) {
        std::string error;
        bool parsed = false;
        if (mImpl->source->Size() >= 0) {
            parsed = ParseWhenAsked(error);
        } else {
            reader::ReadError parseError;
            parsed =
                reader::ParseDocument(std::move(mImpl->bytes), reader::DocumentFormat::Binary, mImpl->tree, parseError);
            error = parseError.message;
        }
        if (!parsed) {
            // A failed parse is final: later calls stop at the check above until the file is
            // opened again.
            mImpl->opened = false;
            return Fail(FbxStatus::eInvalidFile, error);
        }
        mImpl->parsed = true;
    }
    // Element 0 is the tree's root. This also runs when the file is already parsed, so a repeated
    // call drops all open scopes and returns the cursor to the top level without parsing again.
    mImpl->frames.assign(1, Impl::Frame{0, reader::kNoElement});
    return true;
}

bool FbxIO::FieldReadBegin(const char* name) {
    return FieldReadBegin(name, 0);
}

bool FbxIO::FieldReadBegin(const char* name, int instance) {
    if (!mImpl || mImpl->frames.empty() || !name)
        return false;
    // Opening a record replaces the one open in this scope; when the name is not found, the
    // earlier one stays open.
    Impl::Frame& frame = mImpl->frames.back();
    const Element* field = mImpl->tree.FindChild(mImpl->tree.At(frame.scope), name, instance);
    if (!field)
        return false;
    // Elements lie in one array that starts at the root, so the distance from the root is the
    // index: the sixth element gives 5. The index is kept, not the pointer, because parsing
    // further children can move the array.
    frame.field = static_cast<std::uint32_t>(field - &mImpl->tree.Root());
    return true;
}

void FbxIO::FieldReadEnd() {
    if (mImpl && !mImpl->frames.empty())
        mImpl->frames.back().field = reader::kNoElement;
}

bool FbxIO::FieldReadBlockBegin() {
    if (!mImpl || mImpl->frames.empty())
        return false;
    const std::uint32_t field = mImpl->frames.back().field;
    if (field == reader::kNoElement || !mImpl->tree.At(field).block)
        return false;
    // Children are parsed on first opening. The number of open frames is passed as the depth: 1
    // for a top-level record, 2 for a child of one. If parsing fails no frame is pushed, so the
    // cursor stays in the outer scope.
    if (mImpl->tree.At(field).pending) {
        reader::ReadError error;
        if (!mImpl->parser->ParseChildren(field, static_cast<int>(mImpl->frames.size()), error))
            return Fail(FbxStatus::eInvalidFile, error.message);
    }
    mImpl->frames.push_back(Impl::Frame{field, reader::kNoElement});
    return true;
}

void FbxIO::FieldReadBlockEnd() {
    // The top-level frame is never popped, so a surplus call does no harm. After a pop the outer
    // frame still has its record open, until FieldReadEnd.
    if (mImpl && mImpl->frames.size() > 1)
        mImpl->frames.pop_back();
}

int FbxIO::FieldGetInstanceCount(const char* name) {
    if (!mImpl || mImpl->frames.empty() || !name)
        return 0;
    return mImpl->tree.CountChildren(mImpl->tree.At(mImpl->frames.back().scope), name);
}

FbxString FbxIO::FieldReadS(const char* name, const char* defaultValue) {
    // Looks the name up in the current scope by itself: no FieldReadBegin is needed and the open
    // record does not change. Only the first record of that name and its first value count; a raw
    // value ('R') gives the default, although AsString would accept it.
    if (mImpl && !mImpl->frames.empty() && name)
        if (const Element* field = mImpl->tree.FindChild(mImpl->tree.At(mImpl->frames.back().scope), name))
            if (const reader::Value* v = mImpl->tree.GetValue(*field, 0); v && v->type == 'S') {
                const std::string_view s = v->AsString();
                return FbxString(s.data(), s.size());
            }
    return FbxString(defaultValue);
}

bool FbxIO::FieldReadEmbeddedFile(FbxString& fileName, FbxString&, const char* embeddedMediaDirectory,
                                  bool* isFileCreated, FbxClassId dataHint) {
    if (isFileCreated)
        *isFileCreated = false;
    if (!mImpl || mImpl->frames.empty() || mImpl->frames.back().field == reader::kNoElement)
        return false;
    const Element& field = mImpl->tree.At(mImpl->frames.back().field);
    // The content is the record's raw values, joined when there are several.
    std::string joined;
    // The view may point into `joined`, which therefore has to outlive every use of the data
    // below.
    const std::string_view bytes = mImpl->tree.JoinStrings(field, joined);
    const char* data = bytes.data();
    const size_t size = bytes.size();
    // The callback is asked first, even when the content is empty. Handled ends the call with true
    // and no file reported as created; skipped answers false without setting an error; only not
    // handled goes on to write a file.
    const FbxCallback::State state = mEmbeddedFileCallback
                                         ? mEmbeddedFileCallback->Read(dataHint, fileName.Buffer(), data, size)
                                         : FbxCallback::eNotHandled;
    if (state == FbxCallback::eHandled)
        return true;
    if (state == FbxCallback::eSkipped || size == 0 || !embeddedMediaDirectory || !*embeddedMediaDirectory)
        return false;
    std::string error;
    // The names handed out are kept for as long as the file is open, so repeated names across
    // calls do not search for a free one from the start.
    const std::string path = reader::ExtractEmbeddedFile(embeddedMediaDirectory, std::string_view(fileName.Buffer()),
                                                         data, size, mImpl->extractedNames, error);
    if (path.empty())
        return Fail(FbxStatus::eFailure, error);
    // The caller's stored name is replaced by the path actually written, which can differ from it.
    fileName = FbxString(path);
    if (isFileCreated)
        *isFileCreated = true;
    return true;
}

} // namespace fbxsdk
