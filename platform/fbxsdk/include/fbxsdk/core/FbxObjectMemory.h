#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <utility>

namespace fbxsdk::detail {

// Ends an object that was placed in a memory resource (a manager's object memory).
struct ResourceDelete {
    std::pmr::memory_resource* memory = nullptr;
    size_t size = 0;
    size_t alignment = 0;

    template <class T> void operator()(T* p) const {
        // The whole object's address, also when it is held by a base class.
        void* whole = p;
        if constexpr (std::is_polymorphic_v<T>)
            whole = dynamic_cast<void*>(p);
        p->~T();
        memory->deallocate(whole, size, alignment);
    }
};

template <class T> using ResourcePtr = std::unique_ptr<T, ResourceDelete>;

// Makes a T in `memory`; `make` constructs it at the place it is given (a caller that may use a
// protected constructor does so there).
template <class T, class Make> ResourcePtr<T> PlaceIn(std::pmr::memory_resource* memory, Make make) {
    void* place = memory->allocate(sizeof(T), alignof(T));
    try {
        return ResourcePtr<T>(make(place), ResourceDelete{memory, sizeof(T), alignof(T)});
    } catch (...) {
        memory->deallocate(place, sizeof(T), alignof(T));
        throw;
    }
}

} // namespace fbxsdk::detail
