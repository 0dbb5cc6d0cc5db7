#pragma once

#include "ElementTree.h"
#include "ReadError.h"

#include <cstdint>
#include <string>

namespace fbxsdk::reader {

// The 27-byte header of a binary FBX file.
struct BinaryHeader {
    static constexpr size_t kSize = 27;
    std::uint32_t version = 0;
};

// Whether the bytes begin with the binary signature "Kaydara FBX Binary  \0".
bool HasBinarySignature(const char* data, size_t size);
// Checks the header (signature, byte order, version 7100 to 7700). False with a reason otherwise.
bool ReadBinaryHeader(const char* data, size_t size, BinaryHeader& header, ReadError& error);

// Builds the element tree of a binary FBX file from the bytes the tree holds. Every length and
// offset is checked against the file and the enclosing record; children are bounded by their
// record's end offset, so files that lack the null records closing child lists read as well.
class BinaryParser {
public:
    // Brings the file's bytes into the tree's bytes as the parser reaches them, for a tree whose
    // bytes are not all there from the start.
    class Loader {
    public:
        virtual ~Loader() = default;
        // Makes [pos, pos + size) of the file readable; false, with the reason in `error`, when
        // those bytes cannot be had.
        virtual bool Need(std::uint64_t pos, std::uint64_t size, std::string& error) = 0;
        // Whether an array's stored data at [pos, pos + size) stays in the file until it is
        // decoded (the value is then marked external) instead of coming into memory now.
        virtual bool Leave(std::uint64_t pos, std::uint64_t size) = 0;
        // Where the readable stretch that begins at `pos` ends (at least pos); the parser asks
        // again only beyond it.
        virtual std::uint64_t ReadableEnd(std::uint64_t pos) const { return pos; }
        // The file's size (the tree may hold only its header).
        virtual std::uint64_t Size() const = 0;
        // Null when the bytes lie in the tree's bytes at their offsets in the file, and stay
        // readable there. Otherwise the loader reads through a window: the bytes the last Need
        // made readable lie here, the file's byte at `offset` first, and only until the next
        // Need; the parser then keeps copies of whatever the tree points to.
        virtual const char* Window(std::uint64_t& offset) const {
            offset = 0;
            return nullptr;
        }
    };

    // Without a loader, the tree holds the whole file already. A parser that parses children when
    // asked leaves every record's children pending (Element::pending) until ParseChildren.
    explicit BinaryParser(ElementTree& tree, Loader* loader = nullptr, bool childrenWhenAsked = false)
        : mTree(tree), mLoader(loader), mChildrenWhenAsked(childrenWhenAsked) {}
    bool Parse(ReadError& error);
    // Parses the children of a pending record at `depth` (its own depth + 1), with the same checks;
    // they are pending in turn. For a parser that parses children when asked, after Parse.
    bool ParseChildren(std::uint32_t element, int depth, ReadError& error);

private:
    bool Need(std::uint64_t pos, std::uint64_t size);
    bool ParseList(std::uint64_t begin, std::uint64_t end, std::uint32_t parent, int depth, bool topLevel);
    bool ParseRecord(std::uint64_t pos, std::uint64_t limit, std::uint32_t parent, int depth, std::uint64_t& next);
    bool ParseValues(std::uint64_t pos, std::uint64_t end, std::uint64_t count, std::uint32_t element);
    std::uint64_t ReadField(std::uint64_t pos) const;
    // Where the file's byte at `pos` is in memory (of a readable stretch).
    const char* At(std::uint64_t pos) const { return mBase + (pos - mBaseOffset); }
    // Bytes the tree is to point to: where they lie, or a copy the tree keeps when they lie in a
    // window.
    const char* Keep(std::uint64_t pos, std::uint64_t size);
    bool Fail(std::uint64_t offset, const std::string& what);

    ElementTree& mTree;
    Loader* mLoader;
    bool mChildrenWhenAsked;
    // A stretch the loader made readable.
    std::uint64_t mReadableBegin = 0, mReadableEnd = 0;
    // The file's byte at mBaseOffset is at mBase.
    const char* mBase = nullptr;
    std::uint64_t mBaseOffset = 0;
    bool mWindowed = false;
    std::uint64_t mSize = 0;
    bool mLarge = false;
    std::uint64_t mHeaderSize = 13;
    std::string mError;
};

} // namespace fbxsdk::reader
