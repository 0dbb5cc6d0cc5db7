#include "MaterialTextureHelper.h"

#include <fbxsdk.h>

#include <cstdio>

namespace common {

std::wstring MaterialTextureHelper::getUVSetName(unsigned int index) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "uvSet%u", index);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

mdrx::TextureTransform MaterialTextureHelper::getTransform(mdrx::Material const& m, unsigned int kind,
                                                           unsigned int index) const {
    mdrx::TextureTransform t;
    auto read = [&t](double tu, double tv, double su, double sv, double rw) {
        t.tu = tu;
        t.tv = tv;
        t.su = su;
        t.sv = sv;
        t.rw = rw;
    };
    if (kind == BUMP && index == 0)
        read(m.getBumpMapTu(), m.getBumpMapTv(), m.getBumpMapSu(), m.getBumpMapSv(), m.getBumpMapRw());
    else if (kind == COLOR && index == 0)
        read(m.getColorMapTu(), m.getColorMapTv(), m.getColorMapSu(), m.getColorMapSv(), m.getColorMapRw());
    else if (kind == COLOR && index == 1)
        read(m.getSecondColorMapTu(), m.getSecondColorMapTv(), m.getSecondColorMapSu(), m.getSecondColorMapSv(),
             m.getSecondColorMapRw());
    else if (kind == NORMAL && index == 0)
        read(m.getNormalMapTu(), m.getNormalMapTv(), m.getNormalMapSu(), m.getNormalMapSv(), m.getNormalMapRw());
    else if (kind == OPACITY && index == 0)
        read(m.getOpacityMapTu(), m.getOpacityMapTv(), m.getOpacityMapSu(), m.getOpacityMapSv(), m.getOpacityMapRw());
    else if (kind == SPECULAR && index == 0)
        read(m.getSpecularMapTu(), m.getSpecularMapTv(), m.getSpecularMapSu(), m.getSpecularMapSv(),
             m.getSpecularMapRw());
    return t;
}

unsigned int MaterialTextureHelper::getUVSet(unsigned int kind, unsigned int index) const {
    if (kind >= textureKindSlots().size())
        return 0;
    TextureKindSlots const& slots = textureKindSlots()[kind];
    return index == 1 ? slots.exportSecondSlot : slots.exportSlot;
}

std::array<TextureKindSlots, 5> const& textureKindSlots() {
    using K = MaterialTextureHelper;
    using M = fbxsdk::FbxSurfaceMaterial;
    static std::array<TextureKindSlots, 5> const slots = {{
        {K::BUMP, M::sBump, 1, 1, 1, 1},
        {K::COLOR, M::sDiffuse, 0, 2, 0, 2},
        {K::NORMAL, M::sNormalMap, 5, 5, 5, 5},
        {K::OPACITY, M::sTransparentColor, 4, 4, NOT_IMPORTED, NOT_IMPORTED},
        {K::SPECULAR, M::sSpecular, 3, 3, 3, 3},
    }};
    return slots;
}

} // namespace common
