/*
 * Collects coordinates, faces and materials in editable form and turns them into an immutable mesh
 * with flat index arrays. A builder starts empty or as a transformed copy of an existing mesh, and
 * the add and set methods then extend it by face number. Little is checked while adding;
 * createShared does the validation, dropping what does not fit and reporting it as warning text.
 * It works on a copy, so the builder can go on being edited or be built again until it is reset.
 */
#include "mdrx/MeshBuilder.h"

#include "mdrx/MeshData.h"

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
            // Taking the other two rows and columns cyclically gives each cofactor its sign
            // without a separate factor. For r = 0, c = 1 the result is a(1,2) * a(2,0) - a(1,0) *
            // a(2,2), which is already the negated minor.
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[static_cast<size_t>(r * 3 + c)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    // Expansion along the first row. A mirroring such as diag(-1, 1, 1) has cofactors diag(1, -1,
    // -1) and determinant -1; flipping the signs gives diag(-1, 1, 1), the true inverse transpose.
    double det = a(0, 0) * cof[0] + a(0, 1) * cof[1] + a(0, 2) * cof[2];
    if (det < 0)
        for (double& v : cof)
            v = -v;
    return cof;
}

} // namespace

MeshBuilder::MeshBuilder() = default;
MeshBuilder::~MeshBuilder() = default;

// Copies the mesh with its positions and normals transformed; indices, UVs, holes and materials
// are taken over unchanged. The matrix is row-major for row vectors, so the translation sits in
// t[12] to t[14]. A matrix of another size throws before anything is copied.
MeshBuilder::MeshBuilder(Mesh const& mesh, std::vector<double> const& t) {
    if (t.size() != 16)
        throw std::invalid_argument("mesh builder: a transformation has 16 values, not " + std::to_string(t.size()));
    mName = mesh.getName();

    auto const& v = mesh.getVertexCoords();
    mVertexCoords.resize(v.size());
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        double x = v[i], y = v[i + 1], z = v[i + 2];
        for (size_t c = 0; c < 3; ++c)
            mVertexCoords[i + c] = x * t[c] + y * t[4 + c] + z * t[8 + c] + t[12 + c];
    }

    // A normal n goes to n * (A^-1)^T, A the 3x3 part; cof[r * 3 + c] is that matrix's row r, column c.
    std::array<double, 9> cof = normalMatrix(t);
    auto const& n = mesh.getVertexNormalsCoords();
    mNormalCoords.resize(n.size());
    for (size_t i = 0; i + 2 < n.size(); i += 3) {
        double out[3];
        // Scaling x by 2 gives the cofactors diag(1, 2, 2), so the normal (1, 1, 0) becomes (1, 2,
        // 0) and, after division by its length, about (0.447, 0.894, 0). Using the matrix itself
        // would tilt it the wrong way.
        for (size_t c = 0; c < 3; ++c)
            out[c] = n[i] * cof[c] + n[i + 1] * cof[3 + c] + n[i + 2] * cof[6 + c];
        double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // A normal of length zero stays as it is; dividing would fill it with NaN.
        for (size_t c = 0; c < 3; ++c)
            mNormalCoords[i + c] = len > 0 ? out[c] / len : out[c];
    }

    for (uint32_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
        mUVCoords[s] = mesh.getUVCoords(s);

    // A null pointer stands for a face without indices of that kind and gives an empty list.
    auto copy = [](uint32_t const* p, uint32_t count) {
        return p != nullptr ? std::vector<uint32_t>(p, p + count) : std::vector<uint32_t>();
    };
    mFaces.resize(mesh.getFaceCount());
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
        Face& face = mFaces[f];
        face.vertices = copy(mesh.getFaceVertexIndices(f), mesh.getFaceVertexCount(f));
        face.normals = copy(mesh.getFaceVertexNormalIndices(f), mesh.getFaceVertexNormalCount(f));
        for (uint32_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            face.uvs[s] = copy(mesh.getFaceUVIndices(f, s), mesh.getFaceUVCount(f, s));
        face.holes = copy(mesh.getFaceHolesIndices(f), mesh.getFaceHolesCount(f));
        face.material = mesh.getFaceMaterialIndex(f);
    }
    mMaterials = mesh.getMaterials();
}

void MeshBuilder::setName(std::wstring const& name) {
    mName = name;
}

void MeshBuilder::addVertexCoords(std::vector<double> const& coords) {
    mVertexCoords.insert(mVertexCoords.end(), coords.begin(), coords.end());
}

void MeshBuilder::addNormalCoords(std::vector<double> const& coords) {
    mNormalCoords.insert(mNormalCoords.end(), coords.begin(), coords.end());
}

// A set number outside the fixed array throws std::out_of_range through at().
void MeshBuilder::addUVCoords(uint32_t uvSet, std::vector<double> const& coords) {
    auto& target = mUVCoords.at(uvSet);
    target.insert(target.end(), coords.begin(), coords.end());
}

// The returned number is the face's position in the builder. The finished mesh may number it
// differently, because createShared closes the gaps left by dropped faces.
uint32_t MeshBuilder::addFace() {
    mFaces.emplace_back();
    return static_cast<uint32_t>(mFaces.size() - 1);
}

// The per-face methods below go through this check, so an unknown face number throws instead of
// touching memory outside the list.
MeshBuilder::Face& MeshBuilder::face(uint32_t index) {
    if (index >= mFaces.size())
        throw std::out_of_range("mesh builder: no face " + std::to_string(index));
    return mFaces[index];
}

void MeshBuilder::addFaceVertexIndex(uint32_t f, uint32_t index) {
    face(f).vertices.push_back(index);
}
void MeshBuilder::addFaceNormalIndex(uint32_t f, uint32_t index) {
    face(f).normals.push_back(index);
}
void MeshBuilder::addFaceUVIndex(uint32_t f, uint32_t uvSet, uint32_t index) {
    face(f).uvs.at(uvSet).push_back(index);
}
void MeshBuilder::addFaceHoleIndex(uint32_t f, uint32_t holeFace) {
    face(f).holes.push_back(holeFace);
}

void MeshBuilder::addMaterial(std::shared_ptr<Material> material) {
    mMaterials.push_back(std::move(material));
}

void MeshBuilder::resetMaterials() {
    mMaterials.clear();
}

void MeshBuilder::setFaceMaterialIndex(uint32_t f, uint32_t materialIndex) {
    face(f).material = materialIndex;
}

namespace {

// An empty list passes, so a face without vertex indices is kept by createShared.
bool allBelow(std::vector<uint32_t> const& idx, size_t limit) {
    for (uint32_t i : idx)
        if (i >= limit)
            return false;
    return true;
}

void appendWarning(std::wstring& warnings, std::wstring const& name, std::wstring const& text) {
    if (!warnings.empty())
        warnings += L"\n";
    warnings += L"mesh '" + name + L"': " + text;
}

} // namespace

// Builds in passes: coordinates, UV sets, surviving faces, hole links, then the flat arrays. Hole
// links need the new number of every surviving face, so they cannot be resolved in the pass that
// filters the faces. Warnings are appended to the caller's text, and a null pointer discards them.
std::shared_ptr<Mesh> MeshBuilder::createShared(std::wstring* warnings) const {
    std::wstring notes;
    auto data = std::make_shared<Mesh::Data>();
    // Cuts an incomplete last vector: 7 values keep 6, which makes two vertices. The index limits
    // below are computed from the trimmed arrays.
    data->vertexCoords.assign(mVertexCoords.begin(), mVertexCoords.end() - mVertexCoords.size() % 3);
    data->normalCoords.assign(mNormalCoords.begin(), mNormalCoords.end() - mNormalCoords.size() % 3);
    if (mVertexCoords.size() % 3 != 0 || mNormalCoords.size() % 3 != 0)
        appendWarning(notes, mName, L"coordinates that do not make a whole vector were dropped");
    size_t vertexCount = data->vertexCoords.size() / 3;
    size_t normalCount = data->normalCoords.size() / 3;

    // The highest used set plus one, counting a set as used if it has coordinates or any face
    // refers to it. With sets 0 and 2 in use this is 3, and set 1 is present but empty so that set
    // numbers stay the same.
    uint32_t uvSets = 0;
    for (uint32_t s = 0; s < Mesh::MAX_UV_SETS; ++s) {
        bool used = !mUVCoords[s].empty();
        for (auto const& f : mFaces)
            used = used || !f.uvs[s].empty();
        if (used)
            uvSets = s + 1;
    }
    data->uvCoords.resize(uvSets);
    // Each set starts with offset 0, the lower bound of face 0, as the other offset arrays do by
    // their initialisers.
    data->uvOffsets.assign(uvSets, std::vector<uint32_t>{0});
    data->uvIndices.resize(uvSets);
    for (uint32_t s = 0; s < uvSets; ++s) {
        auto const& uv = mUVCoords[s];
        data->uvCoords[s].assign(uv.begin(), uv.end() - uv.size() % 2);
    }

    // Faces whose vertex indices are out of range go; the others keep their order.
    std::vector<int64_t> newIndex(mFaces.size(), -1);
    std::vector<Face const*> kept;
    for (size_t i = 0; i < mFaces.size(); ++i) {
        if (!allBelow(mFaces[i].vertices, vertexCount)) {
            appendWarning(notes, mName, L"face " + std::to_wstring(i) + L" has a vertex index out of range, dropped");
            continue;
        }
        // Maps builder numbers to mesh numbers. If face 1 of three is dropped, the map is 0, -1,
        // 1.
        newIndex[i] = static_cast<int64_t>(kept.size());
        kept.push_back(&mFaces[i]);
    }

    // Hole links: a hole lies in one face, a hole has no holes, a face with holes is no hole.
    std::vector<int32_t> encircling(kept.size(), -1);
    std::vector<std::vector<uint32_t>> holes(kept.size());
    for (size_t i = 0; i < mFaces.size(); ++i) {
        if (newIndex[i] < 0)
            continue;
        auto f = static_cast<uint32_t>(newIndex[i]);
        for (uint32_t h : mFaces[i].holes) {
            // The order of the tests matters: h must be in range before it indexes newIndex, and
            // must have survived before its new number indexes encircling. A hole listed twice
            // fails the last test the second time, so the first link wins.
            bool ok = h < mFaces.size() && h != i && newIndex[h] >= 0 && mFaces[h].holes.empty() && encircling[f] < 0 &&
                      encircling[static_cast<size_t>(newIndex[h])] < 0;
            if (!ok) {
                appendWarning(notes, mName,
                              L"invalid hole " + std::to_wstring(h) + L" of face " + std::to_wstring(i) + L" dropped");
                continue;
            }
            auto hn = static_cast<uint32_t>(newIndex[h]);
            encircling[hn] = static_cast<int32_t>(f);
            holes[f].push_back(hn);
        }
    }

    // The offset arrays grow by one entry per kept face, whether or not the face adds indices. A
    // triangle followed by a quad gives vertex offsets 0, 3, 7; a face without usable normals
    // repeats the previous normal offset, which reads as an empty range.
    for (size_t f = 0; f < kept.size(); ++f) {
        Face const& face = *kept[f];
        size_t corners = face.vertices.size();
        data->vertexIndices.insert(data->vertexIndices.end(), face.vertices.begin(), face.vertices.end());
        data->vertexOffsets.push_back(static_cast<uint32_t>(data->vertexIndices.size()));
        if (!face.normals.empty()) {
            // Normal indices run parallel to the corners, so a list of another length or with a
            // bad index is dropped whole. The face itself stays.
            if (face.normals.size() == corners && allBelow(face.normals, normalCount))
                data->normalIndices.insert(data->normalIndices.end(), face.normals.begin(), face.normals.end());
            else
                appendWarning(notes, mName, L"normal indices of face " + std::to_wstring(f) + L" dropped");
        }
        data->normalOffsets.push_back(static_cast<uint32_t>(data->normalIndices.size()));
        for (uint32_t s = 0; s < uvSets; ++s) {
            auto const& uv = face.uvs[s];
            if (!uv.empty()) {
                if (uv.size() == corners && allBelow(uv, data->uvCoords[s].size() / 2))
                    data->uvIndices[s].insert(data->uvIndices[s].end(), uv.begin(), uv.end());
                else
                    appendWarning(notes, mName,
                                  L"UV indices of set " + std::to_wstring(s) + L" of face " + std::to_wstring(f) +
                                      L" dropped");
            }
            data->uvOffsets[s].push_back(static_cast<uint32_t>(data->uvIndices[s].size()));
        }
        data->holeIndices.insert(data->holeIndices.end(), holes[f].begin(), holes[f].end());
        data->holeOffsets.push_back(static_cast<uint32_t>(data->holeIndices.size()));
        if (encircling[f] >= 0)
            ++data->holesCount;
        // This is only reported; the index is stored as given. A mesh without materials gives no
        // warning, whatever its faces say.
        if (!mMaterials.empty() && face.material >= mMaterials.size())
            appendWarning(notes, mName,
                          L"face " + std::to_wstring(f) + L" has material index " + std::to_wstring(face.material) +
                              L" but the mesh has " + std::to_wstring(mMaterials.size()) + L" materials");
        data->faceMaterials.push_back(face.material);
    }
    data->materials = mMaterials;
    // Data::faceCount() reads the size of this array, so it holds one entry per kept face even if
    // the mesh has no holes.
    data->encircling = std::move(encircling);

    if (warnings != nullptr && !notes.empty()) {
        if (!warnings->empty())
            *warnings += L"\n";
        *warnings += notes;
    }
    return std::make_shared<Mesh>(mName, std::move(data));
}

// If building throws, the reset is not reached and the builder keeps its content.
std::shared_ptr<Mesh> MeshBuilder::createSharedAndReset(std::wstring* warnings) {
    std::shared_ptr<Mesh> mesh = createShared(warnings);
    reset();
    return mesh;
}

void MeshBuilder::reset() {
    mName.clear();
    mVertexCoords.clear();
    mNormalCoords.clear();
    for (auto& uv : mUVCoords)
        uv.clear();
    mFaces.clear();
    mMaterials.clear();
}

} // namespace mdrx
