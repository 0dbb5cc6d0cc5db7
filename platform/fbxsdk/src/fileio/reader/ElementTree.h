#pragma once

#include "FileBytes.h"

#include <fbxsdk/core/FbxArray.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fbxsdk::reader {

class ArrayDecoder;
class InputSource;

constexpr std::uint32_t kNoElement = 0xFFFFFFFFu;

// One value of an element. Scalars carry the binary type code they were stored with: 'C' 'B'
// 'Z' 'Y' 'I' 'L' 'F' 'D'; text integers come as 'L', text reals as 'D' and bare words (T, Y)
// as 'C' holding the letter. Strings are 'S', raw bytes 'R'. Binary arrays keep their code
// ('f' 'd' 'l' 'i' 'b' 'c') with their encoding and element count; a text array is 'a' and
// holds the text between its braces. Array elements are decoded on demand (ElementTree::ReadArray,
// or ArrayDecoder piece by piece).
struct Value {
    char type = 0;
    std::uint8_t encoding = 0; // binary arrays: 0 raw, 1 zlib
    // Binary arrays whose stored data stays in the file's source until decoded (ElementTree::
    // ReadExternal); i then holds its offset in the file.
    bool external = false;
    std::uint32_t count = 0; // arrays: number of elements
    union {
        std::int64_t i;
        double d;
        const char* p; // strings, raw bytes, array data
    } u{0};
    std::uint64_t size = 0; // bytes at p

    bool IsArray() const;
    bool IsNumber() const;
    bool IsString() const { return type == 'S' || type == 'R'; }
    // Numbers in the asked kind (reals are rounded toward zero and clamped); 0 for non-numbers.
    std::int64_t AsInt64() const;
    double AsDouble() const;
    // The bytes of a string or raw value; empty for anything else.
    std::string_view AsString() const { return IsString() ? std::string_view(u.p, size) : std::string_view(); }
};

// One record ("node") of the document: a name, values and children. Children are linked in
// file order; the tree's root is a nameless element whose children are the top-level records.
struct Element {
    const char* name = "";
    std::uint32_t nameSize = 0;
    std::uint32_t firstValue = 0;
    std::uint32_t valueCount = 0;
    std::uint32_t firstChild = kNoElement;
    std::uint32_t lastChild = kNoElement;
    std::uint32_t nextSibling = kNoElement;
    std::uint32_t childCount = 0;
    // Whether the record opens a child scope (binary: bytes after its values; text: braces).
    bool block = false;
    // Its children are still to be parsed (a binary parser that parses them when asked).
    bool pending = false;
    // Where the record starts: binary file offset, or text byte offset.
    std::uint64_t position = 0;

    std::string_view Name() const { return std::string_view(name, nameSize); }
};

// A parsed FBX document: the file's bytes and the records found in them. Read-only once the
// parser has filled it; strings and array data point into the bytes it owns.
class ElementTree {
public:
    enum class Format { Binary, Text };

    ElementTree();
    ~ElementTree();
    ElementTree(const ElementTree&) = delete;
    ElementTree& operator=(const ElementTree&) = delete;

    Format GetFormat() const { return mFormat; }
    bool IsBinary() const { return mFormat == Format::Binary; }
    std::uint32_t GetVersion() const { return mVersion; }
    std::uint64_t GetByteSize() const { return mBytes.size(); }

    const Element& Root() const { return mElements[0]; }
    std::uint32_t ElementCount() const { return static_cast<std::uint32_t>(mElements.size()); }

    class ChildIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = const Element*;
        using reference = const Element&;
        ChildIterator(const ElementTree* tree, std::uint32_t index) : mTree(tree), mIndex(index) {}
        const Element& operator*() const { return mTree->mElements[mIndex]; }
        const Element* operator->() const { return &mTree->mElements[mIndex]; }
        ChildIterator& operator++() {
            mIndex = mTree->mElements[mIndex].nextSibling;
            return *this;
        }
        bool operator==(const ChildIterator& o) const { return mIndex == o.mIndex; }
        bool operator!=(const ChildIterator& o) const { return mIndex != o.mIndex; }

    private:
        const ElementTree* mTree;
        std::uint32_t mIndex;
    };
    struct ChildRange {
        ChildIterator first, last;
        ChildIterator begin() const { return first; }
        ChildIterator end() const { return last; }
    };
    ChildRange Children(const Element& parent) const {
        return {ChildIterator(this, parent.firstChild), ChildIterator(this, kNoElement)};
    }
    // The instance-th child called `name` (counting from 0), or null.
    const Element* FindChild(const Element& parent, std::string_view name, int instance = 0) const;
    int CountChildren(const Element& parent, std::string_view name) const;

    // The index-th value of an element, or null when it has fewer.
    const Value* GetValue(const Element& element, std::uint32_t index) const {
        return index < element.valueCount ? &mValues[element.firstValue + index] : nullptr;
    }
    const Value* Values(const Element& element) const { return mValues.data() + element.firstValue; }
    // The element's non-empty string and raw values one after the other: a single piece where it
    // lies, several joined into `storage`.
    std::string_view JoinStrings(const Element& element, std::string& storage) const;

    // Decodes an array value into `out`, converting the elements to T (double, float, int32_t,
    // int64_t or uint8_t). False, with the reason in `error`, when the data is malformed: a zlib
    // stream that does not inflate to exactly the declared size, a text array whose number of
    // values differs from its declared count, or a value that is not a number.
    // `decoder`, when given, does the decoding (its inflater and buffers are reused).
    template <class T>
    bool ReadArray(const Value& value, std::vector<T>& out, std::string& error, ArrayDecoder* decoder = nullptr) const;
    // The numbers of an element: its one array, or else all of its scalar values.
    template <class T>
    bool ReadNumbers(const Element& element, std::vector<T>& out, std::string& error,
                     ArrayDecoder* decoder = nullptr) const;
    // Reads `size` bytes of an external array value's stored data, from `offset` within it.
    bool ReadExternal(const Value& value, std::uint64_t offset, char* into, size_t size, std::string& error) const;
    // Whether array data stays in the file's source, which the tree then keeps (and with it, the
    // application's stream stays open) until the tree goes.
    bool HasSource() const { return mSource != nullptr; }

    // --- Filled by the parsers ---
    // Takes the file's bytes and forgets any earlier content.
    void Reset(FileBytes bytes, Format format);
    // Keeps the source that external values are read from.
    void SetSource(std::unique_ptr<InputSource> source);
    const FileBytes& Bytes() const { return mBytes; }
    void SetVersion(std::uint32_t version) { mVersion = version; }
    // Adds a child at the end of parent's children; kNoElement when the limit is reached.
    std::uint32_t AddElement(std::uint32_t parent, const char* name, std::uint32_t nameSize, std::uint64_t position);
    // Adds a value to the element added last; false when the limit is reached.
    bool AddValue(std::uint32_t element, const Value& value);
    void MarkBlock(std::uint32_t element) { mElements[element].block = true; }
    void MarkPending(std::uint32_t element, bool pending) { mElements[element].pending = pending; }
    // Keeps text that is not in the file's bytes as such (unescaped strings); answers its copy.
    const char* StoreText(std::string text);
    // Keeps a copy of bytes read outside the tree's bytes (a parser reading through a window);
    // the copy stays where it is until the tree is reset.
    const char* StoreBytes(const char* data, size_t size);
    const Element& At(std::uint32_t index) const { return mElements[index]; }

private:
    Format mFormat = Format::Binary;
    std::uint32_t mVersion = 0;
    FileBytes mBytes;
    // Arrays that grow in place (realloc): a large tree is not copied as it grows.
    FbxArray<Element> mElements;
    FbxArray<Value> mValues;
    std::deque<std::string> mTexts;
    // Pieces that StoreBytes fills one after the other.
    std::vector<std::unique_ptr<char[]>> mStored;
    char* mStoreAt = nullptr;
    size_t mStoreLeft = 0;
    std::unique_ptr<InputSource> mSource;
};

} // namespace fbxsdk::reader
