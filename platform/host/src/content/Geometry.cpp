/*
 * Holds a set of meshes and computes their common bounds once, on construction.
 */
#include "mdrx/Geometry.h"

namespace mdrx {

Geometry::Geometry(std::shared_ptr<URI> uri, std::vector<std::shared_ptr<Mesh>> meshes) : mURI(std::move(uri)) {
    // Null meshes are dropped here, so the loop below can dereference each entry.
    for (auto& mesh : meshes)
        if (mesh)
            mMeshes.push_back(std::move(mesh));
    for (auto const& mesh : mMeshes) {
        auto const& v = mesh->getVertexCoords();
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            mBounds.add(v[i], v[i + 1], v[i + 2]);
    }
}

Geometry::~Geometry() = default;

} // namespace mdrx
