#pragma once

#include <string>

namespace common {

class MaterialTextureHelper {
public:
    // "uvSet" followed by the index: the UV set names of exported meshes and textures.
    static std::wstring getUVSetName(unsigned int index);
};

} // namespace common
