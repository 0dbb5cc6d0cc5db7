#pragma once

#include "mdrx/Mesh.h"

#include <cstdint>
#include <vector>

namespace mdrx {

// The flat arrays behind a mesh. Per face i, its indices of a kind are
// indices[offsets[i] .. offsets[i + 1]); every offsets array has one entry per face plus one.
struct Mesh::Data {
    std::vector<double> vertexCoords;
    std::vector<double> normalCoords;
    std::vector<std::vector<double>> uvCoords; // one entry per UV set
    std::vector<uint32_t> vertexOffsets{0};
    std::vector<uint32_t> vertexIndices;
    std::vector<uint32_t> normalOffsets{0};
    std::vector<uint32_t> normalIndices;
    std::vector<std::vector<uint32_t>> uvOffsets; // one entry per UV set
    std::vector<std::vector<uint32_t>> uvIndices;
    std::vector<uint32_t> holeOffsets{0};
    std::vector<uint32_t> holeIndices;
    std::vector<int32_t> encircling;
    uint32_t holesCount = 0;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<uint32_t> faceMaterials; // one per face

    uint32_t faceCount() const { return static_cast<uint32_t>(encircling.size()); }
};

} // namespace mdrx
