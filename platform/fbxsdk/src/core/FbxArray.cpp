#include <fbxsdk/core/FbxArray.h>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace fbxsdk::detail {

void TakePages(void* p, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    // Without it (an older system) the pages come as they are written.
    if (last >= first + 2 * page)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace fbxsdk::detail
