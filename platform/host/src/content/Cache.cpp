/*
 * Maps pairs of content type and URI to shared content in memory, guarded by one mutex. Entries
 * stay until they are replaced or cleared, as nothing here limits their number. isCached spares
 * callers the tests for a null cache or URI.
 */
#include "mdr/Cache.h"
#include "mdrx/DataBackend.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace mdr {
namespace {

class CacheImpl final : public Cache {
public:
    void insert(ContentType type, wchar_t const* uri, std::shared_ptr<mdrx::Content> content) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries[Key(type, uri != nullptr ? uri : L"")] = std::move(content);
    }
    std::shared_ptr<mdrx::Content> get(ContentType type, wchar_t const* uri) const override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEntries.find(Key(type, uri != nullptr ? uri : L""));
        // The shared_ptr is copied under the lock, so the content stays alive for the caller after
        // a clear.
        return it != mEntries.end() ? it->second : nullptr;
    }
    // Takes no lock itself: get does, and a std::mutex must not be locked twice by one thread. An
    // entry holding null counts as absent.
    bool contains(ContentType type, wchar_t const* uri) const override { return get(type, uri) != nullptr; }
    void clear() override {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
    }

private:
    using Key = std::pair<ContentType, std::wstring>;
    mutable std::mutex mMutex;
    std::map<Key, std::shared_ptr<mdrx::Content>> mEntries;
};

} // namespace

Cache* Cache::create(Status* stat) {
    if (stat != nullptr)
        *stat = STATUS_OK;
    return new CacheImpl();
}

} // namespace mdr

namespace mdrx {
namespace DataBackend {

bool isCached(mdr::Cache* cache, mdr::ContentType type, std::shared_ptr<URI> const& uri) {
    return cache != nullptr && uri && cache->contains(type, uri->wstring().c_str());
}

} // namespace DataBackend
} // namespace mdrx
