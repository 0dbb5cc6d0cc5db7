/*
 * Supplies an interface's counting methods from one atomic count and deletes the object when the
 * last reference goes.
 */
#pragma once

#include <atomic>
#include <cstdint>

namespace cef_impl {

// Reference counting for the library's own implementations of the interfaces.
template <class Interface> class RefCounted : public Interface {
public:
    void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
    bool Release() override {
        // fetch_sub returns the old count, so 1 means this was the last reference; acq_rel makes
        // other threads' earlier writes visible before the delete.
        if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    bool HasOneRef() const override { return count_.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const override { return count_.load(std::memory_order_acquire) != 0; }

protected:
    ~RefCounted() override = default;

private:
    // Starts at 0, so a new object has no owner until something calls AddRef.
    std::atomic<std::int32_t> count_{0};
};

} // namespace cef_impl
