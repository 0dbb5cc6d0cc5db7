#pragma once

#include "mdrx/Mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {
namespace prep {

// One ring of corners. Normal and UV index lists are empty or as long as the vertex list.
struct Loop {
    std::vector<uint32_t> v;
    std::vector<uint32_t> n;
    std::array<std::vector<uint32_t>, Mesh::MAX_UV_SETS> uv;

    size_t size() const { return v.size(); }
    void reverse();
    // Removes corner i from every list.
    void erase(size_t i);
};

// A face with its holes nested, which is the form every preparation step works on.
struct Face {
    Loop outer;
    std::vector<Loop> holes;
};

using Vec3 = std::array<double, 3>;

// An editable copy of a mesh.
struct WorkMesh {
    std::wstring name;
    std::vector<double> vtx;
    std::vector<double> nrm;
    std::vector<std::vector<double>> uv; // one entry per UV set
    std::vector<Face> faces;

    static WorkMesh fromMesh(Mesh const& mesh);
    // Each face is followed by its holes. The coordinates move into the result and the
    // faces are released.
    std::shared_ptr<Mesh::Data const> toData() &&;

    Vec3 vertex(uint32_t i) const { return {vtx[3 * i], vtx[3 * i + 1], vtx[3 * i + 2]}; }
    uint32_t addVertex(Vec3 const& p);
    uint32_t addNormal(Vec3 const& n);
    // Newell's normal of a loop, not normalised; its length is twice the loop's area.
    Vec3 newell(Loop const& loop) const;
    // Appends another mesh's faces, shifting its indices; UV sets are joined by number.
    void append(WorkMesh const& other);
    // p * M (row vector, translation in 12 to 14) plus the offset; normals by the inverse
    // transpose, renormalised; a mirroring matrix reverses every loop to keep faces outward.
    void transform(std::vector<double> const& m, Vec3 const& offset);
};

Vec3 normalized(Vec3 const& v);
double dot(Vec3 const& a, Vec3 const& b);

} // namespace prep
} // namespace mdrx
