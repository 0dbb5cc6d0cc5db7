#pragma once

// Shared material value types, pooled process-wide so that equal values are
// stored once across every module of the process that uses them.

#include <boost/flyweight.hpp>
#include <boost/flyweight/intermodule_holder.hpp>

#include <memory>
#include <string>
#include <vector>

namespace util {

class Texture {
public:
    virtual std::shared_ptr<void const> getPixeldata() const = 0;
    virtual ~Texture() = default;

    std::wstring uri;
    bool hasAlpha = false;
    std::shared_ptr<void const> info;
};

class SimpleTexture : public Texture {
public:
    std::shared_ptr<void const> getPixeldata() const override { return pixels; }

    std::shared_ptr<void const> pixels;
};

namespace detail {

class ShaderContainer {
public:
    virtual ~ShaderContainer() = default;
    bool operator==(ShaderContainer const& o) const {
        return name == o.name && attributes == o.attributes && defaults == o.defaults && flags == o.flags;
    }

    std::wstring name;
    std::shared_ptr<void const> attributes;
    std::shared_ptr<void const> defaults;
    unsigned flags = 0;
};
std::size_t hash_value(ShaderContainer const& c);

template <typename T>
using Pooled = boost::flyweight<T, boost::flyweights::hashed_factory<>, boost::flyweights::refcounted,
                                boost::flyweights::simple_locking, boost::flyweights::intermodule_holder>;

} // namespace detail

class Shader {
public:
    virtual ~Shader() = default;
    bool operator==(Shader const& o) const { return container == o.container; }

    detail::Pooled<detail::ShaderContainer> container;
};

namespace detail {

class MaterialContainer {
public:
    bool operator==(MaterialContainer const& o) const;

    Shader shader;
    std::shared_ptr<void const> values[7];
    unsigned flags = 0;
};
std::size_t hash_value(MaterialContainer const& c);

} // namespace detail

// Process-wide defaults of the material values.
struct MaterialTypes {
    static std::shared_ptr<Texture const> const DEFAULT_TEXTURE;
    static std::wstring const DEFAULT_STRING;
    static std::vector<int> const INT_ONE_TWO;
    static std::vector<double> const FLOAT_ONE3;
    static std::vector<double> const FLOAT_ZERO3;
};

} // namespace util
