#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fbxsdk::writer {

// Element kinds of typed arrays, with the binary type codes.
enum class ArrayKind : char { Double = 'd', Float = 'f', Int = 'i', Long = 'l', Bool = 'b' };

size_t ElementSize(ArrayKind kind);

// Produces array elements in pieces: fills `count` elements starting at element `first` into
// `out` (little-endian values of the array's kind; bools as bytes 0/1).
using ArrayFill = std::function<void(size_t first, size_t count, void* out)>;

// Produces the bytes of a large raw value (embedded media) in pieces: fills up to `size` bytes
// into `out` and answers how many it filled; 0 means the source failed.
using RawFill = std::function<size_t(void* out, size_t size)>;

// Writes the node tree of an FBX document in one of the two encodings. A node is opened with
// Begin, given its values, optionally opened as a block (a node with a child scope, which
// Block marks even when it ends up empty), given children, and closed with End.
class NodeWriter {
public:
    virtual ~NodeWriter() = default;

    virtual void Begin(std::string_view name) = 0;
    virtual void Int(std::int32_t value) = 0;
    virtual void Long(std::int64_t value) = 0;
    virtual void Double(double value) = 0;
    virtual void Bool(bool value) { Int(value ? 1 : 0); }
    virtual void Char(char value) = 0;
    virtual void String(std::string_view value) = 0;
    // An object name qualified by its class.
    virtual void ObjectName(std::string_view name, std::string_view className) = 0;
    virtual void Raw(const void* data, size_t size) = 0;
    // A raw value of known size whose bytes come from `fill` (so they need not be in memory).
    virtual void RawStream(std::uint64_t size, const RawFill& fill) = 0;
    virtual void Array(ArrayKind kind, size_t count, const ArrayFill& fill) = 0;
    virtual void Block() = 0;
    virtual void End() = 0;

    // False once anything failed; the first failure's text is kept.
    virtual bool Ok() const = 0;
    virtual const char* Error() const = 0;
};

} // namespace fbxsdk::writer
