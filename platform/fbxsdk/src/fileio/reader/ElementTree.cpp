/*
 * Holds a parsed document as a flat list of elements linked by index and a shared list of their
 * values, along with the memory that names and values point into. A parser calls Reset, then
 * AddElement and AddValue in document order; readers go through the children and use ReadArray or
 * ReadNumbers, which decode through an ArrayDecoder. Reset drops the elements and the memory
 * behind them together, so pointers taken earlier end there.
 */
#include "ElementTree.h"

#include "ArrayDecoder.h"
#include "InputSource.h"
#include "NumberConversion.h"
#include "ReaderLimits.h"

#include <cstring>

namespace fbxsdk::reader {

// 'a' is an array still in text form, which ArrayDecoder parses; the others are the binary array
// codes.
bool Value::IsArray() const {
    switch (type) {
    case 'f':
    case 'd':
    case 'l':
    case 'i':
    case 'b':
    case 'c':
    case 'a':
        return true;
    default:
        return false;
    }
}

bool Value::IsNumber() const {
    switch (type) {
    case 'C':
    case 'B':
    case 'Z':
    case 'Y':
    case 'I':
    case 'L':
    case 'F':
    case 'D':
        return true;
    default:
        return false;
    }
}

// Gives 0 for strings and arrays, so a caller that must tell them from a stored 0 asks IsNumber
// first.
std::int64_t Value::AsInt64() const {
    if (type == 'F' || type == 'D')
        return FromReal<std::int64_t>(u.d);
    return IsNumber() ? u.i : 0;
}

double Value::AsDouble() const {
    if (type == 'F' || type == 'D')
        return u.d;
    // Integers beyond 2^53 in magnitude may be rounded.
    return IsNumber() ? static_cast<double>(u.i) : 0.0;
}

ElementTree::ElementTree() {
    // Element 0 is the root, the parent of the top-level records.
    mElements.push_back(Element());
}

ElementTree::~ElementTree() = default;

void ElementTree::Reset(FileBytes bytes, Format format) {
    mBytes = std::move(bytes);
    mFormat = format;
    mVersion = 0;
    mElements.clear();
    mElements.push_back(Element());
    mValues.clear();
    mTexts.clear();
    mStored.clear();
    // This pointed into the pieces just freed; with nothing left, the next small StoreBytes starts
    // a new piece.
    mStoreAt = nullptr;
    mStoreLeft = 0;
    mSource.reset();
}

void ElementTree::SetSource(std::unique_ptr<InputSource> source) {
    mSource = std::move(source);
}

// `offset` counts from the start of the array's stored data. For 100 stored bytes, 20 bytes at
// offset 90 are refused because only 10 remain.
bool ElementTree::ReadExternal(const Value& value, std::uint64_t offset, char* into, size_t size,
                               std::string& error) const {
    if (!value.external || !mSource || offset > value.size || size > value.size - offset) {
        error = "the array's data is not at hand";
        return false;
    }
    const std::uint64_t at = static_cast<std::uint64_t>(value.u.i) + offset;
    return mSource->ReadAt(at, into, size, error);
}

std::uint32_t ElementTree::AddElement(std::uint32_t parent, const char* name, std::uint32_t nameSize,
                                      std::uint64_t position) {
    if (mElements.size() >= kMaxElements)
        return kNoElement;
    const std::uint32_t index = static_cast<std::uint32_t>(mElements.size());
    Element e;
    e.name = name;
    e.nameSize = nameSize;
    // The values added next belong to this element: with 10 values stored so far, three more take
    // places 10 to 12. They must all be added before another element's.
    e.firstValue = static_cast<std::uint32_t>(mValues.size());
    e.position = position;
    mElements.push_back(e);
    // Taken only after the push_back, so that growing the list cannot leave it dangling.
    Element& p = mElements[parent];
    // lastChild makes appending a constant-time step and keeps siblings in document order.
    if (p.lastChild == kNoElement)
        p.firstChild = index;
    else
        mElements[p.lastChild].nextSibling = index;
    p.lastChild = index;
    ++p.childCount;
    return index;
}

bool ElementTree::AddValue(std::uint32_t element, const Value& value) {
    if (mValues.size() >= kMaxValues)
        return false;
    mValues.push_back(value);
    ++mElements[element].valueCount;
    return true;
}

// A short string may keep its characters inside the object, so the pointer holds only while mTexts
// does not relocate its strings as it grows.
const char* ElementTree::StoreText(std::string text) {
    mTexts.push_back(std::move(text));
    return mTexts.back().data();
}

const char* ElementTree::StoreBytes(const char* data, size_t size) {
    // Small copies share pieces of this size; a larger one gets a piece of its own.
    constexpr size_t kPiece = size_t(64) << 10;
    // Gives a valid pointer without taking up any room.
    if (size == 0)
        return "";
    char* at = nullptr;
    // A copy above 16 KB leaves the shared piece as it is, to be filled further. A smaller one
    // that does not fit abandons the rest of that piece, which is less than 16 KB.
    if (size > kPiece / 4) {
        mStored.emplace_back(new char[size]);
        at = mStored.back().get();
    } else {
        if (size > mStoreLeft) {
            mStored.emplace_back(new char[kPiece]);
            mStoreAt = mStored.back().get();
            mStoreLeft = kPiece;
        }
        at = mStoreAt;
        mStoreAt += size;
        mStoreLeft -= size;
    }
    std::memcpy(at, data, size);
    return at;
}

// Copies only when there are two or more non-empty strings. For "ab", "" and "cd", the first is
// kept as a view, the empty one is skipped, and "cd" makes `storage` "ab" and then "abcd". The
// result is valid only as long as the tree's bytes and `storage`.
std::string_view ElementTree::JoinStrings(const Element& element, std::string& storage) const {
    std::string_view first;
    int pieces = 0;
    for (std::uint32_t k = 0; k < element.valueCount; ++k) {
        const Value& v = Values(element)[k];
        if (!v.IsString() || v.size == 0)
            continue;
        if (pieces++ == 0) {
            first = v.AsString();
            continue;
        }
        if (pieces == 2)
            storage.assign(first);
        storage.append(v.AsString());
    }
    return pieces > 1 ? std::string_view(storage) : first;
}

// `instance` counts from 0 and drops only on a matching name: for children A, B, A, instance 1 of
// A is the third child. Children still pending are not found.
const Element* ElementTree::FindChild(const Element& parent, std::string_view name, int instance) const {
    if (instance < 0)
        return nullptr;
    for (const Element& child : Children(parent))
        if (child.Name() == name && instance-- == 0)
            return &child;
    return nullptr;
}

int ElementTree::CountChildren(const Element& parent, std::string_view name) const {
    int n = 0;
    for (const Element& child : Children(parent))
        if (child.Name() == name)
            ++n;
    return n;
}

// A decoder passed in saves setting up its buffers for each array, but it must have been made for
// this tree, since it reads external data through its own.
template <class T>
bool ElementTree::ReadArray(const Value& value, std::vector<T>& out, std::string& error, ArrayDecoder* decoder) const {
    out.clear();
    if (value.IsArray() && value.type != 'a')
        out.reserve(value.count); // the parser checked the count against the stored data
    std::unique_ptr<ArrayDecoder> own;
    if (!decoder) {
        own = std::make_unique<ArrayDecoder>(*this);
        decoder = own.get();
    }
    const bool ok = decoder->Decode<T>(
        value, 1, [&out](const T* v, size_t n) { out.insert(out.end(), v, v + n); }, error);
    // A failure can follow pieces already appended, so the partial result is dropped.
    if (!ok)
        out.clear();
    return ok;
}

// Accepts both ways of storing numbers: one array value, or separate number values. An element
// without values gives an empty list and true; an array among several values is an error.
template <class T>
bool ElementTree::ReadNumbers(const Element& element, std::vector<T>& out, std::string& error,
                              ArrayDecoder* decoder) const {
    out.clear();
    if (element.valueCount == 1 && mValues[element.firstValue].IsArray())
        return ReadArray(mValues[element.firstValue], out, error, decoder);
    out.reserve(element.valueCount);
    for (std::uint32_t k = 0; k < element.valueCount; ++k) {
        const Value& v = mValues[element.firstValue + k];
        if (!v.IsNumber()) {
            error = "'" + std::string(element.Name()) + "' holds a value that is not a number";
            out.clear();
            return false;
        }
        if (v.type == 'F' || v.type == 'D')
            out.push_back(FromReal<T>(v.u.d));
        else
            out.push_back(FromInt<T>(v.u.i));
    }
    return true;
}

// The templates are defined here, so other sources can link only against the types listed below; a
// new type needs its own line.
#define FBXSDK_READER_INSTANTIATE(T)                                                                                   \
    template bool ElementTree::ReadArray<T>(const Value&, std::vector<T>&, std::string&, ArrayDecoder*) const;         \
    template bool ElementTree::ReadNumbers<T>(const Element&, std::vector<T>&, std::string&, ArrayDecoder*) const;
FBXSDK_READER_INSTANTIATE(double)
FBXSDK_READER_INSTANTIATE(float)
FBXSDK_READER_INSTANTIATE(std::int32_t)
FBXSDK_READER_INSTANTIATE(std::int64_t)
FBXSDK_READER_INSTANTIATE(std::uint8_t)
#undef FBXSDK_READER_INSTANTIATE

} // namespace fbxsdk::reader
