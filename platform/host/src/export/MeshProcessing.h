#pragma once

#include "export/Triangulator.h"
#include "export/WorkMesh.h"
#include "mdrx/EncodePreparator.h"

#include <array>
#include <vector>

namespace mdrx {
namespace prep {

// Cuts faces of a work mesh into triangles; its buffers are kept from face to face.
class FaceCutter {
public:
    // Appends the triangles of face f of `from` to `to` (which holds the coordinates and gets
    // the new points); answers false when the face gave none.
    bool cut(WorkMesh const& from, uint32_t f, WorkMesh& to);

private:
    struct Extra {
        uint32_t v, n;
        std::array<uint32_t, Mesh::MAX_UV_SETS> uv;
    };
    Triangulator mTriangulator;
    std::vector<double> mXyz;
    std::vector<uint32_t> mStarts;
    std::vector<Extra> mExtra;
};

// Every face becomes triangles, its holes cut out.
void triangulateAll(WorkMesh& mesh, FaceCutter& cutter);
// What the hole action asks: keep, triangulate the faces that have holes, drop holes, or
// turn holes into faces of their own (right after their face, facing the same way).
void processHoles(WorkMesh& mesh, HoleProcessor::Action action, FaceCutter& cutter);
// Keep, remove, or set face normals on the faces without normals or on all faces.
void processNormals(WorkMesh& mesh, VertexNormalProcessor::Action action);

} // namespace prep
} // namespace mdrx
