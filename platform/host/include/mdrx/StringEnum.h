#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mdrx {

// A list of (id, value, label) items; values are what option maps hold,
// labels the text that goes with them.
class StringEnum {
public:
    struct PodItem {
        int id;
        wchar_t const* value;
        wchar_t const* label;
    };

    StringEnum() = default;
    // Reserves room for `count` items that init() fills.
    explicit StringEnum(size_t count);

    void addItem(int id, wchar_t const* value, wchar_t const* label);
    // Fills the enumeration from `items`, as many as given to the constructor.
    void init(PodItem const* items);

    size_t size() const { return mItems.size(); }
    int getIdByIndex(size_t index) const { return mItems.at(index).id; }
    // Unknown ids answer an empty text (or null for the C form).
    std::wstring const& getValueById(int id) const;
    wchar_t const* getCValueById(int id) const;
    std::wstring const& getLabelById(int id) const;
    // -1 when the value is not in the list.
    int getIdByValue(wchar_t const* value) const;

private:
    struct Item {
        int id;
        std::wstring value;
        std::wstring label;
    };
    Item const* find(int id) const;

    size_t mCapacity = 0;
    std::vector<Item> mItems;
};

} // namespace mdrx
