/*
 * Keeps strings in the order they were added and addresses them by the zero-based index that Add
 * returns. Entries are not removed singly, so an index holds until Clear; duplicates are kept, and
 * Find gives the first match.
 */
#pragma once

#include <fbxsdk/core/FbxString.h>

#include <vector>

namespace fbxsdk {

// An ordered list of strings (UV set names, for example).
class FbxStringList {
public:
    int Add(const char* text) {
        mItems.emplace_back(text);
        return static_cast<int>(mItems.size()) - 1;
    }
    int GetCount() const { return static_cast<int>(mItems.size()); }
    const char* GetStringAt(int index) const {
        return index >= 0 && index < GetCount() ? mItems[static_cast<size_t>(index)].Buffer() : nullptr;
    }
    // The index must lie in 0 to GetCount() - 1, as it is not checked here. The reference lasts
    // only until the next Add or Clear, since growth may move the strings.
    FbxString& operator[](int index) { return mItems[static_cast<size_t>(index)]; }
    int Find(const char* text) const {
        for (int i = 0; i < GetCount(); ++i)
            if (mItems[static_cast<size_t>(i)] == text)
                return i;
        return -1;
    }
    void Clear() { mItems.clear(); }

private:
    std::vector<FbxString> mItems;
};

} // namespace fbxsdk
