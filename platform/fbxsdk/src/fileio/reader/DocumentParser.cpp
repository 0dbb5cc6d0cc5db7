/*
 * Picks the parser for a document and gives the file's bytes to the tree before parsing starts,
 * because the parsers work on the tree's bytes. ParseDocument takes a file that is wholly in
 * memory, while ParseBinaryFrom fills a block through a loader and leaves the source with the tree
 * only if arrays still depend on it.
 */
#include "DocumentParser.h"

#include "BinaryParser.h"
#include "InputSource.h"
#include "ReaderLimits.h"
#include "TextParser.h"

namespace fbxsdk::reader {

namespace {

// Text FBX starts with a comment, a record name or a quoted name (after white space and a
// UTF-8 byte order mark).
bool LooksLikeText(const FileBytes& bytes) {
    size_t pos = 0;
    // The casts matter where char is signed: 0xEF would then be negative and never match.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        pos = 3;
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
    // Nothing but white space does not count as text.
    if (pos >= bytes.size())
        return false;
    const char c = bytes[pos];
    return c == ';' || c == '"' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool ParseDocument(FileBytes bytes, DocumentFormat format, ElementTree& tree, ReadError& error) {
    if (format == DocumentFormat::Detect) {
        if (HasBinarySignature(bytes.data(), bytes.size()))
            format = DocumentFormat::Binary;
        else if (LooksLikeText(bytes))
            format = DocumentFormat::Text;
        else
            return error.Fail(FbxStatus::eInvalidFile,
                              bytes.empty() ? "the file is empty" : "not an FBX file (neither binary nor text FBX)");
    }
    if (format == DocumentFormat::Binary) {
        tree.Reset(std::move(bytes), ElementTree::Format::Binary);
        return BinaryParser(tree).Parse(error);
    }
    // Reached only when the caller asked for Text, since Detect would have chosen Binary for these
    // bytes.
    if (HasBinarySignature(bytes.data(), bytes.size()))
        return error.Fail(FbxStatus::eInvalidFile, "a binary FBX file was given where a text FBX file was expected");
    tree.Reset(std::move(bytes), ElementTree::Format::Text);
    return TextParser(tree).Parse(error);
}

bool ParseBinaryFrom(std::unique_ptr<InputSource> source, FileBytes head, ElementTree& tree, ReadError& error,
                     std::uint64_t leaveBytes) {
    const std::int64_t size = source->Size();
    // A size below that of `head` would also make the subtraction for Extend wrap.
    if (size < 0 || static_cast<std::uint64_t>(size) < head.size())
        return error.Fail(FbxStatus::eInvalidFile, "the file's size cannot be told");
    if (static_cast<std::uint64_t>(size) > kMaxFileSize)
        return error.Fail(FbxStatus::eInvalidFile,
                          "the file is larger than " + std::to_string(kMaxFileSize) + " bytes");
    // A block for the whole file, of which only what the parser reads is ever written.
    FileBytes bytes = std::move(head);
    const size_t loaded = bytes.size();
    bytes.Reserve(static_cast<size_t>(size));
    bytes.Extend(static_cast<size_t>(size) - loaded);
    // The loader writes through this pointer after the move below, so moving a FileBytes must
    // leave its storage in place.
    char* block = bytes.data();
    tree.Reset(std::move(bytes), ElementTree::Format::Binary);
    SparseFileLoader loader(*source, block, static_cast<std::uint64_t>(size), loaded, leaveBytes);
    if (!BinaryParser(tree, &loader).Parse(error))
        return false;
    // Handed over only after parsing, as the loader refers to the source until then. If no array
    // was left, the source is released on return.
    if (loader.LeftAny())
        tree.SetSource(std::move(source));
    return true;
}

} // namespace fbxsdk::reader
