#pragma once

namespace common {

// Orders shared pointers by the host objects they point to; an empty pointer comes first.
template <typename P> struct DeRefLess {
    bool operator()(P const& a, P const& b) const {
        if (!a)
            return static_cast<bool>(b);
        if (!b)
            return false;
        return *a < *b;
    }
};

} // namespace common
