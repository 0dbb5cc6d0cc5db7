#pragma once

#include "mdrx/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mdrx {

// The flat arrays behind a mesh. Per face i, its indices of a kind are
// indices[offsets[i] .. offsets[i + 1]); every offsets array has one entry per face plus one.
// An empty normal or UV offsets array stands for vertexOffsets (every face has those indices,
// one per corner); empty hole arrays stand for a mesh without holes.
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
    // Set by the mesh builder on arrays it has checked: they make a mesh as they are (encircling and
    // holesCount filled in), and no face's material index is above maxFaceMaterial. A copy of such a
    // mesh that changes only its coordinates' placement and its materials needs no new check.
    bool checked = false;
    uint32_t maxFaceMaterial = 0;

    uint32_t faceCount() const { return static_cast<uint32_t>(vertexOffsets.size() - 1); }
    std::vector<uint32_t> const& offsetsOr(std::vector<uint32_t> const& offsets) const {
        return offsets.empty() ? vertexOffsets : offsets;
    }
    // Writes out the offsets that empty normal and UV offsets stand for, for code that edits the
    // arrays themselves. Empty hole arrays and encircling stay so: a mesh without holes.
    void expandShared() {
        if (faceCount() == 0)
            return;
        if (normalOffsets.empty())
            normalOffsets = vertexOffsets;
        for (auto& o : uvOffsets)
            if (o.empty())
                o = vertexOffsets;
    }
};

// The per-face getters are read for every face of every mesh an encoder writes, so they are
// inline; only a face out of range leaves them.
inline void Mesh::checkFace(size_t face) const {
    if (face >= mData->faceCount())
        throwFaceOutOfRange();
}

inline uint32_t Mesh::count(std::vector<uint32_t> const& offsets, size_t face) {
    return offsets[face + 1] - offsets[face];
}

inline uint32_t const* Mesh::indices(std::vector<uint32_t> const& offsets, std::vector<uint32_t> const& idx,
                                     size_t face) {
    return count(offsets, face) == 0 ? nullptr : idx.data() + offsets[face];
}

inline uint32_t Mesh::getFaceCount() const {
    return mData->faceCount();
}

inline uint32_t Mesh::getHolesCount() const {
    return mData->holesCount;
}

inline uint32_t Mesh::getUVSetsCount() const {
    return static_cast<uint32_t>(mData->uvCoords.size());
}

inline uint32_t Mesh::getFaceVertexCount(size_t face) const {
    checkFace(face);
    return count(mData->vertexOffsets, face);
}

inline uint32_t const* Mesh::getFaceVertexIndices(size_t face) const {
    checkFace(face);
    return indices(mData->vertexOffsets, mData->vertexIndices, face);
}

inline uint32_t Mesh::getFaceVertexNormalCount(size_t face) const {
    checkFace(face);
    return count(mData->offsetsOr(mData->normalOffsets), face);
}

inline uint32_t const* Mesh::getFaceVertexNormalIndices(size_t face) const {
    checkFace(face);
    return indices(mData->offsetsOr(mData->normalOffsets), mData->normalIndices, face);
}

inline uint32_t Mesh::getFaceUVCount(size_t face, size_t uvSet) const {
    checkFace(face);
    return uvSet < mData->uvOffsets.size() ? count(mData->offsetsOr(mData->uvOffsets[uvSet]), face) : 0;
}

inline uint32_t const* Mesh::getFaceUVIndices(size_t face, size_t uvSet) const {
    checkFace(face);
    return uvSet < mData->uvOffsets.size()
               ? indices(mData->offsetsOr(mData->uvOffsets[uvSet]), mData->uvIndices[uvSet], face)
               : nullptr;
}

inline uint32_t Mesh::getFaceHolesCount(size_t face) const {
    checkFace(face);
    return mData->holeOffsets.empty() ? 0 : count(mData->holeOffsets, face);
}

inline uint32_t const* Mesh::getFaceHolesIndices(size_t face) const {
    checkFace(face);
    return mData->holeOffsets.empty() ? nullptr : indices(mData->holeOffsets, mData->holeIndices, face);
}

inline int32_t Mesh::getFaceEncirclingFace(size_t face) const {
    checkFace(face);
    return mData->encircling.empty() ? -1 : mData->encircling[face];
}

} // namespace mdrx
