#pragma once

#include "mdrx/Material.h"

#include <string>

namespace common {

// Texture kinds of the export: 0 bump, 1 colour, 2 normal, 3 opacity, 4 specular maps.
class MaterialTextureHelper {
public:
    enum Kind : unsigned int { BUMP = 0, COLOR = 1, NORMAL = 2, OPACITY = 3, SPECULAR = 4 };

    // "uvSet" followed by the index: the UV set names of exported meshes and textures.
    static std::wstring getUVSetName(unsigned int index);

    // The material's UV transform of the texture at `index` of the kind's list: the first map of
    // each list and the second colour map have their own, every other one the identity.
    mdrx::TextureTransform getTransform(mdrx::Material const& material, unsigned int kind, unsigned int index) const;
    // The UV set of the texture at `index` of the kind's list.
    unsigned int getUVSet(unsigned int kind, unsigned int index) const;
};

} // namespace common
