#pragma once

#include "mdrx/Content.h"
#include "mdrx/Material.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// An immutable polygon mesh. Faces list their corners as indices into the vertex
// coordinates (x, y, z per vertex), optionally into the normal coordinates and into the
// coordinates (u, v per entry) of each UV set. A hole is a face of its own whose
// encircling face lists it among its holes. Index getters of a face answer null when
// the face has no such indices; a face index out of range throws std::out_of_range.
// Each face names one of the mesh's materials by its index.
class Mesh : public Content {
public:
    static constexpr uint32_t MAX_UV_SETS = 6;
    struct Data;

    Mesh(); // no name, no faces
    Mesh(std::wstring name, std::shared_ptr<Data const> data);
    ~Mesh() override;

    std::wstring const& getName() const { return mName; }
    std::vector<double> const& getVertexCoords() const;
    std::vector<double> const& getVertexNormalsCoords() const;
    // Empty for a set that holds no coordinates or lies beyond getUVSetsCount().
    std::vector<double> const& getUVCoords(size_t uvSet) const;

    // Hole faces included.
    uint32_t getFaceCount() const;
    // The number of faces that are holes.
    uint32_t getHolesCount() const;
    uint32_t getUVSetsCount() const;

    uint32_t getFaceVertexCount(size_t face) const;
    uint32_t const* getFaceVertexIndices(size_t face) const;
    // 0, or the face's vertex count.
    uint32_t getFaceVertexNormalCount(size_t face) const;
    uint32_t const* getFaceVertexNormalIndices(size_t face) const;
    // 0, or the face's vertex count.
    uint32_t getFaceUVCount(size_t face, size_t uvSet) const;
    uint32_t const* getFaceUVIndices(size_t face, size_t uvSet) const;
    uint32_t getFaceHolesCount(size_t face) const;
    uint32_t const* getFaceHolesIndices(size_t face) const;
    // The face a hole lies in; negative for a face that is not a hole.
    int32_t getFaceEncirclingFace(size_t face) const;

    std::vector<std::shared_ptr<Material>> const& getMaterials() const;
    // The index into getMaterials() of the face's material (0 when none was set); it may lie
    // beyond the list when the mesh was built so.
    uint32_t getFaceMaterialIndex(size_t face) const;

    // Bytes the mesh holds: its arrays as allocated, its name and its own records.
    size_t getMemoryFootprint() const;

private:
    friend class MeshBuilder;
    void checkFace(size_t face) const;
    [[noreturn]] static void throwFaceOutOfRange();
    static uint32_t count(std::vector<uint32_t> const& offsets, size_t face);
    static uint32_t const* indices(std::vector<uint32_t> const& offsets, std::vector<uint32_t> const& idx, size_t face);

    std::wstring mName;
    std::shared_ptr<Data const> mData;
};

} // namespace mdrx

#include "mdrx/MeshData.h" // the inline getters
