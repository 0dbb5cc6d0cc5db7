#pragma once

#include "mdrx/Material.h"

#include <array>
#include <cstdint>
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

// Where the textures of one kind go: the FBX material property they are connected to, and
// their UV slot (the number of the host mesh's UV set) on export and on import. The second
// slot is that of later colour maps: on export the texture at index 1 only, on import every
// texture after the first whose UV set the mesh has. Import spreads the UV sets by the other
// four kinds only, so it never fills the opacity maps' slot.
struct TextureKindSlots {
    MaterialTextureHelper::Kind kind;
    char const* property;
    uint32_t exportSlot;
    uint32_t exportSecondSlot;
    int32_t importSlot; // NOT_IMPORTED: the kind's textures choose no UV slot on import
    int32_t importSecondSlot;
};

constexpr int32_t NOT_IMPORTED = -1;

// One row per kind, in kind order.
std::array<TextureKindSlots, 5> const& textureKindSlots();

} // namespace common
