#pragma once

#include "mdrx/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace common {

// Walks the entries of a texture list that hold a valid texture. The list must
// outlive the enumerator; after next() answered true the current texture is (*textures)[index].
class ValidTextureEnumerator {
public:
    explicit ValidTextureEnumerator(std::vector<std::shared_ptr<mdrx::Texture>> const& list) : textures(&list) {}
    virtual ~ValidTextureEnumerator() = default;

    bool next();

    uint32_t index = 0xFFFFFFFFu;
    std::vector<std::shared_ptr<mdrx::Texture>> const* textures;
};

} // namespace common
