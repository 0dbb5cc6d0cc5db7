#pragma once

#include <cstring>

namespace fbxsdk {

namespace detail {
struct PropertyStore;
}

// Low-level reference to one property of an object. Compound properties have children; names of
// nested properties are written with '|' between the levels ("Original|ApplicationVendor").
class FbxPropertyHandle {
public:
    FbxPropertyHandle() = default;
    FbxPropertyHandle(detail::PropertyStore* store, int index) : mIndex(index) {
        std::memcpy(mStore, &store, sizeof store);
    }

    bool Valid() const { return Store() != nullptr; }
    // The descendant named `name` ('|' separates levels), or an invalid handle.
    FbxPropertyHandle Find(const char* name, bool caseSensitive) const;
    FbxPropertyHandle GetParent() const;
    FbxPropertyHandle GetChild() const;
    FbxPropertyHandle GetSibling() const;

    // The object's property store and the property's place in it.
    detail::PropertyStore* Store() const {
        detail::PropertyStore* store;
        std::memcpy(&store, mStore, sizeof store);
        return store;
    }
    int Index() const { return mIndex; }
    bool operator==(const FbxPropertyHandle& o) const { return Store() == o.Store() && mIndex == o.mIndex; }
    bool operator!=(const FbxPropertyHandle& o) const { return !(*this == o); }

private:
    // The store's address as bytes, so that a handle takes 12 bytes, not 16: objects hold one
    // per property member (a node 24).
    unsigned char mStore[sizeof(detail::PropertyStore*)] = {};
    int mIndex = 0;
};

} // namespace fbxsdk
