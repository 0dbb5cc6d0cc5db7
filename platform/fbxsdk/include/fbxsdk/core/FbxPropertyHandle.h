#pragma once

namespace fbxsdk {

namespace detail {
struct PropertyNode;
}

// Low-level reference to one property of an object. Compound properties have children; names of
// nested properties are written with '|' between the levels ("Original|ApplicationVendor").
class FbxPropertyHandle {
public:
    FbxPropertyHandle() = default;
    explicit FbxPropertyHandle(detail::PropertyNode* node) : mNode(node) {}

    bool Valid() const { return mNode != nullptr; }
    // The descendant named `name` ('|' separates levels), or an invalid handle.
    FbxPropertyHandle Find(const char* name, bool caseSensitive) const;
    FbxPropertyHandle GetParent() const;
    FbxPropertyHandle GetChild() const;
    FbxPropertyHandle GetSibling() const;

    detail::PropertyNode* Node() const { return mNode; }
    bool operator==(const FbxPropertyHandle& o) const { return mNode == o.mNode; }
    bool operator!=(const FbxPropertyHandle& o) const { return mNode != o.mNode; }

private:
    detail::PropertyNode* mNode = nullptr;
};

} // namespace fbxsdk
