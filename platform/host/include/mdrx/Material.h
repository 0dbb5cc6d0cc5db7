/*
 * Holds the surface values of a mesh as one object that is filled through a builder and then only
 * read. Scalars and colours are plain members, while texture data sits in arrays indexed by two
 * different enums: MapList picks a whole list of textures with its parallel list of keys, and
 * MapSlot picks the transform of a single map. The named getters are shorthands into those arrays,
 * so adding a kind of map means extending the enums, their counts and the getters together.
 */
#pragma once

#include "mdrx/Content.h"
#include "mdrx/Texture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// Placement of a texture map in UV space: translation (tu, tv), scale (su, sv), rotation rw.
struct TextureTransform {
    // The defaults form the identity: no shift, scale 1 and no rotation. A scale defaulting to 0
    // would collapse the map to a single point.
    double tu = 0.0;
    double tv = 0.0;
    double su = 1.0;
    double sv = 1.0;
    double rw = 0.0;
};

// Surface attributes of a mesh. Made by MaterialBuilder; immutable afterwards.
class Material : public Content {
public:
    // The texture lists of a material.
    enum MapList : int { BUMP_MAPS = 0, COLOR_MAPS = 1, NORMAL_MAPS = 2, OPACITY_MAPS = 3, SPECULAR_MAPS = 4 };
    // Sizes the texture and key arrays, so it must stay one above the highest MapList value (4 + 1
    // = 5).
    static constexpr int MAP_LIST_COUNT = 5;
    // The maps that carry a transform: the first entry of each list, and the second colour map.
    enum MapSlot : int {
        BUMP_MAP = 0,
        COLOR_MAP = 1,
        // From here on the slot numbers run one ahead of the list numbers: normal maps are list 2
        // but slot 3, specular maps list 4 but slot 5. Casting a MapList to a MapSlot therefore
        // picks the wrong transform.
        SECOND_COLOR_MAP = 2,
        NORMAL_MAP = 3,
        OPACITY_MAP = 4,
        SPECULAR_MAP = 5
    };
    static constexpr int MAP_SLOT_COUNT = 6;
    using TextureList = std::vector<std::shared_ptr<Texture>>;

    Material(); // the host's defaults (see MaterialBuilder)
    // Copies the lists but shares the textures, since the entries are shared pointers.
    Material(Material const&) = default;
    Material& operator=(Material const&) = default;
    ~Material() override;

    // The getters that return references point into this object, so the caller must keep the
    // material alive while using them.
    std::wstring const& getName() const { return mName; }
    std::vector<double> const& getAmbientColor() const { return mAmbient; }
    std::vector<double> const& getDiffuseColor() const { return mDiffuse; }
    std::vector<double> const& getSpecularColor() const { return mSpecular; }
    double getBumpValue() const { return mBumpValue; }
    double getOpacity() const { return mOpacity; }
    double getReflectivity() const { return mReflectivity; }
    double getShininess() const { return mShininess; }

    TextureList const& getBumpMaps() const { return mMaps[BUMP_MAPS]; }
    TextureList const& getColorMaps() const { return mMaps[COLOR_MAPS]; }
    TextureList const& getNormalMaps() const { return mMaps[NORMAL_MAPS]; }
    TextureList const& getOpacityMaps() const { return mMaps[OPACITY_MAPS]; }
    TextureList const& getSpecularMaps() const { return mMaps[SPECULAR_MAPS]; }
    // Checked access: a value cast from outside 0 to 4 throws std::out_of_range, whereas the named
    // getters index with constants known to fit.
    TextureList const& getMaps(MapList list) const { return mMaps.at(list); }
    // The keys the textures were resolved from, entry by entry.
    std::vector<std::wstring> const& getMapKeys(MapList list) const { return mKeys.at(list); }

    TextureTransform const& getMapTransform(MapSlot slot) const { return mTransforms.at(slot); }
    double getBumpMapTu() const { return mTransforms[BUMP_MAP].tu; }
    double getBumpMapTv() const { return mTransforms[BUMP_MAP].tv; }
    double getBumpMapSu() const { return mTransforms[BUMP_MAP].su; }
    double getBumpMapSv() const { return mTransforms[BUMP_MAP].sv; }
    double getBumpMapRw() const { return mTransforms[BUMP_MAP].rw; }
    double getColorMapTu() const { return mTransforms[COLOR_MAP].tu; }
    double getColorMapTv() const { return mTransforms[COLOR_MAP].tv; }
    double getColorMapSu() const { return mTransforms[COLOR_MAP].su; }
    double getColorMapSv() const { return mTransforms[COLOR_MAP].sv; }
    double getColorMapRw() const { return mTransforms[COLOR_MAP].rw; }
    // Readable even when there are fewer than two colour maps; a slot that was never set gives the
    // identity.
    double getSecondColorMapTu() const { return mTransforms[SECOND_COLOR_MAP].tu; }
    double getSecondColorMapTv() const { return mTransforms[SECOND_COLOR_MAP].tv; }
    double getSecondColorMapSu() const { return mTransforms[SECOND_COLOR_MAP].su; }
    double getSecondColorMapSv() const { return mTransforms[SECOND_COLOR_MAP].sv; }
    double getSecondColorMapRw() const { return mTransforms[SECOND_COLOR_MAP].rw; }
    double getNormalMapTu() const { return mTransforms[NORMAL_MAP].tu; }
    double getNormalMapTv() const { return mTransforms[NORMAL_MAP].tv; }
    double getNormalMapSu() const { return mTransforms[NORMAL_MAP].su; }
    double getNormalMapSv() const { return mTransforms[NORMAL_MAP].sv; }
    double getNormalMapRw() const { return mTransforms[NORMAL_MAP].rw; }
    double getOpacityMapTu() const { return mTransforms[OPACITY_MAP].tu; }
    double getOpacityMapTv() const { return mTransforms[OPACITY_MAP].tv; }
    double getOpacityMapSu() const { return mTransforms[OPACITY_MAP].su; }
    double getOpacityMapSv() const { return mTransforms[OPACITY_MAP].sv; }
    double getOpacityMapRw() const { return mTransforms[OPACITY_MAP].rw; }
    double getSpecularMapTu() const { return mTransforms[SPECULAR_MAP].tu; }
    double getSpecularMapTv() const { return mTransforms[SPECULAR_MAP].tv; }
    double getSpecularMapSu() const { return mTransforms[SPECULAR_MAP].su; }
    double getSpecularMapSv() const { return mTransforms[SPECULAR_MAP].sv; }
    double getSpecularMapRw() const { return mTransforms[SPECULAR_MAP].rw; }

    // Ordering by content: name, colours, values, transforms, then the texture lists
    // (an empty entry first, otherwise by the textures' own ordering) and their keys.
    virtual bool operator<(Material const& other) const;

private:
    // The class has no setters, so the builder needs this access to fill the private members.
    friend class MaterialBuilder;

    std::wstring mName;
    // The vector type does not fix a length; the three components of a colour are a rule kept by
    // the builder.
    std::vector<double> mAmbient;
    std::vector<double> mDiffuse;
    std::vector<double> mSpecular;
    // The four scalars have no initialisers here, so a constructor that does not copy must set
    // each of them.
    double mBumpValue;
    double mOpacity;
    double mReflectivity;
    double mShininess;
    std::array<TextureList, MAP_LIST_COUNT> mMaps;
    // Parallel to mMaps: key i of a list belongs to texture i of the same list, so both must
    // change together.
    std::array<std::vector<std::wstring>, MAP_LIST_COUNT> mKeys;
    // Indexed by MapSlot, not MapList. A third colour map, for instance, has no transform of its
    // own.
    std::array<TextureTransform, MAP_SLOT_COUNT> mTransforms;
};

} // namespace mdrx
