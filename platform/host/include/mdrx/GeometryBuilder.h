#pragma once

#include "mdrx/Geometry.h"
#include "mdrx/Mesh.h"
#include "mdrx/URI.h"

#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// Collects the meshes of one geometry and its URI.
class GeometryBuilder {
public:
    GeometryBuilder();
    virtual ~GeometryBuilder();

    void setURI(std::shared_ptr<URI> uri);
    // An empty pointer is dropped.
    void addMesh(std::shared_ptr<Mesh> mesh);

    // A new geometry of the meshes so far, in the order they were added. Warning lines, when
    // there are any, are appended to `warnings` (when given).
    virtual std::shared_ptr<Geometry> createShared(std::wstring* warnings = nullptr) const;

private:
    std::shared_ptr<URI> mURI;
    std::vector<std::shared_ptr<Mesh>> mMeshes;
};

} // namespace mdrx
