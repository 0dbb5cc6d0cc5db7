#pragma once

#include "mdr/Object.h"

#include <memory>

namespace mdrx {
namespace MDRUtils {

// Releases host objects through their destroy operation.
struct ObjectDestroyer {
    void operator()(mdr::Object const* o) const {
        if (o != nullptr)
            o->destroy();
    }
};

// Shared ownership of a host object that must be released with destroy().
template <typename T> class ObjectPtr : public std::shared_ptr<T> {
public:
    ObjectPtr() = default;
    ObjectPtr(std::nullptr_t) {}
    explicit ObjectPtr(T* p) : std::shared_ptr<T>(p, ObjectDestroyer()) {}
    void reset(T* p = nullptr) { std::shared_ptr<T>::reset(p, ObjectDestroyer()); }
};

} // namespace MDRUtils
} // namespace mdrx
