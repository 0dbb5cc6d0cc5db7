#pragma once

#include "mdrx/BoundingBox.h"
#include "mdrx/Content.h"
#include "mdrx/Mesh.h"
#include "mdrx/URI.h"

#include <memory>
#include <vector>

namespace mdrx {

// Meshes that belong together, known by a URI (reused assets are cached under it).
// Empty entries of the mesh list are dropped.
class Geometry : public Content {
public:
    Geometry(std::shared_ptr<URI> uri, std::vector<std::shared_ptr<Mesh>> meshes);
    ~Geometry() override;

    std::shared_ptr<URI> const& getURI() const { return mURI; }
    std::vector<std::shared_ptr<Mesh>> const& getMeshes() const { return mMeshes; }
    // Bounds of every vertex of every mesh, in the geometry's own coordinates.
    BoundingBox const& getBoundingBox() const { return mBounds; }

private:
    std::shared_ptr<URI> mURI;
    std::vector<std::shared_ptr<Mesh>> mMeshes;
    BoundingBox mBounds;
};

} // namespace mdrx
