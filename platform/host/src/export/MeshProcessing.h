#pragma once

#include "export/Triangulator.h"
#include "export/WorkMesh.h"
#include "mdrx/EncodePreparator.h"

namespace mdrx {
namespace prep {

// Every face becomes triangles, its holes cut out.
void triangulateAll(WorkMesh& mesh, Triangulator& triangulator);
// What the hole action asks: keep, triangulate the faces that have holes, drop holes, or
// turn holes into faces of their own (right after their face, facing the same way).
void processHoles(WorkMesh& mesh, HoleProcessor::Action action, Triangulator& triangulator);
// Keep, remove, or set face normals on the faces without normals or on all faces.
void processNormals(WorkMesh& mesh, VertexNormalProcessor::Action action);

} // namespace prep
} // namespace mdrx
