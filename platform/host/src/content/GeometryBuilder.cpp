/*
 * Collects a URI and non-null meshes; createShared passes on the same mesh objects and leaves the
 * builder filled for further calls.
 */
#include "mdrx/GeometryBuilder.h"

namespace mdrx {

GeometryBuilder::GeometryBuilder() = default;
GeometryBuilder::~GeometryBuilder() = default;

void GeometryBuilder::setURI(std::shared_ptr<URI> uri) {
    mURI = std::move(uri);
}

void GeometryBuilder::addMesh(std::shared_ptr<Mesh> mesh) {
    if (mesh)
        mMeshes.push_back(std::move(mesh));
}

std::shared_ptr<Geometry> GeometryBuilder::createShared(std::wstring*) const {
    return std::make_shared<Geometry>(mURI, mMeshes);
}

} // namespace mdrx
