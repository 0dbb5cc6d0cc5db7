/*
 * Turns a Mesh into flat, growable arrays, lets them be edited, and packs them back into the
 * mesh's own layout. fromMesh fills the arrays loop by loop, the editing methods append, reverse,
 * shift or transform them, and toData moves them out and leaves the object spent. What ties them
 * together is that cv, cn and the sets of cuv run in parallel: corner i is entry i in each.
 * loopStart and faceStart begin with 0 and end with the current total, so new corners belong to no
 * loop until endLoop, and new loops to no face until endFace.
 */
#include "export/WorkMesh.h"

#include "mdrx/MeshData.h"

#include <algorithm>
#include <cmath>

namespace mdrx {
namespace prep {

// Loops are renumbered on the way in, because holes move directly behind their outline. With
// outlines 0 and 1 and face 2 a hole of face 0, the loops come out as 0, 2, 1 and faceStart is {0,
// 2, 3}.
WorkMesh WorkMesh::fromMesh(Mesh const& mesh) {
    WorkMesh w;
    w.name = mesh.getName();
    w.vtx = mesh.getVertexCoords();
    w.nrm = mesh.getVertexNormalsCoords();
    uint32_t const sets = std::min(mesh.getUVSetsCount(), Mesh::MAX_UV_SETS);
    for (uint32_t s = 0; s < sets; ++s)
        w.uv.push_back(mesh.getUVCoords(s));
    w.cuv.resize(sets);

    uint32_t const count = mesh.getFaceCount();
    size_t corners = 0;
    for (uint32_t f = 0; f < count; ++f)
        corners += mesh.getFaceVertexCount(f);
    w.cv.reserve(corners);
    w.cn.reserve(corners);
    for (auto& c : w.cuv)
        c.reserve(corners);
    w.loopStart.reserve(count + 1);
    w.faceStart.reserve(count - mesh.getHolesCount() + 1);

    auto loop = [&](uint32_t f) {
        uint32_t const c = mesh.getFaceVertexCount(f);
        uint32_t const* v = mesh.getFaceVertexIndices(f);
        w.cv.insert(w.cv.end(), v, v + c);
        // Normals are taken only when there is one per corner. Otherwise the loop is padded with
        // NONE, so that cn stays as long as cv.
        if (c > 0 && mesh.getFaceVertexNormalCount(f) == c) {
            uint32_t const* n = mesh.getFaceVertexNormalIndices(f);
            w.cn.insert(w.cn.end(), n, n + c);
        } else {
            w.cn.insert(w.cn.end(), c, NONE);
        }
        for (uint32_t s = 0; s < sets; ++s) {
            if (c > 0 && mesh.getFaceUVCount(f, s) == c) {
                uint32_t const* u = mesh.getFaceUVIndices(f, s);
                w.cuv[s].insert(w.cuv[s].end(), u, u + c);
            } else {
                w.cuv[s].insert(w.cuv[s].end(), c, NONE);
            }
        }
        w.endLoop();
    };
    for (uint32_t f = 0; f < count; ++f) {
        // Holes are picked up through their outline below; taken here as well, they would appear
        // twice, once as a filled face.
        if (mesh.getFaceEncirclingFace(f) >= 0)
            continue;
        loop(f);
        uint32_t const holes = mesh.getFaceHolesCount(f);
        uint32_t const* h = mesh.getFaceHolesIndices(f);
        for (uint32_t i = 0; i < holes; ++i)
            loop(h[i]);
        w.endFace();
    }
    return w;
}

namespace {

// The indices of the loops that have them, with offsets per loop; the full arrays move when
// every loop has them.
void indexList(std::vector<uint32_t>&& corners, std::vector<uint32_t> const& loopStart, std::vector<uint32_t>& offsets,
               std::vector<uint32_t>& indices) {
    // Without any NONE, corner and index positions agree, so loopStart itself serves as the
    // offsets. It is copied, since later calls still read it.
    bool const all = std::find(corners.begin(), corners.end(), NONE) == corners.end();
    if (all) {
        offsets = loopStart;
        indices = std::move(corners);
        indices.shrink_to_fit();
        return;
    }
    size_t loops = loopStart.size() - 1, kept = 0;
    // The first corner speaks for its loop by the all-or-none rule. The size is tested first
    // because an empty loop at the end starts past the last corner.
    for (size_t l = 0; l < loops; ++l)
        if (loopStart[l + 1] > loopStart[l] && corners[loopStart[l]] != NONE)
            kept += loopStart[l + 1] - loopStart[l];
    offsets.clear();
    offsets.reserve(loops + 1);
    offsets.push_back(0);
    indices.clear();
    indices.reserve(kept);
    // A loop without indices repeats the previous offset and so has a count of 0. Loops of 4 and 3
    // corners where only the second has normals give offsets {0, 0, 3}.
    for (size_t l = 0; l < loops; ++l) {
        uint32_t s = loopStart[l], e = loopStart[l + 1];
        if (e > s && corners[s] != NONE)
            indices.insert(indices.end(), corners.begin() + s, corners.begin() + e);
        offsets.push_back(static_cast<uint32_t>(indices.size()));
    }
    corners.clear();
    corners.shrink_to_fit();
}

} // namespace

// loopStart and faceStart are read by several steps, so they must be given up last. Afterwards
// faceStart has lost its leading 0 and faceCount() would wrap around: do not use the object again.
std::shared_ptr<Mesh::Data const> WorkMesh::toData() && {
    auto d = std::make_shared<Mesh::Data>();
    // Trailing UV sets that nothing uses are not kept.
    size_t sets = uv.size();
    auto used = [this](size_t s) {
        return !uv[s].empty() || std::any_of(cuv[s].begin(), cuv[s].end(), [](uint32_t i) { return i != NONE; });
    };
    // Only the tail is cut, since sets go by number: if sets 0 and 2 are used, the unused set 1
    // stays to keep 2 in its place.
    while (sets > 0 && !used(sets - 1))
        --sets;
    uv.resize(sets);
    cuv.resize(sets);

    uint32_t const loops = loopCount();
    uint32_t const faces = faceCount();
    d->encircling.resize(loops);
    d->holeOffsets.reserve(loops + 1);
    d->holeIndices.reserve(loops - faces);
    d->holeOffsets.clear();
    d->holeOffsets.push_back(0);
    // A face of loops 0, 1, 2 gives encircling {-1, 0, 0}, holeIndices {1, 2} and holeOffsets {0,
    // 2, 2, 2}: the outline owns both holes and each hole gets an empty range. A face must have at
    // least its outline loop.
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t const first = faceStart[f], end = faceStart[f + 1];
        d->encircling[first] = -1;
        for (uint32_t l = first + 1; l < end; ++l) {
            d->encircling[l] = static_cast<int32_t>(first);
            d->holeIndices.push_back(l);
        }
        d->holeOffsets.push_back(static_cast<uint32_t>(d->holeIndices.size()));
        for (uint32_t l = first + 1; l < end; ++l)
            d->holeOffsets.push_back(static_cast<uint32_t>(d->holeIndices.size()));
    }
    d->holesCount = loops - faces;

    indexList(std::move(cn), loopStart, d->normalOffsets, d->normalIndices);
    d->uvOffsets.resize(sets);
    d->uvIndices.resize(sets);
    for (size_t s = 0; s < sets; ++s)
        indexList(std::move(cuv[s]), loopStart, d->uvOffsets[s], d->uvIndices[s]);
    d->vertexIndices = std::move(cv);
    d->vertexIndices.shrink_to_fit();
    d->vertexOffsets = std::move(loopStart);
    d->vertexOffsets.shrink_to_fit();
    d->vertexCoords = std::move(vtx);
    d->vertexCoords.shrink_to_fit();
    d->normalCoords = std::move(nrm);
    d->normalCoords.shrink_to_fit();
    d->uvCoords = std::move(uv);
    for (auto& c : d->uvCoords)
        c.shrink_to_fit();
    faceStart.clear();
    faceStart.shrink_to_fit();
    return d;
}

// With two vertices stored, vtx grows from 6 to 9 values and the new index is 9 / 3 - 1 = 2.
uint32_t WorkMesh::addVertex(Vec3 const& p) {
    vtx.insert(vtx.end(), p.begin(), p.end());
    return static_cast<uint32_t>(vtx.size() / 3 - 1);
}

uint32_t WorkMesh::addNormal(Vec3 const& n) {
    nrm.insert(nrm.end(), n.begin(), n.end());
    return static_cast<uint32_t>(nrm.size() / 3 - 1);
}

Vec3 WorkMesh::newell(uint32_t loop) const {
    return prep::newell(*this, *this, loop);
}

// Sums over the edges, the last one leading back to the first corner. The unit square (0,0),
// (1,0), (1,1), (0,1) at z = 0 gives (0, 0, 2), so counterclockwise seen from +z points to +z.
// Loops of fewer than three corners give zero.
Vec3 newell(WorkMesh const& coords, WorkMesh const& faces, uint32_t loop) {
    Vec3 n{0.0, 0.0, 0.0};
    uint32_t const s = faces.loopStart[loop], e = faces.loopStart[loop + 1];
    for (uint32_t i = s; i < e; ++i) {
        Vec3 a = coords.vertex(faces.cv[i]);
        Vec3 b = coords.vertex(faces.cv[i + 1 < e ? i + 1 : s]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

// All corner arrays turn together, so each vertex keeps its normal and UVs. The first corner
// changes too: 0 1 2 becomes 2 1 0.
void WorkMesh::reverseLoop(uint32_t loop) {
    uint32_t const s = loopStart[loop], e = loopStart[loop + 1];
    std::reverse(cv.begin() + s, cv.begin() + e);
    std::reverse(cn.begin() + s, cn.begin() + e);
    for (auto& u : cuv)
        std::reverse(u.begin() + s, u.begin() + e);
}

// Only indices are copied, so both meshes must number their coordinates alike. Sets that `from`
// lacks become NONE; sets that only `from` has are left out.
void WorkMesh::copyCorner(WorkMesh const& from, uint32_t c) {
    cv.push_back(from.cv[c]);
    cn.push_back(from.cn[c]);
    for (size_t s = 0; s < cuv.size(); ++s)
        cuv[s].push_back(s < from.cuv.size() ? from.cuv[s][c] : NONE);
}

void WorkMesh::clearFaces() {
    loopStart.assign(1, 0);
    faceStart.assign(1, 0);
    cv.clear();
    cn.clear();
    for (auto& u : cuv)
        u.clear();
}

namespace {

// NONE must not be shifted: with a shift of 5 it would wrap around to 4 and look like a real
// index.
void appendShifted(std::vector<uint32_t>& to, std::vector<uint32_t> const& from, uint32_t shift) {
    size_t const at = to.size();
    to.resize(at + from.size());
    for (size_t i = 0; i < from.size(); ++i)
        to[at + i] = from[i] == NONE ? NONE : from[i] + shift;
}

} // namespace

// The shifts are taken before any array grows. `other` must be a different mesh, as its arrays are
// read while these are extended.
void WorkMesh::append(WorkMesh const& other) {
    auto const dv = static_cast<uint32_t>(vtx.size() / 3);
    auto const dn = static_cast<uint32_t>(nrm.size() / 3);
    auto const corners = static_cast<uint32_t>(cv.size());
    auto const loops = loopCount();
    // Corners already here get NONE in the sets that are new to this mesh.
    if (uv.size() < other.uv.size()) {
        uv.resize(other.uv.size());
        cuv.resize(other.uv.size(), std::vector<uint32_t>(corners, NONE));
    }
    vtx.insert(vtx.end(), other.vtx.begin(), other.vtx.end());
    nrm.insert(nrm.end(), other.nrm.begin(), other.nrm.end());
    for (size_t s = 0; s < uv.size(); ++s) {
        if (s < other.uv.size()) {
            auto const du = static_cast<uint32_t>(uv[s].size() / 2);
            uv[s].insert(uv[s].end(), other.uv[s].begin(), other.uv[s].end());
            appendShifted(cuv[s], other.cuv[s], du);
        } else {
            cuv[s].resize(cuv[s].size() + other.cv.size(), NONE);
        }
    }
    appendShifted(cv, other.cv, dv);
    appendShifted(cn, other.cn, dn);
    // Starts at 1 because the last entry here already marks where the first new loop begins: {0,
    // 4} and {0, 3} join to {0, 4, 7}.
    for (size_t l = 1; l < other.loopStart.size(); ++l)
        loopStart.push_back(other.loopStart[l] + corners);
    for (size_t f = 1; f < other.faceStart.size(); ++f)
        faceStart.push_back(other.faceStart[f] + loops);
}

// Written as a negated test so that a NaN length, like a zero one, returns the vector unchanged.
Vec3 normalized(Vec3 const& v) {
    double len = std::sqrt(dot(v, v));
    if (!(len > 0.0))
        return v;
    return {v[0] / len, v[1] / len, v[2] / len};
}

double dot(Vec3 const& a, Vec3 const& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// m needs at least 15 values, four to a row; entries 3, 7 and 11 are not read, so there is no
// perspective divide.
void WorkMesh::transform(std::vector<double> const& m, Vec3 const& offset) {
    for (size_t i = 0; i + 2 < vtx.size(); i += 3) {
        double x = vtx[i], y = vtx[i + 1], z = vtx[i + 2];
        vtx[i] = x * m[0] + y * m[4] + z * m[8] + m[12] + offset[0];
        vtx[i + 1] = x * m[1] + y * m[5] + z * m[9] + m[13] + offset[1];
        vtx[i + 2] = x * m[2] + y * m[6] + z * m[10] + m[14] + offset[2];
    }
    // Normals go through the inverse transpose of the linear part, i.e. the cofactor matrix.
    double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], k = m[10];
    // Not dividing by the determinant lets flattening matrices through. Doubling x gives the
    // factors 1, 2, 2, so the normal (1, 1, 0) turns to the direction (1, 2, 0).
    double c00 = e * k - f * h, c01 = -(d * k - f * g), c02 = d * h - e * g;
    double c10 = -(b * k - c * h), c11 = a * k - c * g, c12 = -(a * h - b * g);
    double c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    double det = a * c00 + b * c01 + c * c02;
    for (size_t i = 0; i + 2 < nrm.size(); i += 3) {
        double x = nrm[i], y = nrm[i + 1], z = nrm[i + 2];
        Vec3 n{x * c00 + y * c10 + z * c20, x * c01 + y * c11 + z * c21, x * c02 + y * c12 + z * c22};
        // The cofactor matrix is the inverse transpose times det, so a negative det would leave
        // normals pointing the wrong way. Mirroring x keeps (1, 0, 0) up to here; this makes it
        // (-1, 0, 0).
        if (det < 0.0)
            n = {-n[0], -n[1], -n[2]};
        n = normalized(n);
        nrm[i] = n[0];
        nrm[i + 1] = n[1];
        nrm[i + 2] = n[2];
    }
    if (det < 0.0)
        for (uint32_t l = 0; l < loopCount(); ++l)
            reverseLoop(l);
}

} // namespace prep
} // namespace mdrx
