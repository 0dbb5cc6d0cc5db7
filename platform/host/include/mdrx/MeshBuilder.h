#pragma once

#include "mdrx/Mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mdrx {

// Collects a mesh face by face. Coordinates are appended (x, y, z per vertex or
// normal, u, v per UV entry); faces take their corners' indices one by one.
// createShared checks the indices: a face with a vertex index out of range is
// dropped, normal or UV indices that are out of range or do not match the face's
// corner count are dropped for that face, and invalid hole links are dropped; each
// of these adds a line to the warnings. Materials and each face's material index are
// kept as given; createShared warns about an index beyond the materials only when the
// mesh has at least one material.
//
// Faces are held as flat arrays (offsets and indices per kind), the form of the mesh itself:
// a mesh made from a builder shares its arrays until the builder changes again, and a builder
// made from a mesh takes over the mesh's arrays when it is the last to hold them.
class MeshBuilder {
public:
    MeshBuilder();
    // A builder holding a copy of the mesh (name, coordinates, faces, holes, normals, UVs,
    // materials, face material indices) with its vertices transformed by the 16 values of
    // `transformation`: four rows of four, a point (x, y, z, 1) taken as a row vector times
    // the matrix (translation in values 12 to 14). Normals go through the inverse transpose
    // of the 3x3 part and are re-normalised. Other than 16 values throw std::invalid_argument.
    MeshBuilder(Mesh const& mesh, std::vector<double> const& transformation);
    MeshBuilder(MeshBuilder const& other);
    MeshBuilder& operator=(MeshBuilder const& other);
    virtual ~MeshBuilder();

    void setName(std::wstring const& name);
    void addVertexCoords(std::vector<double> const& coords);
    void addNormalCoords(std::vector<double> const& coords);
    // uvSet below Mesh::MAX_UV_SETS; others throw std::out_of_range.
    void addUVCoords(uint32_t uvSet, std::vector<double> const& coords);
    // The same, taking over the list (no copy when the builder holds none yet).
    void addVertexCoords(std::vector<double>&& coords);
    void addNormalCoords(std::vector<double>&& coords);
    void addUVCoords(uint32_t uvSet, std::vector<double>&& coords);

    // Answers the new face's index: 0, 1, 2 and so on.
    uint32_t addFace();
    // These are called for every corner of every face, so their common case is inline.
    void addFaceVertexIndex(uint32_t face, uint32_t index);
    void addFaceNormalIndex(uint32_t face, uint32_t index);
    void addFaceUVIndex(uint32_t face, uint32_t uvSet, uint32_t index);
    // Makes holeFace a hole of face.
    void addFaceHoleIndex(uint32_t face, uint32_t holeFace);

    void addMaterial(std::shared_ptr<Material> material);
    void resetMaterials();
    // The face's index into the materials; it may be set before that material is added.
    void setFaceMaterialIndex(uint32_t face, uint32_t materialIndex);

    // Not for several threads at once on one builder: it finishes the builder's arrays.
    virtual std::shared_ptr<Mesh> createShared(std::wstring* warnings = nullptr) const;
    std::shared_ptr<Mesh> createSharedAndReset(std::wstring* warnings = nullptr);
    void reset();

private:
    // Index kinds: vertices, normals, the UV sets, holes.
    static constexpr uint32_t KIND_VERTEX = 0, KIND_NORMAL = 1, KIND_UV = 2, KIND_HOLE = KIND_UV + Mesh::MAX_UV_SETS,
                              KIND_COUNT = KIND_HOLE + 1;
    // An index given to a face after a later face got one of the same kind.
    using Late = std::pair<uint32_t, uint32_t>;

    void prepareChange() const;
    void takeBase() const;
    void own() const;
    void finishArrays() const;
    [[noreturn]] static void throwNoFace(uint32_t face);
    std::pair<std::vector<uint32_t>*, std::vector<uint32_t>*> arraysOf(uint32_t kind) const;
    // Whether the builder's own arrays take changes as they are (its common state).
    bool open() const { return !mComplete && !mBase; }
    static bool appendInPlace(std::vector<uint32_t>& offsets, std::vector<uint32_t>& indices, uint32_t face,
                              uint32_t index);
    // The cases the inline operations leave: the first change after a mesh was made from the
    // builder or the builder from a mesh, a face out of range, an array without room.
    uint32_t addFaceSlow();
    void setFaceMaterialIndexSlow(uint32_t face, uint32_t materialIndex);
    void addIndex(uint32_t kind, uint32_t face, uint32_t index);
    void addFaceUVIndexSlow(uint32_t face, uint32_t uvSet, uint32_t index);

    std::wstring mName;
    // The arrays as a mesh holds them (face offsets padded by finishArrays). Only a complete
    // builder shares them, with the meshes made from it; it copies them before it changes.
    mutable std::shared_ptr<Mesh::Data> mData;
    // Set for a builder made from a mesh until its arrays are needed: every array but the
    // materials is that mesh's, the coordinates still to be transformed by mTransform.
    mutable std::shared_ptr<Mesh::Data const> mBase;
    mutable std::vector<double> mTransform;
    mutable std::array<std::vector<Late>, KIND_COUNT> mLate;
    // mData is a complete mesh, possibly shared, until the next change.
    mutable bool mComplete = false;
};

// An index for the last face that has indices of its kind, or for the face after it, with room for
// it: what nearly every index is.
inline bool MeshBuilder::appendInPlace(std::vector<uint32_t>& offsets, std::vector<uint32_t>& indices, uint32_t face,
                                       uint32_t index) {
    if (indices.size() == indices.capacity())
        return false;
    if (size_t(face) + 2 == offsets.size()) {
        indices.push_back(index);
        offsets.back() = static_cast<uint32_t>(indices.size());
        return true;
    }
    if (size_t(face) + 1 != offsets.size() || offsets.size() == offsets.capacity())
        return false;
    indices.push_back(index);
    offsets.push_back(static_cast<uint32_t>(indices.size()));
    return true;
}

inline uint32_t MeshBuilder::addFace() {
    std::vector<uint32_t>& faces = mData->faceMaterials;
    if (!open() || faces.size() == faces.capacity())
        return addFaceSlow();
    faces.push_back(0);
    return static_cast<uint32_t>(faces.size() - 1);
}

inline void MeshBuilder::setFaceMaterialIndex(uint32_t face, uint32_t materialIndex) {
    std::vector<uint32_t>& faces = mData->faceMaterials;
    if (open() && face < faces.size())
        faces[face] = materialIndex;
    else
        setFaceMaterialIndexSlow(face, materialIndex);
}

inline void MeshBuilder::addFaceVertexIndex(uint32_t face, uint32_t index) {
    Mesh::Data& d = *mData;
    if (!open() || face >= d.faceMaterials.size() || !appendInPlace(d.vertexOffsets, d.vertexIndices, face, index))
        addIndex(KIND_VERTEX, face, index);
}

inline void MeshBuilder::addFaceNormalIndex(uint32_t face, uint32_t index) {
    Mesh::Data& d = *mData;
    if (!open() || face >= d.faceMaterials.size() || !appendInPlace(d.normalOffsets, d.normalIndices, face, index))
        addIndex(KIND_NORMAL, face, index);
}

inline void MeshBuilder::addFaceUVIndex(uint32_t face, uint32_t uvSet, uint32_t index) {
    Mesh::Data& d = *mData;
    if (!open() || face >= d.faceMaterials.size() || uvSet >= d.uvOffsets.size() ||
        !appendInPlace(d.uvOffsets[uvSet], d.uvIndices[uvSet], face, index))
        addFaceUVIndexSlow(face, uvSet, index);
}

} // namespace mdrx
