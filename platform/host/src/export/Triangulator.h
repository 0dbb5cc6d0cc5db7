#pragma once

#include "export/WorkMesh.h"

#include <memory>
#include <vector>

namespace mdrx {
namespace prep {

// Cuts faces, holes included, into triangles with GLU's tessellator. Triangles keep the
// face's orientation. Where edges cross, the tessellator's new vertices are appended to the
// mesh with interpolated normals and UVs. A face without area gives no triangle.
class Triangulator {
public:
    Triangulator();
    Triangulator(Triangulator const&) = delete;
    Triangulator& operator=(Triangulator const&) = delete;
    ~Triangulator();

    // Appends the triangles of `face` to `out`; answers false when it gave none.
    bool triangulate(WorkMesh& mesh, Face const& face, std::vector<Face>& out);

    struct State; // what the tessellator's callbacks work on

private:
    std::unique_ptr<State> mState;
};

} // namespace prep
} // namespace mdrx
