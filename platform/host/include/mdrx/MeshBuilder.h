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
// of these adds a line to the warnings.
class MeshBuilder {
public:
    MeshBuilder();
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

    virtual std::shared_ptr<Mesh> createShared(std::wstring* warnings = nullptr) const;
    std::shared_ptr<Mesh> createSharedAndReset(std::wstring* warnings = nullptr);
    void reset();

private:
    struct Face {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> normals;
        std::array<std::vector<uint32_t>, Mesh::MAX_UV_SETS> uvs;
        std::vector<uint32_t> holes;
    };
    Face& face(uint32_t index);

    std::wstring mName;
    std::vector<double> mVertexCoords;
    std::vector<double> mNormalCoords;
    std::array<std::vector<double>, Mesh::MAX_UV_SETS> mUVCoords;
    std::vector<Face> mFaces;
};

} // namespace mdrx
