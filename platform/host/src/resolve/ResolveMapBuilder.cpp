/*
 * Collects pairs of key and URI in the order in which the keys were first added. Each map is
 * created from a copy of the entries, so later additions do not alter it.
 */
#include "mdr/ResolveMapBuilder.h"

#include "mdrx/ResolveMap.h"

#include <map>
#include <string>
#include <vector>

namespace mdr {
namespace {

class ResolveMapBuilderImpl final : public ResolveMapBuilder {
public:
    Status addEntry(wchar_t const* key, wchar_t const* uri, int replace) override {
        if (key == nullptr || uri == nullptr)
            return STATUS_INVALID_ARGUMENT;
        auto found = mIndex.find(key);
        if (found == mIndex.end()) {
            // Must run before the entry is added, since the old size is the new entry's position.
            mIndex.emplace(key, mEntries.size());
            mEntries.emplace_back(key, uri);
        } else if (replace != 0) {
            // The entry keeps its place; with replace at 0 the old URI stays and the call still
            // succeeds.
            mEntries[found->second].second = uri;
        }
        return STATUS_OK;
    }

    ResolveMap const* createResolveMap(Status* stat) const override {
        if (stat != nullptr)
            *stat = STATUS_OK;
        return mdrx::ResolveMap::create(mEntries);
    }

private:
    std::vector<mdrx::ResolveMap::Entry> mEntries;
    std::map<std::wstring, size_t> mIndex;
};

} // namespace

ResolveMapBuilder* ResolveMapBuilder::create(Status* stat) {
    if (stat != nullptr)
        *stat = STATUS_OK;
    return new ResolveMapBuilderImpl();
}

} // namespace mdr
