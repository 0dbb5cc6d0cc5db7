#pragma once

namespace mdr {

// Base of every object the host hands out through a create function; such
// objects are released only with destroy(), never with delete.
class Object {
public:
    virtual void destroy() const;

protected:
    Object() = default;
    Object(Object const&) = default;
    Object& operator=(Object const&) = default;
    virtual ~Object();
};

} // namespace mdr
