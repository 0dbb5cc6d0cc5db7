/*
 * Gives read access to a mesh whose arrays live in a shared, constant data block. The getters here
 * hand out references into that block, so these stay valid no longer than the block does. Absent
 * data is replaced by one shared empty block at construction, which lets the getters read through
 * the pointer without a null test.
 */
#include "mdrx/Mesh.h"

#include "mdrx/MeshData.h"

#include <stdexcept>

namespace mdrx {
namespace {

// Static, because callers receive a reference that must outlive the call.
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

// A UV set beyond the stored ones reads as empty, so callers can loop over a fixed number of sets.
std::vector<double> const& Mesh::getUVCoords(size_t uvSet) const {
    return uvSet < mData->uvCoords.size() ? mData->uvCoords[uvSet] : emptyCoords();
}

void Mesh::throwFaceOutOfRange() {
    throw std::out_of_range("mesh face index out of range");
}

std::vector<std::shared_ptr<Material>> const& Mesh::getMaterials() const {
    return mData->materials;
}

// Faces without a stored material entry fall back to material 0.
uint32_t Mesh::getFaceMaterialIndex(size_t face) const {
    checkFace(face);
    return face < mData->faceMaterials.size() ? mData->faceMaterials[face] : 0;
}

// Counts reserved capacity, not used size. Materials count as pointers; the objects behind them
// are left out.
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
