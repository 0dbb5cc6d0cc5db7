#include "MaterialUtils.h"

#include <boost/functional/hash.hpp>

namespace util {
namespace detail {

std::size_t hash_value(ShaderContainer const& c) {
    std::size_t h = boost::hash_value(c.name);
    boost::hash_combine(h, c.attributes.get());
    boost::hash_combine(h, c.defaults.get());
    boost::hash_combine(h, c.flags);
    return h;
}

bool MaterialContainer::operator==(MaterialContainer const& o) const {
    for (int i = 0; i < 7; ++i)
        if (values[i] != o.values[i])
            return false;
    return shader == o.shader && flags == o.flags;
}

std::size_t hash_value(MaterialContainer const& c) {
    std::size_t h = hash_value(c.shader.container.get());
    for (auto const& v : c.values)
        boost::hash_combine(h, v.get());
    boost::hash_combine(h, c.flags);
    return h;
}

namespace {
// Sets up both pools when the plug-in is loaded; this makes the intermodule
// holder create (or attach to) the process's shared-memory segment.
Pooled<ShaderContainer>::initializer shaderPoolInit;
} // namespace

} // namespace detail

std::vector<double> const MaterialTypes::FLOAT_ZERO3{0.0, 0.0, 0.0};
std::vector<double> const MaterialTypes::FLOAT_ONE3{1.0, 1.0, 1.0};
std::vector<int> const MaterialTypes::INT_ONE_TWO{0, 1};
std::wstring const MaterialTypes::DEFAULT_STRING;
std::shared_ptr<Texture const> const MaterialTypes::DEFAULT_TEXTURE = std::make_shared<SimpleTexture>();

namespace detail {
namespace {
Pooled<MaterialContainer>::initializer materialPoolInit;
} // namespace
} // namespace detail

} // namespace util
