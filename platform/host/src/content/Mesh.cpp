#include "mdrx/Mesh.h"

#include "content/MeshData.h"

#include <stdexcept>

namespace mdrx {
namespace {

std::vector<double> const& emptyCoords() {
    static std::vector<double> const empty;
    return empty;
}

std::shared_ptr<Mesh::Data const> const& emptyData() {
    static std::shared_ptr<Mesh::Data const> const data = std::make_shared<Mesh::Data const>();
    return data;
}

} // namespace

Mesh::Mesh() : mData(emptyData()) {}

Mesh::Mesh(std::wstring name, std::shared_ptr<Data const> data)
    : mName(std::move(name)), mData(data ? std::move(data) : emptyData()) {}

Mesh::~Mesh() = default;

std::vector<double> const& Mesh::getVertexCoords() const {
    return mData->vertexCoords;
}
std::vector<double> const& Mesh::getVertexNormalsCoords() const {
    return mData->normalCoords;
}

std::vector<double> const& Mesh::getUVCoords(size_t uvSet) const {
    return uvSet < mData->uvCoords.size() ? mData->uvCoords[uvSet] : emptyCoords();
}

uint32_t Mesh::getFaceCount() const {
    return mData->faceCount();
}
uint32_t Mesh::getHolesCount() const {
    return mData->holesCount;
}
uint32_t Mesh::getUVSetsCount() const {
    return static_cast<uint32_t>(mData->uvCoords.size());
}

namespace {

void checkFace(Mesh::Data const& d, size_t face) {
    if (face >= d.encircling.size())
        throw std::out_of_range("mesh face index out of range");
}

uint32_t count(std::vector<uint32_t> const& offsets, size_t face) {
    return offsets[face + 1] - offsets[face];
}

uint32_t const* indices(std::vector<uint32_t> const& offsets, std::vector<uint32_t> const& idx, size_t face) {
    return count(offsets, face) == 0 ? nullptr : idx.data() + offsets[face];
}

} // namespace

uint32_t Mesh::getFaceVertexCount(size_t face) const {
    checkFace(*mData, face);
    return count(mData->vertexOffsets, face);
}

uint32_t const* Mesh::getFaceVertexIndices(size_t face) const {
    checkFace(*mData, face);
    return indices(mData->vertexOffsets, mData->vertexIndices, face);
}

uint32_t Mesh::getFaceVertexNormalCount(size_t face) const {
    checkFace(*mData, face);
    return count(mData->normalOffsets, face);
}

uint32_t const* Mesh::getFaceVertexNormalIndices(size_t face) const {
    checkFace(*mData, face);
    return indices(mData->normalOffsets, mData->normalIndices, face);
}

uint32_t Mesh::getFaceUVCount(size_t face, size_t uvSet) const {
    checkFace(*mData, face);
    return uvSet < mData->uvOffsets.size() ? count(mData->uvOffsets[uvSet], face) : 0;
}

uint32_t const* Mesh::getFaceUVIndices(size_t face, size_t uvSet) const {
    checkFace(*mData, face);
    return uvSet < mData->uvOffsets.size() ? indices(mData->uvOffsets[uvSet], mData->uvIndices[uvSet], face) : nullptr;
}

uint32_t Mesh::getFaceHolesCount(size_t face) const {
    checkFace(*mData, face);
    return count(mData->holeOffsets, face);
}

uint32_t const* Mesh::getFaceHolesIndices(size_t face) const {
    checkFace(*mData, face);
    return indices(mData->holeOffsets, mData->holeIndices, face);
}

int32_t Mesh::getFaceEncirclingFace(size_t face) const {
    checkFace(*mData, face);
    return mData->encircling[face];
}

std::vector<std::shared_ptr<Material>> const& Mesh::getMaterials() const {
    return mData->materials;
}

uint32_t Mesh::getFaceMaterialIndex(size_t face) const {
    checkFace(*mData, face);
    return face < mData->faceMaterials.size() ? mData->faceMaterials[face] : 0;
}

size_t Mesh::getMemoryFootprint() const {
    Data const& d = *mData;
    auto bytes = [](auto const& v) { return v.capacity() * sizeof(v[0]); };
    auto nested = [&bytes](auto const& v) {
        size_t n = v.capacity() * sizeof(v[0]);
        for (auto const& inner : v)
            n += bytes(inner);
        return n;
    };
    return sizeof(Mesh) + (mName.capacity() + 1) * sizeof(wchar_t) + sizeof(Data) + bytes(d.vertexCoords) +
           bytes(d.normalCoords) + nested(d.uvCoords) + bytes(d.vertexOffsets) + bytes(d.vertexIndices) +
           bytes(d.normalOffsets) + bytes(d.normalIndices) + nested(d.uvOffsets) + nested(d.uvIndices) +
           bytes(d.holeOffsets) + bytes(d.holeIndices) + bytes(d.encircling) + bytes(d.materials) +
           bytes(d.faceMaterials);
}

} // namespace mdrx
