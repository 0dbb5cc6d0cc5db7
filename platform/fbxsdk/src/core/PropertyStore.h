#pragma once

#include <fbxsdk/core/FbxDataType.h>
#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxProperty.h>

#include <deque>
#include <string>
#include <vector>

namespace fbxsdk {
class FbxObject;

namespace detail {

// One entry of a class's property declaration table. Compound children are named with their
// full path ("Original|ApplicationVendor") and follow their compound.
struct FbxPropertyDecl {
    const char* name;
    const FbxDataType* type;
    unsigned flags;
    double v[4];
    const char* s;
};

struct PropertyValue {
    double d[4] = {0.0, 0.0, 0.0, 0.0};
    long long l = 0;
    std::string s;
};

struct PropertyStore;

struct PropertyNode {
    PropertyStore* store = nullptr;
    PropertyNode* parent = nullptr;
    PropertyNode* firstChild = nullptr;
    PropertyNode* lastChild = nullptr;
    PropertyNode* nextSibling = nullptr;
    std::string name;
    FbxDataType type;
    std::string label; // only for properties whose label differs from their type's
    unsigned flags = 0;
    PropertyValue value;
    const FbxPropertyDecl* decl = nullptr;
    std::vector<FbxObject*> srcs;
};

// The properties of one object. Nodes never move, so handles stay valid for the object's life.
struct PropertyStore {
    explicit PropertyStore(FbxObject* o) : owner(o) { root.store = this; }

    PropertyNode* Add(PropertyNode* parent, const std::string& name, const FbxDataType& type, unsigned flags);
    void AddDeclared(const FbxPropertyDecl& decl);

    FbxObject* owner;
    PropertyNode root;
    std::deque<PropertyNode> nodes;
};

// How a value kind is stored in PropertyValue.
enum class StorageKind { None, Integer, Real, Vector, Text };
StorageKind StorageOf(EFbxType type);
int VectorSize(EFbxType type);

// Sets a node's value from its declaration's default.
void ApplyDefault(PropertyNode& node);
bool IsDefault(const PropertyNode& node);

} // namespace detail
} // namespace fbxsdk

namespace fbxsdk::detail {
constexpr unsigned kAnim = FbxPropertyFlags::eAnimatable;
constexpr unsigned kHidden = FbxPropertyFlags::eHidden;

// A typed handle on an object's property, for binding the classes' member properties.
template <class T> FbxPropertyT<T> Bound(const FbxObject& o, const char* name) {
    return FbxPropertyT<T>(o.FindProperty(name));
}

template <size_t N> constexpr int CountOf(const FbxPropertyDecl (&)[N]) {
    return static_cast<int>(N);
}
} // namespace fbxsdk::detail
