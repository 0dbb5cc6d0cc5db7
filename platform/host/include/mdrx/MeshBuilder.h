#pragma once

#include "mdrx/Mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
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
class MeshBuilder {
public:
    MeshBuilder();
    // A builder holding a copy of the mesh (name, coordinates, faces, holes, normals, UVs,
    // materials, face material indices) with its vertices transformed by the 16 values of
    // `transformation`: four rows of four, a point (x, y, z, 1) taken as a row vector times
    // the matrix (translation in values 12 to 14). Normals go through the inverse transpose
    // of the 3x3 part and are re-normalised. Other than 16 values throw std::invalid_argument.
    MeshBuilder(Mesh const& mesh, std::vector<double> const& transformation);
    virtual ~MeshBuilder();

    void setName(std::wstring const& name);
    void addVertexCoords(std::vector<double> const& coords);
    void addNormalCoords(std::vector<double> const& coords);
    // uvSet below Mesh::MAX_UV_SETS; others throw std::out_of_range.
    void addUVCoords(uint32_t uvSet, std::vector<double> const& coords);

    // Answers the new face's index: 0, 1, 2 and so on.
    uint32_t addFace();
    void addFaceVertexIndex(uint32_t face, uint32_t index);
    void addFaceNormalIndex(uint32_t face, uint32_t index);
    void addFaceUVIndex(uint32_t face, uint32_t uvSet, uint32_t index);
    // Makes holeFace a hole of face.
    void addFaceHoleIndex(uint32_t face, uint32_t holeFace);

    void addMaterial(std::shared_ptr<Material> material);
    void resetMaterials();
    // The face's index into the materials; it may be set before that material is added.
    void setFaceMaterialIndex(uint32_t face, uint32_t materialIndex);

    virtual std::shared_ptr<Mesh> createShared(std::wstring* warnings = nullptr) const;
    std::shared_ptr<Mesh> createSharedAndReset(std::wstring* warnings = nullptr);
    void reset();

private:
    struct Face {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> normals;
        std::array<std::vector<uint32_t>, Mesh::MAX_UV_SETS> uvs;
        std::vector<uint32_t> holes;
        uint32_t material = 0;
    };
    Face& face(uint32_t index);

    std::wstring mName;
    std::vector<double> mVertexCoords;
    std::vector<double> mNormalCoords;
    std::array<std::vector<double>, Mesh::MAX_UV_SETS> mUVCoords;
    std::vector<Face> mFaces;
    std::vector<std::shared_ptr<Material>> mMaterials;
};

} // namespace mdrx
