#pragma once

namespace fbxsdk {

namespace detail {
struct PropertyStore;
}

// Low-level reference to one property of an object. Compound properties have children; names of
// nested properties are written with '|' between the levels ("Original|ApplicationVendor").
class FbxPropertyHandle {
public:
    FbxPropertyHandle() = default;
    FbxPropertyHandle(detail::PropertyStore* store, int index) : mStore(store), mIndex(index) {}

    bool Valid() const { return mStore != nullptr; }
    // The descendant named `name` ('|' separates levels), or an invalid handle.
    FbxPropertyHandle Find(const char* name, bool caseSensitive) const;
    FbxPropertyHandle GetParent() const;
    FbxPropertyHandle GetChild() const;
    FbxPropertyHandle GetSibling() const;

    // The object's property store and the property's place in it.
    detail::PropertyStore* Store() const { return mStore; }
    int Index() const { return mIndex; }
    bool operator==(const FbxPropertyHandle& o) const { return mStore == o.mStore && mIndex == o.mIndex; }
    bool operator!=(const FbxPropertyHandle& o) const { return !(*this == o); }

private:
    detail::PropertyStore* mStore = nullptr;
    int mIndex = 0;
};

} // namespace fbxsdk
