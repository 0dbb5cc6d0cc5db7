#pragma once

#include "export/WorkMesh.h"

namespace mdrx {
namespace prep {

// Tolerance merges: two entries are one when no coordinate differs by more than the
// tolerance from the entry kept (the first of them in index order). Kept entries stay in
// their order; indices are remapped.

// Vertices; afterwards repeated corners are removed and faces (or holes) left with
// fewer than three corners are dropped.
void mergeVertices(WorkMesh& mesh, double tolerance);
void mergeNormals(WorkMesh& mesh, double tolerance);
void mergeUVs(WorkMesh& mesh, double tolerance);

} // namespace prep
} // namespace mdrx
