#include "MaterialTextureHelper.h"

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
    switch (kind) {
    case BUMP:
        return 1;
    case COLOR:
        return index == 1 ? 2 : 0;
    case NORMAL:
        return 5;
    case OPACITY:
        return 4;
    case SPECULAR:
        return 3;
    default:
        return 0;
    }
}

} // namespace common
