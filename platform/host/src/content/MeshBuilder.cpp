#include "mdrx/MeshBuilder.h"

#include "mdrx/MeshData.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace mdrx {
namespace {

// Cofactors of the 3x3 part of a row-vector matrix, signed by its determinant: the inverse
// transpose up to a positive factor, which re-normalising removes. It stays defined for a
// singular matrix.
std::array<double, 9> normalMatrix(std::vector<double> const& m) {
    auto a = [&m](int r, int c) { return m[static_cast<size_t>(r * 4 + c)]; };
    std::array<double, 9> cof{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[static_cast<size_t>(r * 3 + c)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    double det = a(0, 0) * cof[0] + a(0, 1) * cof[1] + a(0, 2) * cof[2];
    if (det < 0)
        for (double& v : cof)
            v = -v;
    return cof;
}

void appendWarning(std::wstring& warnings, std::wstring const& name, std::wstring const& text) {
    if (!warnings.empty())
        warnings += L"\n";
    warnings += L"mesh '" + name + L"': " + text;
}

bool allBelow(uint32_t const* idx, size_t n, size_t limit) {
    for (size_t i = 0; i < n; ++i)
        if (idx[i] >= limit)
            return false;
    return true;
}

void append(std::vector<double>& target, std::vector<double>&& coords) {
    if (target.empty())
        target = std::move(coords);
    else
        target.insert(target.end(), coords.begin(), coords.end());
}

// One face's indices of one kind in flat arrays.
struct Range {
    uint32_t const* p;
    size_t n;
};
Range range(std::vector<uint32_t> const& offsets, std::vector<uint32_t> const& idx, size_t face) {
    return {idx.data() + offsets[face], static_cast<size_t>(offsets[face + 1] - offsets[face])};
}

// What createShared makes of complete arrays: whether they can be used as they are, the warnings,
// and for every face the face it is a hole of (the face's index when nothing is dropped).
struct Assembly {
    bool asGiven = true;
    std::wstring notes;
    uint32_t uvSets = 0;
    std::vector<int32_t> encircling;
    uint32_t holesCount = 0;
};

// The number of UV sets a mesh of these arrays has: up to the last set with coordinates or indices.
uint32_t usedUVSets(Mesh::Data const& d) {
    uint32_t sets = 0;
    for (uint32_t s = 0; s < d.uvCoords.size(); ++s)
        if (!d.uvCoords[s].empty() || (s < d.uvIndices.size() && !d.uvIndices[s].empty()))
            sets = s + 1;
    return sets;
}

// Whether the arrays make a mesh as they are: whole coordinates, every index in range, normal
// and UV lists as long as their faces', valid hole links. Fills encircling and holesCount then.
bool checkAsGiven(Mesh::Data const& d, uint32_t faces, uint32_t uvSets, Assembly& a) {
    if (d.vertexCoords.size() % 3 != 0 || d.normalCoords.size() % 3 != 0)
        return false;
    for (uint32_t s = 0; s < uvSets; ++s)
        if (d.uvCoords[s].size() % 2 != 0)
            return false;
    size_t const vertexCount = d.vertexCoords.size() / 3, normalCount = d.normalCoords.size() / 3;
    if (!allBelow(d.vertexIndices.data(), d.vertexIndices.size(), vertexCount) ||
        !allBelow(d.normalIndices.data(), d.normalIndices.size(), normalCount))
        return false;
    for (uint32_t s = 0; s < uvSets; ++s)
        if (!allBelow(d.uvIndices[s].data(), d.uvIndices[s].size(), d.uvCoords[s].size() / 2))
            return false;
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t const corners = d.vertexOffsets[f + 1] - d.vertexOffsets[f];
        uint32_t const normals = d.normalOffsets[f + 1] - d.normalOffsets[f];
        if (normals != 0 && normals != corners)
            return false;
        for (uint32_t s = 0; s < uvSets; ++s) {
            uint32_t const uvs = d.uvOffsets[s][f + 1] - d.uvOffsets[s][f];
            if (uvs != 0 && uvs != corners)
                return false;
        }
    }
    a.encircling.assign(faces, -1);
    a.holesCount = 0;
    for (uint32_t f = 0; f < faces; ++f) {
        Range const holes = range(d.holeOffsets, d.holeIndices, f);
        for (size_t k = 0; k < holes.n; ++k) {
            uint32_t const h = holes.p[k];
            if (h >= faces || h == f || d.holeOffsets[h + 1] != d.holeOffsets[h] || a.encircling[f] >= 0 ||
                a.encircling[h] >= 0)
                return false;
            a.encircling[h] = static_cast<int32_t>(f);
            ++a.holesCount;
        }
    }
    return true;
}

// A face (numbered f in the mesh) whose material index lies beyond the mesh's materials.
void materialWarning(Mesh::Data const& d, std::wstring const& name, std::wstring& notes, size_t f, uint32_t face) {
    if (!d.materials.empty() && d.faceMaterials[face] >= d.materials.size())
        appendWarning(notes, name,
                      L"face " + std::to_wstring(f) + L" has material index " + std::to_wstring(d.faceMaterials[face]) +
                          L" but the mesh has " + std::to_wstring(d.materials.size()) + L" materials");
}

// The mesh of arrays that do not make one as they are: faces with a vertex index out of range
// go, normal and UV lists that do not fit their face are dropped, invalid hole links too, and
// coordinates that do not make a whole vector; each with a warning line.
std::shared_ptr<Mesh::Data> filtered(Mesh::Data const& in, uint32_t faceCount, uint32_t uvSets,
                                     std::wstring const& name, std::wstring& notes) {
    auto data = std::make_shared<Mesh::Data>();
    data->vertexCoords.assign(in.vertexCoords.begin(), in.vertexCoords.end() - in.vertexCoords.size() % 3);
    data->normalCoords.assign(in.normalCoords.begin(), in.normalCoords.end() - in.normalCoords.size() % 3);
    if (in.vertexCoords.size() % 3 != 0 || in.normalCoords.size() % 3 != 0)
        appendWarning(notes, name, L"coordinates that do not make a whole vector were dropped");
    size_t const vertexCount = data->vertexCoords.size() / 3, normalCount = data->normalCoords.size() / 3;
    data->uvCoords.resize(uvSets);
    data->uvOffsets.assign(uvSets, std::vector<uint32_t>{0});
    data->uvIndices.resize(uvSets);
    for (uint32_t s = 0; s < uvSets; ++s) {
        auto const& uv = in.uvCoords[s];
        data->uvCoords[s].assign(uv.begin(), uv.end() - uv.size() % 2);
    }

    // Faces whose vertex indices are out of range go; the others keep their order.
    std::vector<int64_t> newIndex(faceCount, -1);
    std::vector<uint32_t> kept;
    for (uint32_t i = 0; i < faceCount; ++i) {
        Range const v = range(in.vertexOffsets, in.vertexIndices, i);
        if (!allBelow(v.p, v.n, vertexCount)) {
            appendWarning(notes, name, L"face " + std::to_wstring(i) + L" has a vertex index out of range, dropped");
            continue;
        }
        newIndex[i] = static_cast<int64_t>(kept.size());
        kept.push_back(i);
    }

    // Hole links: a hole lies in one face, a hole has no holes, a face with holes is no hole.
    std::vector<int32_t> encircling(kept.size(), -1);
    std::vector<uint32_t> holeOffsets(kept.size() + 1, 0), holeIndices;
    for (uint32_t i = 0; i < faceCount; ++i) {
        if (newIndex[i] < 0)
            continue;
        auto const f = static_cast<uint32_t>(newIndex[i]);
        Range const holes = range(in.holeOffsets, in.holeIndices, i);
        for (size_t k = 0; k < holes.n; ++k) {
            uint32_t const h = holes.p[k];
            bool const ok = h < faceCount && h != i && newIndex[h] >= 0 && in.holeOffsets[h + 1] == in.holeOffsets[h] &&
                            encircling[f] < 0 && encircling[static_cast<size_t>(newIndex[h])] < 0;
            if (!ok) {
                appendWarning(notes, name,
                              L"invalid hole " + std::to_wstring(h) + L" of face " + std::to_wstring(i) + L" dropped");
                continue;
            }
            auto const hn = static_cast<uint32_t>(newIndex[h]);
            encircling[hn] = static_cast<int32_t>(f);
            holeIndices.push_back(hn);
        }
        holeOffsets[f + 1] = static_cast<uint32_t>(holeIndices.size());
    }

    data->vertexOffsets.reserve(kept.size() + 1);
    data->normalOffsets.reserve(kept.size() + 1);
    for (size_t f = 0; f < kept.size(); ++f) {
        uint32_t const face = kept[f];
        Range const v = range(in.vertexOffsets, in.vertexIndices, face);
        data->vertexIndices.insert(data->vertexIndices.end(), v.p, v.p + v.n);
        data->vertexOffsets.push_back(static_cast<uint32_t>(data->vertexIndices.size()));
        Range const n = range(in.normalOffsets, in.normalIndices, face);
        if (n.n != 0) {
            if (n.n == v.n && allBelow(n.p, n.n, normalCount))
                data->normalIndices.insert(data->normalIndices.end(), n.p, n.p + n.n);
            else
                appendWarning(notes, name, L"normal indices of face " + std::to_wstring(f) + L" dropped");
        }
        data->normalOffsets.push_back(static_cast<uint32_t>(data->normalIndices.size()));
        for (uint32_t s = 0; s < uvSets; ++s) {
            Range const uv = range(in.uvOffsets[s], in.uvIndices[s], face);
            if (uv.n != 0) {
                if (uv.n == v.n && allBelow(uv.p, uv.n, data->uvCoords[s].size() / 2))
                    data->uvIndices[s].insert(data->uvIndices[s].end(), uv.p, uv.p + uv.n);
                else
                    appendWarning(notes, name,
                                  L"UV indices of set " + std::to_wstring(s) + L" of face " + std::to_wstring(f) +
                                      L" dropped");
            }
            data->uvOffsets[s].push_back(static_cast<uint32_t>(data->uvIndices[s].size()));
        }
        if (encircling[f] >= 0)
            ++data->holesCount;
        materialWarning(in, name, notes, f, face);
        data->faceMaterials.push_back(in.faceMaterials[face]);
    }
    data->holeOffsets = std::move(holeOffsets);
    data->holeIndices = std::move(holeIndices);
    data->materials = in.materials;
    data->encircling = std::move(encircling);
    return data;
}

} // namespace

MeshBuilder::MeshBuilder() : mData(std::make_shared<Mesh::Data>()) {}
MeshBuilder::~MeshBuilder() = default;

MeshBuilder::MeshBuilder(Mesh const& mesh, std::vector<double> const& t) : mData(std::make_shared<Mesh::Data>()) {
    if (t.size() != 16)
        throw std::invalid_argument("mesh builder: a transformation has 16 values, not " + std::to_string(t.size()));
    mName = mesh.getName();
    mBase = mesh.mData;
    Mesh::Data& d = *mData;

    // One pass over each coordinate array; everything else stays the mesh's until it is needed.
    auto const& v = mesh.getVertexCoords();
    d.vertexCoords.resize(v.size());
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        double x = v[i], y = v[i + 1], z = v[i + 2];
        for (size_t c = 0; c < 3; ++c)
            d.vertexCoords[i + c] = x * t[c] + y * t[4 + c] + z * t[8 + c] + t[12 + c];
    }

    // A normal n goes to n * (A^-1)^T, A the 3x3 part; cof[r * 3 + c] is that matrix's row r, column c.
    std::array<double, 9> cof = normalMatrix(t);
    auto const& n = mesh.getVertexNormalsCoords();
    d.normalCoords.resize(n.size());
    for (size_t i = 0; i + 2 < n.size(); i += 3) {
        double out[3];
        for (size_t c = 0; c < 3; ++c)
            out[c] = n[i] * cof[c] + n[i + 1] * cof[3 + c] + n[i + 2] * cof[6 + c];
        double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        for (size_t c = 0; c < 3; ++c)
            d.normalCoords[i + c] = len > 0 ? out[c] / len : out[c];
    }
    d.materials = mesh.getMaterials();
}

Mesh::Data& MeshBuilder::writable() const {
    if (mData.use_count() > 1)
        mData = std::make_shared<Mesh::Data>(*mData);
    mComplete = false;
    return *mData;
}

Mesh::Data& MeshBuilder::writableFaces() const {
    materialize();
    return writable();
}

// Takes the faces, UV sets and holes of the mesh this builder was made from: its arrays
// themselves when nothing else holds them any more, a copy otherwise.
void MeshBuilder::materialize() const {
    if (!mBase)
        return;
    Mesh::Data& d = writable();
    std::shared_ptr<Mesh::Data const> base = std::move(mBase);
    mBase.reset();
    uint32_t const faces = base->faceCount();
    // The last holder of a mesh's arrays may take them: nothing can see them change.
    if (base.use_count() == 1) {
        auto& b = const_cast<Mesh::Data&>(*base);
        d.uvCoords = std::move(b.uvCoords);
        d.vertexOffsets = std::move(b.vertexOffsets);
        d.vertexIndices = std::move(b.vertexIndices);
        d.normalOffsets = std::move(b.normalOffsets);
        d.normalIndices = std::move(b.normalIndices);
        d.uvOffsets = std::move(b.uvOffsets);
        d.uvIndices = std::move(b.uvIndices);
        d.holeOffsets = std::move(b.holeOffsets);
        d.holeIndices = std::move(b.holeIndices);
        d.encircling = std::move(b.encircling);
        d.faceMaterials = std::move(b.faceMaterials);
    } else {
        Mesh::Data const& b = *base;
        d.uvCoords = b.uvCoords;
        d.vertexOffsets = b.vertexOffsets;
        d.vertexIndices = b.vertexIndices;
        d.normalOffsets = b.normalOffsets;
        d.normalIndices = b.normalIndices;
        d.uvOffsets = b.uvOffsets;
        d.uvIndices = b.uvIndices;
        d.holeOffsets = b.holeOffsets;
        d.holeIndices = b.holeIndices;
        d.encircling = b.encircling;
        d.faceMaterials = b.faceMaterials;
    }
    d.holesCount = 0;
    // Arrays of a mesh made elsewhere may be short of their faces; they read as empty there.
    d.faceMaterials.resize(faces, 0);
    for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
        if (kind >= KIND_UV && kind < KIND_HOLE && kind - KIND_UV >= d.uvOffsets.size())
            continue;
        std::vector<uint32_t>& o = offsets(d, kind);
        if (o.empty())
            o.push_back(0);
        o.resize(std::max<size_t>(o.size(), faces + 1), o.back());
    }
}

std::vector<uint32_t>& MeshBuilder::offsets(Mesh::Data& d, uint32_t kind) const {
    if (kind == KIND_VERTEX)
        return d.vertexOffsets;
    if (kind == KIND_NORMAL)
        return d.normalOffsets;
    if (kind == KIND_HOLE)
        return d.holeOffsets;
    return d.uvOffsets[kind - KIND_UV];
}

std::vector<uint32_t>& MeshBuilder::indices(Mesh::Data& d, uint32_t kind) const {
    if (kind == KIND_VERTEX)
        return d.vertexIndices;
    if (kind == KIND_NORMAL)
        return d.normalIndices;
    if (kind == KIND_HOLE)
        return d.holeIndices;
    return d.uvIndices[kind - KIND_UV];
}

void MeshBuilder::setName(std::wstring const& name) {
    mName = name;
}

void MeshBuilder::addVertexCoords(std::vector<double> const& coords) {
    auto& target = writable().vertexCoords;
    target.insert(target.end(), coords.begin(), coords.end());
}

void MeshBuilder::addNormalCoords(std::vector<double> const& coords) {
    auto& target = writable().normalCoords;
    target.insert(target.end(), coords.begin(), coords.end());
}

void MeshBuilder::addUVCoords(uint32_t uvSet, std::vector<double> const& coords) {
    addUVCoords(uvSet, std::vector<double>(coords));
}

void MeshBuilder::addVertexCoords(std::vector<double>&& coords) {
    append(writable().vertexCoords, std::move(coords));
}

void MeshBuilder::addNormalCoords(std::vector<double>&& coords) {
    append(writable().normalCoords, std::move(coords));
}

void MeshBuilder::addUVCoords(uint32_t uvSet, std::vector<double>&& coords) {
    if (uvSet >= Mesh::MAX_UV_SETS)
        throw std::out_of_range("mesh builder: no UV set " + std::to_string(uvSet));
    Mesh::Data& d = writableFaces();
    if (d.uvCoords.size() <= uvSet)
        d.uvCoords.resize(uvSet + 1);
    append(d.uvCoords[uvSet], std::move(coords));
}

uint32_t MeshBuilder::addFace() {
    Mesh::Data& d = writableFaces();
    d.faceMaterials.push_back(0);
    return static_cast<uint32_t>(d.faceMaterials.size() - 1);
}

void MeshBuilder::checkFace(uint32_t face) const {
    uint32_t const faces = mBase ? mBase->faceCount() : static_cast<uint32_t>(mData->faceMaterials.size());
    if (face >= faces)
        throw std::out_of_range("mesh builder: no face " + std::to_string(face));
}

// Indices come face after face: they are appended to the face's range, which is the last one
// (faces in between get empty ranges). An index for a face before the last waits in mLate until
// the arrays are finished.
void MeshBuilder::addIndex(uint32_t kind, uint32_t face, uint32_t index) {
    checkFace(face);
    Mesh::Data& d = writableFaces();
    if (kind >= KIND_UV && kind < KIND_HOLE && d.uvOffsets.size() <= kind - KIND_UV) {
        d.uvOffsets.resize(kind - KIND_UV + 1, std::vector<uint32_t>{0});
        d.uvIndices.resize(kind - KIND_UV + 1);
        if (d.uvCoords.size() < d.uvOffsets.size())
            d.uvCoords.resize(d.uvOffsets.size());
    }
    std::vector<uint32_t>& o = offsets(d, kind);
    std::vector<uint32_t>& idx = indices(d, kind);
    size_t const ranges = o.size() - 1;
    if (face + 1 == ranges) {
        idx.push_back(index);
        o.back() = static_cast<uint32_t>(idx.size());
    } else if (face >= ranges) {
        o.resize(face + 1, o.back());
        idx.push_back(index);
        o.push_back(static_cast<uint32_t>(idx.size()));
    } else {
        mLate[kind].emplace_back(face, index);
    }
}

void MeshBuilder::addFaceVertexIndex(uint32_t f, uint32_t index) {
    addIndex(KIND_VERTEX, f, index);
}
void MeshBuilder::addFaceNormalIndex(uint32_t f, uint32_t index) {
    addIndex(KIND_NORMAL, f, index);
}
void MeshBuilder::addFaceUVIndex(uint32_t f, uint32_t uvSet, uint32_t index) {
    if (uvSet >= Mesh::MAX_UV_SETS)
        throw std::out_of_range("mesh builder: no UV set " + std::to_string(uvSet));
    addIndex(KIND_UV + uvSet, f, index);
}
void MeshBuilder::addFaceHoleIndex(uint32_t f, uint32_t holeFace) {
    addIndex(KIND_HOLE, f, holeFace);
}

void MeshBuilder::addMaterial(std::shared_ptr<Material> material) {
    writable().materials.push_back(std::move(material));
}

void MeshBuilder::resetMaterials() {
    writable().materials.clear();
}

void MeshBuilder::setFaceMaterialIndex(uint32_t f, uint32_t materialIndex) {
    checkFace(f);
    writableFaces().faceMaterials[f] = materialIndex;
}

// Every kind gets a range per face, and the indices that came late join their faces' ranges,
// after those the face had already.
void MeshBuilder::finishArrays() const {
    Mesh::Data& d = writable();
    auto const faces = static_cast<uint32_t>(d.faceMaterials.size());
    for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
        if (kind >= KIND_UV && kind < KIND_HOLE && kind - KIND_UV >= d.uvOffsets.size())
            continue;
        std::vector<uint32_t>& o = offsets(d, kind);
        std::vector<uint32_t>& idx = indices(d, kind);
        if (o.size() < faces + 1u)
            o.resize(faces + 1u, o.back());
        std::vector<Late>& late = mLate[kind];
        if (late.empty())
            continue;
        std::stable_sort(late.begin(), late.end(), [](Late const& a, Late const& b) { return a.first < b.first; });
        std::vector<uint32_t> merged, mergedOffsets(faces + 1u, 0);
        merged.reserve(idx.size() + late.size());
        size_t next = 0;
        for (uint32_t f = 0; f < faces; ++f) {
            merged.insert(merged.end(), idx.begin() + o[f], idx.begin() + o[f + 1]);
            for (; next < late.size() && late[next].first == f; ++next)
                merged.push_back(late[next].second);
            mergedOffsets[f + 1] = static_cast<uint32_t>(merged.size());
        }
        idx = std::move(merged);
        o = std::move(mergedOffsets);
        late.clear();
        late.shrink_to_fit();
    }
    // Every UV set below the last one used has its arrays.
    size_t const sets = std::max(d.uvCoords.size(), d.uvOffsets.size());
    d.uvCoords.resize(sets);
    d.uvIndices.resize(sets);
    d.uvOffsets.resize(sets, std::vector<uint32_t>(faces + 1u, 0));
}

std::shared_ptr<Mesh> MeshBuilder::createShared(std::wstring* warnings) const {
    std::wstring notes;
    std::shared_ptr<Mesh::Data const> data;
    if (mComplete) {
        for (size_t f = 0; f < mData->faceMaterials.size(); ++f)
            materialWarning(*mData, mName, notes, f, static_cast<uint32_t>(f));
        data = mData;
    } else {
        materialize();
        finishArrays();
        Mesh::Data& d = *mData;
        auto const faces = static_cast<uint32_t>(d.faceMaterials.size());
        uint32_t const uvSets = usedUVSets(d);
        Assembly a;
        if (checkAsGiven(d, faces, uvSets, a)) {
            // The builder's arrays are the mesh's: they are shared until the builder changes.
            d.uvCoords.resize(uvSets);
            d.uvOffsets.resize(uvSets);
            d.uvIndices.resize(uvSets);
            d.encircling = std::move(a.encircling);
            d.holesCount = a.holesCount;
            for (uint32_t f = 0; f < faces; ++f)
                materialWarning(d, mName, notes, f, f);
            mComplete = true;
            data = mData;
        } else {
            data = filtered(d, faces, uvSets, mName, notes);
        }
    }
    if (warnings != nullptr && !notes.empty()) {
        if (!warnings->empty())
            *warnings += L"\n";
        *warnings += notes;
    }
    return std::make_shared<Mesh>(mName, std::move(data));
}

std::shared_ptr<Mesh> MeshBuilder::createSharedAndReset(std::wstring* warnings) {
    std::shared_ptr<Mesh> mesh = createShared(warnings);
    reset();
    return mesh;
}

void MeshBuilder::reset() {
    mName.clear();
    mData = std::make_shared<Mesh::Data>();
    mBase.reset();
    for (auto& late : mLate)
        late.clear();
    mComplete = false;
}

} // namespace mdrx
