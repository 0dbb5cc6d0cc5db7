#pragma once

#include "mdrx/Mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {
namespace prep {

using Vec3 = std::array<double, 3>;

// An index a corner does not have (no normal, no UV of a set).
uint32_t const NONE = 0xFFFFFFFFu;

// An editable copy of a mesh on flat arrays. A loop is a ring of corners: loop l holds corners
// loopStart[l] .. loopStart[l + 1] - 1. A face is its outline followed by its holes: face f
// holds loops faceStart[f] .. faceStart[f + 1] - 1. Each corner has a vertex index, a normal
// index and one UV index per set; a loop has normals (or UVs of a set) on all its corners or on
// none, and the others are NONE.
struct WorkMesh {
    std::wstring name;
    std::vector<double> vtx;
    std::vector<double> nrm;
    std::vector<std::vector<double>> uv; // one entry per UV set
    std::vector<uint32_t> loopStart{0};
    std::vector<uint32_t> faceStart{0};
    std::vector<uint32_t> cv;
    std::vector<uint32_t> cn;
    std::vector<std::vector<uint32_t>> cuv; // one per UV set, as long as cv

    static WorkMesh fromMesh(Mesh const& mesh);
    // The mesh's arrays, each face followed by its holes. The arrays move into the result.
    std::shared_ptr<Mesh::Data const> toData() &&;

    uint32_t faceCount() const { return static_cast<uint32_t>(faceStart.size() - 1); }
    uint32_t loopCount() const { return static_cast<uint32_t>(loopStart.size() - 1); }
    uint32_t loopSize(uint32_t l) const { return loopStart[l + 1] - loopStart[l]; }
    bool loopHasNormals(uint32_t l) const { return loopSize(l) == 0 || cn[loopStart[l]] != NONE; }

    Vec3 vertex(uint32_t i) const { return {vtx[3 * i], vtx[3 * i + 1], vtx[3 * i + 2]}; }
    uint32_t addVertex(Vec3 const& p);
    uint32_t addNormal(Vec3 const& n);
    // Newell's normal of a loop, not normalised; its length is twice the loop's area.
    Vec3 newell(uint32_t loop) const;
    // Appends another mesh's faces, shifting its indices; UV sets are joined by number.
    void append(WorkMesh const& other);
    // p * M (row vector, translation in 12 to 14) plus the offset; normals by the inverse
    // transpose, renormalised; a mirroring matrix reverses every loop to keep faces outward.
    void transform(std::vector<double> const& m, Vec3 const& offset);
    // Reverses the corner order of a loop.
    void reverseLoop(uint32_t loop);
    // Appends corner c of `from` (which may be this mesh) as the next corner.
    void copyCorner(WorkMesh const& from, uint32_t c);
    // Closes the loop whose corners were appended since the last one.
    void endLoop() { loopStart.push_back(static_cast<uint32_t>(cv.size())); }
    void endFace() { faceStart.push_back(static_cast<uint32_t>(loopStart.size() - 1)); }
    // Empties the faces, keeping the coordinates and the UV sets.
    void clearFaces();
};

// Newell's normal of loop `loop` of `faces`, at the vertices of `coords`.
Vec3 newell(WorkMesh const& coords, WorkMesh const& faces, uint32_t loop);
Vec3 normalized(Vec3 const& v);
double dot(Vec3 const& a, Vec3 const& b);

} // namespace prep
} // namespace mdrx
