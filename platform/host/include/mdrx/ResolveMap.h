#pragma once

#include "mdr/ResolveMap.h"
#include "mdrx/URI.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mdrx {

// The host's resolve map: key -> URI text entries in the order they were added, and the
// host's key formats (see the README: anchored embedded keys, anchored relative keys).
class ResolveMap : public mdr::ResolveMap {
public:
    using Entry = std::pair<std::wstring, std::wstring>;

    // A map of the entries (for a key given twice the first counts); released with destroy().
    static ResolveMap* create(std::vector<Entry> entries);

    wchar_t const* const* getKeys(size_t* count, mdr::Status* stat = nullptr) const override;
    wchar_t const* getString(wchar_t const* key, mdr::Status* stat = nullptr) const override;

    // The map's URI for the key when the map has it, otherwise the key itself taken as a URI
    // (an anchored key has its asset part resolved through the map first); never null, an
    // invalid URI when the key is no URI. The map may be null.
    static std::shared_ptr<URI> resolveKeyWithURIFallback(mdr::ResolveMap const* map, std::wstring const& key);
    // The key of the file `embeddedName` embedded in the asset `assetKey`.
    static std::wstring anchorEmbeddedKey(std::wstring const& assetKey, std::wstring const& embeddedName);
    // The key of `path` taken relative to the folder of the asset `assetKey` (the map may be null).
    static std::wstring anchorRelativeKey(mdr::ResolveMap const* map, std::wstring const& assetKey,
                                          std::wstring const& path);

protected:
    explicit ResolveMap(std::vector<Entry> entries);
    ~ResolveMap() override;

private:
    std::vector<Entry> mEntries;
    std::vector<wchar_t const*> mKeys;
};

} // namespace mdrx
