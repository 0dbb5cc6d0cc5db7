/*
 * Thread-safe reference count that starts at zero and ends the object's life.
 */
#include "Unknown.h"

namespace vorel {

void Unknown::AddRef() {
    ref_count_.fetch_add(1, std::memory_order_relaxed);
}

bool Unknown::Release() {
    // fetch_sub yields the previous count, so 1 marks the last reference.
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

bool Unknown::HasOneRef() const {
    return ref_count_.load(std::memory_order_acquire) == 1;
}

bool Unknown::HasAtLeastOneRef() const {
    return ref_count_.load(std::memory_order_acquire) != 0;
}

} // namespace vorel
