#pragma once

#include <fbxsdk/core/FbxArray.h>

#include <memory_resource>
#include <type_traits>

namespace fbxsdk {

// Common interface of the direct and index arrays of layer elements.
class FbxLayerElementArray {
public:
    virtual ~FbxLayerElementArray() = default;
    virtual int GetCount() const = 0;
    virtual void SetCount(int count) = 0;
    void Resize(int count) { SetCount(count); }
    virtual void Clear() = 0;
    virtual void Reserve(int count) = 0;
};

// The values of a layer element (normals, UVs, flags) or the indices into them.
template <class T> class FbxLayerElementArrayTemplate : public FbxLayerElementArray {
public:
    // `memory`: where the values of a size set at once are kept (see FbxArray).
    explicit FbxLayerElementArrayTemplate(std::pmr::memory_resource* memory = nullptr) : mData(memory) {}
    int GetCount() const override { return static_cast<int>(mData.size()); }
    void SetCount(int count) override { mData.resize(count > 0 ? static_cast<size_t>(count) : 0); }
    // Empties the array and gives back its memory.
    void Clear() override {
        mData.clear();
        mData.shrink_to_fit();
    }
    void Reserve(int count) override {
        if (count > 0)
            mData.reserve(static_cast<size_t>(count));
    }
    // Appends a value; answers its index.
    int Add(const T& value) {
        mData.push_back(value);
        return static_cast<int>(mData.size()) - 1;
    }
    // Gives back the room reserved beyond the values held.
    void ShrinkToFit() { mData.shrink_to_fit(); }
    // Appends `count` values at once; answers the index of the first.
    int AddMultiple(const T* values, int count) {
        const int first = GetCount();
        if (count <= 0)
            return first;
        if constexpr (std::is_same_v<T, Stored>) {
            mData.append(values, static_cast<size_t>(count));
        } else {
            mData.reserve(mData.size() + static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                mData.push_back(static_cast<Stored>(values[i]));
        }
        return first;
    }
    // The value at `index`, or a default value when out of range.
    T GetAt(int index) const {
        return index >= 0 && static_cast<size_t>(index) < mData.size() ? T(mData[static_cast<size_t>(index)]) : T();
    }
    // Sets the value at `index`; false when out of range.
    bool SetAt(int index, const T& value) {
        if (index < 0 || static_cast<size_t>(index) >= mData.size())
            return false;
        mData[static_cast<size_t>(index)] = value;
        return true;
    }
    T operator[](int index) const { return GetAt(index); }

    // vector<bool> is packed and has no data(); flags are kept as bytes.
    using Stored = std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>;
    // Contiguous read access to the values (GetCount() of them).
    const Stored* GetStorage() const { return mData.data(); }
    size_t GetCapacity() const { return mData.capacity(); }

private:
    FbxArray<Stored> mData;
};

} // namespace fbxsdk
