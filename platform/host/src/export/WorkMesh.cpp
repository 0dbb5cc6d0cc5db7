/*
 * Converts a mesh into an editable form with holes nested inside their faces, and back into the
 * flat arrays of Mesh::Data. In between it can grow by single vertices and normals, take in
 * another mesh or be transformed, with indices kept in step with the coordinates. Coordinates are
 * flat lists of doubles, three per vertex or normal and two per UV, so an entry's index is its
 * position divided by that width. Converting back moves the coordinates out and empties the face
 * list, so it has to be the last step.
 */
#include "export/WorkMesh.h"

#include "mdrx/MeshData.h"

#include <algorithm>
#include <cmath>

namespace mdrx {
namespace prep {

// All lists turn together, so that entry i of each still belongs to the same corner.
void Loop::reverse() {
    std::reverse(v.begin(), v.end());
    std::reverse(n.begin(), n.end());
    for (auto& u : uv)
        std::reverse(u.begin(), u.end());
}

void Loop::erase(size_t i) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    // Empty lists stay empty, which keeps the rule that a list is either empty or as long as v.
    if (!n.empty())
        n.erase(n.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& u : uv)
        if (!u.empty())
            u.erase(u.begin() + static_cast<std::ptrdiff_t>(i));
}

namespace {

Loop loopOf(Mesh const& mesh, uint32_t f) {
    Loop l;
    uint32_t c = mesh.getFaceVertexCount(f);
    uint32_t const* v = mesh.getFaceVertexIndices(f);
    l.v.assign(v, v + c);
    // Normals are taken over only when there is one for each corner; a partial list is left out as
    // a whole, and UVs below are treated alike.
    if (mesh.getFaceVertexNormalCount(f) == c && c > 0) {
        uint32_t const* n = mesh.getFaceVertexNormalIndices(f);
        l.n.assign(n, n + c);
    }
    for (uint32_t s = 0; s < mesh.getUVSetsCount() && s < Mesh::MAX_UV_SETS; ++s) {
        if (mesh.getFaceUVCount(f, s) == c && c > 0) {
            uint32_t const* u = mesh.getFaceUVIndices(f, s);
            l.uv[s].assign(u, u + c);
        }
    }
    return l;
}

// Adds one ring to the flat arrays. Each offset is pushed after its indices and so marks the
// ring's end. A ring without normals repeats the previous offset and reads as an empty range.
void appendLoop(Mesh::Data& d, Loop const& l, int32_t encircling, std::vector<uint32_t> const& holes) {
    d.vertexIndices.insert(d.vertexIndices.end(), l.v.begin(), l.v.end());
    d.vertexOffsets.push_back(static_cast<uint32_t>(d.vertexIndices.size()));
    d.normalIndices.insert(d.normalIndices.end(), l.n.begin(), l.n.end());
    d.normalOffsets.push_back(static_cast<uint32_t>(d.normalIndices.size()));
    for (size_t s = 0; s < d.uvIndices.size(); ++s) {
        d.uvIndices[s].insert(d.uvIndices[s].end(), l.uv[s].begin(), l.uv[s].end());
        d.uvOffsets[s].push_back(static_cast<uint32_t>(d.uvIndices[s].size()));
    }
    d.holeIndices.insert(d.holeIndices.end(), holes.begin(), holes.end());
    d.holeOffsets.push_back(static_cast<uint32_t>(d.holeIndices.size()));
    d.encircling.push_back(encircling);
    if (encircling >= 0)
        ++d.holesCount;
}

} // namespace

WorkMesh WorkMesh::fromMesh(Mesh const& mesh) {
    WorkMesh w;
    w.name = mesh.getName();
    w.vtx = mesh.getVertexCoords();
    w.nrm = mesh.getVertexNormalsCoords();
    for (uint32_t s = 0; s < mesh.getUVSetsCount() && s < Mesh::MAX_UV_SETS; ++s)
        w.uv.push_back(mesh.getUVCoords(s));
    uint32_t count = mesh.getFaceCount();
    w.faces.reserve(count - mesh.getHolesCount());
    for (uint32_t f = 0; f < count; ++f) {
        // Holes are faces of their own in the source. They are skipped here and reached through
        // the face that encloses them.
        if (mesh.getFaceEncirclingFace(f) >= 0)
            continue;
        Face face;
        face.outer = loopOf(mesh, f);
        uint32_t holes = mesh.getFaceHolesCount(f);
        uint32_t const* h = mesh.getFaceHolesIndices(f);
        for (uint32_t i = 0; i < holes; ++i)
            face.holes.push_back(loopOf(mesh, h[i]));
        w.faces.push_back(std::move(face));
    }
    return w;
}

std::shared_ptr<Mesh::Data const> WorkMesh::toData() && {
    auto d = std::make_shared<Mesh::Data>();
    // Trailing UV sets that nothing uses are not kept.
    size_t sets = uv.size();
    // A set counts as used when it has coordinates or when some loop refers to it. Only trailing
    // sets may go, because removing one in the middle would renumber those after it: with sets 0
    // and 2 in use, all three stay.
    auto used = [this](size_t s) {
        if (!uv[s].empty())
            return true;
        for (auto const& f : faces) {
            if (!f.outer.uv[s].empty())
                return true;
            for (auto const& h : f.holes)
                if (!h.uv[s].empty())
                    return true;
        }
        return false;
    };
    while (sets > 0 && !used(sets - 1))
        --sets;
    // The moves have to wait until the check above is done, since it reads uv.
    d->vertexCoords = std::move(vtx);
    d->normalCoords = std::move(nrm);
    uv.resize(sets);
    d->uvCoords = std::move(uv);
    d->vertexCoords.shrink_to_fit();
    d->normalCoords.shrink_to_fit();
    for (auto& c : d->uvCoords)
        c.shrink_to_fit();

    // Every array is sized once, so the prepared mesh holds no spare capacity.
    size_t loops = 0, holes = 0, corners = 0, normals = 0;
    std::vector<size_t> uvCorners(sets, 0);
    auto count = [&](Loop const& l) {
        ++loops;
        corners += l.v.size();
        normals += l.n.size();
        for (size_t s = 0; s < sets; ++s)
            uvCorners[s] += l.uv[s].size();
    };
    for (auto const& f : faces) {
        count(f.outer);
        holes += f.holes.size();
        for (auto const& h : f.holes)
            count(h);
    }
    d->vertexOffsets.reserve(loops + 1);
    d->vertexIndices.reserve(corners);
    d->normalOffsets.reserve(loops + 1);
    d->normalIndices.reserve(normals);
    // Each offset list starts with 0, so ring i spans the entries from offset i up to offset i +
    // 1.
    d->uvOffsets.assign(sets, std::vector<uint32_t>{0});
    d->uvIndices.resize(sets);
    for (size_t s = 0; s < sets; ++s) {
        d->uvOffsets[s].reserve(loops + 1);
        d->uvIndices[s].reserve(uvCorners[s]);
    }
    d->holeOffsets.reserve(loops + 1);
    d->holeIndices.reserve(holes);
    d->encircling.reserve(loops);

    std::vector<uint32_t> holeList;
    for (auto const& f : faces) {
        // The ring's index in the output is the number of rings written so far. A first face with
        // two holes gets 0, its holes 1 and 2, and the next face 3.
        auto self = static_cast<uint32_t>(d->encircling.size());
        holeList.clear();
        for (size_t i = 0; i < f.holes.size(); ++i)
            holeList.push_back(self + 1 + static_cast<uint32_t>(i));
        // The outer ring must go first and its holes right after it in the same order, or the
        // numbers in holeList would point at other rings.
        appendLoop(*d, f.outer, -1, holeList);
        for (auto const& h : f.holes)
            appendLoop(*d, h, static_cast<int32_t>(self), {});
    }
    faces.clear();
    faces.shrink_to_fit();
    return d;
}

uint32_t WorkMesh::addVertex(Vec3 const& p) {
    vtx.insert(vtx.end(), p.begin(), p.end());
    return static_cast<uint32_t>(vtx.size() / 3 - 1);
}

uint32_t WorkMesh::addNormal(Vec3 const& n) {
    nrm.insert(nrm.end(), n.begin(), n.end());
    return static_cast<uint32_t>(nrm.size() / 3 - 1);
}

// Sums one term per edge, with the modulo closing the ring, so concave and slightly bent loops
// work too. A counterclockwise unit square in the xy plane gives (0,0,2), twice its area; an empty
// loop gives zero.
Vec3 WorkMesh::newell(Loop const& loop) const {
    Vec3 n{0.0, 0.0, 0.0};
    size_t c = loop.v.size();
    for (size_t i = 0; i < c; ++i) {
        Vec3 a = vertex(loop.v[i]);
        Vec3 b = vertex(loop.v[(i + 1) % c]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

namespace {

void shift(Loop& l, uint32_t dv, uint32_t dn, std::vector<uint32_t> const& du) {
    for (auto& i : l.v)
        i += dv;
    for (auto& i : l.n)
        i += dn;
    for (size_t s = 0; s < du.size(); ++s)
        for (auto& i : l.uv[s])
            i += du[s];
}

} // namespace

void WorkMesh::append(WorkMesh const& other) {
    // The shifts are the entry counts before anything is added, so they must be taken first. With
    // 24 doubles in vtx, the other mesh's vertex 0 becomes 8.
    auto dv = static_cast<uint32_t>(vtx.size() / 3);
    auto dn = static_cast<uint32_t>(nrm.size() / 3);
    // Sets that exist only in the other mesh start out empty here, so their indices shift by 0.
    if (uv.size() < other.uv.size())
        uv.resize(other.uv.size());
    std::vector<uint32_t> du;
    for (size_t s = 0; s < other.uv.size(); ++s)
        du.push_back(static_cast<uint32_t>(uv[s].size() / 2));
    vtx.insert(vtx.end(), other.vtx.begin(), other.vtx.end());
    nrm.insert(nrm.end(), other.nrm.begin(), other.nrm.end());
    for (size_t s = 0; s < other.uv.size(); ++s)
        uv[s].insert(uv[s].end(), other.uv[s].begin(), other.uv[s].end());
    for (Face f : other.faces) {
        shift(f.outer, dv, dn, du);
        for (auto& h : f.holes)
            shift(h, dv, dn, du);
        faces.push_back(std::move(f));
    }
}

Vec3 normalized(Vec3 const& v) {
    double len = std::sqrt(dot(v, v));
    // A vector of zero or NaN length comes back unchanged instead of being divided.
    if (!(len > 0.0))
        return v;
    return {v[0] / len, v[1] / len, v[2] / len};
}

double dot(Vec3 const& a, Vec3 const& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void WorkMesh::transform(std::vector<double> const& m, Vec3 const& offset) {
    for (size_t i = 0; i + 2 < vtx.size(); i += 3) {
        // The old position is copied first, because each new coordinate needs all three old ones.
        // The matrix must hold at least 15 values.
        double x = vtx[i], y = vtx[i + 1], z = vtx[i + 2];
        vtx[i] = x * m[0] + y * m[4] + z * m[8] + m[12] + offset[0];
        vtx[i + 1] = x * m[1] + y * m[5] + z * m[9] + m[13] + offset[1];
        vtx[i + 2] = x * m[2] + y * m[6] + z * m[10] + m[14] + offset[2];
    }
    // Normals go through the inverse transpose of the linear part, i.e. the cofactor matrix.
    double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], k = m[10];
    // Cofactors need no division by the determinant, so a flattening matrix works too. Doubling x
    // gives the factors 1, 2, 2 and turns the normal (1,1,0) into (1,2,0), still at right angles
    // to the stretched tangent (2,-1,0).
    double c00 = e * k - f * h, c01 = -(d * k - f * g), c02 = d * h - e * g;
    double c10 = -(b * k - c * h), c11 = a * k - c * g, c12 = -(a * h - b * g);
    double c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    double det = a * c00 + b * c01 + c * c02;
    for (size_t i = 0; i + 2 < nrm.size(); i += 3) {
        double x = nrm[i], y = nrm[i + 1], z = nrm[i + 2];
        Vec3 n{x * c00 + y * c10 + z * c20, x * c01 + y * c11 + z * c21, x * c02 + y * c12 + z * c22};
        // The cofactor matrix is the inverse transpose times the determinant, so a negative one
        // flips the result. Mirroring x leaves (1,0,0) as it is until this turns it into (-1,0,0).
        if (det < 0.0)
            n = {-n[0], -n[1], -n[2]};
        n = normalized(n);
        nrm[i] = n[0];
        nrm[i + 1] = n[1];
        nrm[i + 2] = n[2];
    }
    if (det < 0.0) {
        for (auto& face : faces) {
            face.outer.reverse();
            for (auto& hole : face.holes)
                hole.reverse();
        }
    }
}

} // namespace prep
} // namespace mdrx
