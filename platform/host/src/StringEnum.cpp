/*
 * Keeps small tables of id, value and label that are searched linearly in insertion order, so the
 * first of several duplicates wins. A table is sized at construction, filled by init or addItem,
 * then queried. The extension list beside it is joined or searched without regard to case.
 */
#include "mdrx/StringEnum.h"
#include "mdrx/FileExtensions.h"

#include <cwctype>

namespace mdrx {

namespace {
// Gives the getters that return references something that outlives the call when an id is missing.
std::wstring const EMPTY;
}

StringEnum::StringEnum(size_t count) : mCapacity(count) {
    mItems.reserve(count);
}

void StringEnum::addItem(int id, wchar_t const* value, wchar_t const* label) {
    mItems.push_back(Item{id, value != nullptr ? value : L"", label != nullptr ? label : L""});
}

// Reads exactly mCapacity entries without looking for a terminator, so the array must hold at
// least that many.
void StringEnum::init(PodItem const* items) {
    mItems.clear();
    if (items == nullptr)
        return;
    for (size_t i = 0; i < mCapacity; ++i)
        addItem(items[i].id, items[i].value, items[i].label);
}

StringEnum::Item const* StringEnum::find(int id) const {
    for (auto const& item : mItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

std::wstring const& StringEnum::getValueById(int id) const {
    Item const* item = find(id);
    return item != nullptr ? item->value : EMPTY;
}

// Null marks an unknown id, which getValueById cannot tell from an empty value.
wchar_t const* StringEnum::getCValueById(int id) const {
    Item const* item = find(id);
    return item != nullptr ? item->value.c_str() : nullptr;
}

std::wstring const& StringEnum::getLabelById(int id) const {
    Item const* item = find(id);
    return item != nullptr ? item->label : EMPTY;
}

int StringEnum::getIdByValue(wchar_t const* value) const {
    if (value == nullptr)
        return -1;
    for (auto const& item : mItems)
        if (item.value == value)
            return item.id;
    return -1;
}

// Each extension is followed by a separator, the last one too: png and jpg give "png;jpg;".
std::wstring FileExtensions::toString() const {
    std::wstring s;
    for (auto const& e : mExts) {
        s += e;
        s += L';';
    }
    return s;
}

bool FileExtensions::contains(std::wstring const& ext) const {
    for (auto const& e : mExts) {
        if (e.size() != ext.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < e.size() && same; ++i)
            same = std::towlower(e[i]) == std::towlower(ext[i]);
        if (same)
            return true;
    }
    return false;
}

} // namespace mdrx
