/*
 * Rewrites the faces of a work mesh in place: cuts them into triangles, settles what becomes of
 * holes, and clears or fills in normals. The first two jobs go through rebuild, which moves the
 * old face lists into a temporary mesh and has a callback append the new faces to the emptied
 * mesh. Coordinates, normals and UV values stay in that mesh throughout, so the callbacks read
 * indices from the old lists but look the values up in the new mesh. Processing normals needs no
 * rebuild, since it changes just the normal list and the corners' indices into it.
 */
#include "export/MeshProcessing.h"

#include "mdrx/Log.h"

#include <algorithm>

namespace mdrx {
namespace prep {
namespace {

void logDropped(WorkMesh const& mesh, size_t count) {
    if (count > 0)
        LogFormatter(mdr::LOG_DEBUG, "mesh '%s': %d faces without area gave no triangles") % mesh.name %
            static_cast<int>(count);
}

// Copies face f of `from` into `to` as it is.
void copyFace(WorkMesh const& from, uint32_t f, WorkMesh& to) {
    for (uint32_t l = from.faceStart[f]; l < from.faceStart[f + 1]; ++l) {
        for (uint32_t c = from.loopStart[l]; c < from.loopStart[l + 1]; ++c)
            to.copyCorner(from, c);
        to.endLoop();
    }
    to.endFace();
}

} // namespace

// Cuts face f of `from` into triangles appended to `to`, which holds the coordinates, as faces of their own. The face's
// corners are gathered in the triangulator's order; new points where edges cross become new
// vertices with interpolated normals and UVs when every corner they come from has them. A
// triangle keeps normals (or UVs of a set) only when all three corners have them.
bool FaceCutter::cut(WorkMesh const& from, uint32_t f, WorkMesh& to) {
    uint32_t const firstLoop = from.faceStart[f], loops = from.faceStart[f + 1] - firstLoop;
    // The triangulator counts corners from the start of the face, so loop starts are made relative
    // to base: starts 10, 14, 18 become 0, 4, 8, with 8 corners in all.
    uint32_t const base = from.loopStart[firstLoop];
    mXyz.clear();
    mStarts.clear();
    // Runs one step past the last loop, because the triangulator also needs the end of that loop.
    for (uint32_t l = firstLoop; l <= firstLoop + loops; ++l)
        mStarts.push_back(from.loopStart[l] - base);
    uint32_t const corners = mStarts.back();
    for (uint32_t c = 0; c < corners; ++c) {
        uint32_t v = from.cv[base + c];
        mXyz.insert(mXyz.end(), to.vtx.begin() + 3 * v, to.vtx.begin() + 3 * v + 3);
    }
    // Nothing has been appended to `to` yet, so a face that fails here leaves no trace in it.
    if (!mTriangulator.triangulate(mXyz.data(), mStarts.data(), loops))
        return false;

    // New points are corners of a scratch mesh of their own, after the face's.
    auto const& points = mTriangulator.newPoints();
    size_t const sets = to.cuv.size();
    mExtra.clear();
    for (auto const& np : points) {
        Extra e;
        e.v = to.addVertex(np.xyz);
        bool haveN = true;
        std::array<bool, Mesh::MAX_UV_SETS> haveUV;
        haveUV.fill(true);
        for (int i = 0; i < 4; ++i) {
            // A corner of zero weight adds nothing, so its missing normal or UV must not cost the
            // new point its own.
            if (np.weight[i] == 0.0)
                continue;
            uint32_t c = base + np.from[i];
            haveN = haveN && from.cn[c] != NONE;
            for (size_t s = 0; s < sets; ++s)
                haveUV[s] = haveUV[s] && from.cuv[s][c] != NONE;
        }
        Vec3 n{0, 0, 0};
        std::array<std::array<double, 2>, Mesh::MAX_UV_SETS> uv{};
        for (int i = 0; i < 4; ++i) {
            if (np.weight[i] == 0.0)
                continue;
            uint32_t c = base + np.from[i];
            // Each of the two crossing edges has half the weight. A crossing a quarter along one
            // and midway along the other gets 0.375, 0.125, 0.25 and 0.25; these sum to 1, so the
            // UV sums need no division.
            double w = np.weight[i];
            if (haveN)
                for (int k = 0; k < 3; ++k)
                    n[k] += w * to.nrm[3 * static_cast<size_t>(from.cn[c]) + k];
            for (size_t s = 0; s < sets; ++s)
                if (haveUV[s])
                    for (int k = 0; k < 2; ++k)
                        uv[s][k] += w * to.uv[s][2 * static_cast<size_t>(from.cuv[s][c]) + k];
        }
        // A weighted sum of unit normals is generally shorter than 1, hence the normalizing.
        e.n = haveN ? to.addNormal(normalized(n)) : NONE;
        e.uv.fill(NONE);
        for (size_t s = 0; s < sets; ++s) {
            if (haveUV[s]) {
                to.uv[s].push_back(uv[s][0]);
                to.uv[s].push_back(uv[s][1]);
                // The index of the pair just pushed: with 5 pairs there before, the size is now 12
                // and the index 12 / 2 - 1 = 5.
                e.uv[s] = static_cast<uint32_t>(to.uv[s].size() / 2 - 1);
            }
        }
        mExtra.push_back(e);
    }

    auto const& tris = mTriangulator.triangles();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        uint32_t v[3], n[3];
        std::array<std::array<uint32_t, 3>, Mesh::MAX_UV_SETS> u;
        for (int k = 0; k < 3; ++k) {
            uint32_t c = tris[t + k];
            // Indices from `corners` on mean new points, in the order of mExtra: with 8 corners,
            // index 9 is mExtra[1].
            if (c < corners) {
                v[k] = from.cv[base + c];
                n[k] = from.cn[base + c];
                for (size_t s = 0; s < sets; ++s)
                    u[s][k] = from.cuv[s][base + c];
            } else {
                Extra const& e = mExtra[c - corners];
                v[k] = e.v;
                n[k] = e.n;
                for (size_t s = 0; s < sets; ++s)
                    u[s][k] = e.uv[s];
            }
        }
        bool const allN = n[0] != NONE && n[1] != NONE && n[2] != NONE;
        to.cv.insert(to.cv.end(), v, v + 3);
        // NONE is pushed rather than nothing, as cn and each cuv set must keep one entry per entry
        // of cv.
        for (int k = 0; k < 3; ++k)
            to.cn.push_back(allN ? n[k] : NONE);
        for (size_t s = 0; s < sets; ++s) {
            bool const allUV = u[s][0] != NONE && u[s][1] != NONE && u[s][2] != NONE;
            for (int k = 0; k < 3; ++k)
                to.cuv[s].push_back(allUV ? u[s][k] : NONE);
        }
        to.endLoop();
        to.endFace();
    }
    return true;
}

namespace {

// Rebuilds the faces of `mesh`, handing each to `each(from, f)`, which appends to `mesh`:
// `from` holds the old faces only, the coordinates stay in `mesh`.
template <typename F> void rebuild(WorkMesh& mesh, F each) {
    WorkMesh from;
    from.cv.swap(mesh.cv);
    from.cn.swap(mesh.cn);
    from.cuv.swap(mesh.cuv);
    from.loopStart.swap(mesh.loopStart);
    from.faceStart.swap(mesh.faceStart);
    // The swap left mesh.cuv without sets. They must be back before `each` runs, since
    // FaceCutter::cut takes the number of sets from the mesh it appends to.
    mesh.cuv.resize(from.cuv.size());
    mesh.clearFaces();
    // The old sizes are just a starting guess; cutting into triangles usually needs more.
    mesh.cv.reserve(from.cv.size());
    mesh.cn.reserve(from.cv.size());
    for (auto& u : mesh.cuv)
        u.reserve(from.cv.size());
    mesh.loopStart.reserve(from.loopStart.size());
    mesh.faceStart.reserve(from.faceStart.size());
    for (uint32_t f = 0; f < from.faceCount(); ++f)
        each(from, f);
}

} // namespace

void triangulateAll(WorkMesh& mesh, FaceCutter& cutter) {
    size_t dropped = 0;
    rebuild(mesh, [&](WorkMesh const& from, uint32_t f) {
        if (!cutter.cut(from, f, mesh))
            ++dropped;
    });
    logDropped(mesh, dropped);
}

void processHoles(WorkMesh& mesh, HoleProcessor::Action action, FaceCutter& cutter) {
    bool any = false;
    for (uint32_t f = 0; f < mesh.faceCount() && !any; ++f)
        any = mesh.faceStart[f + 1] - mesh.faceStart[f] > 1;
    // Without a face of several loops every action would give back the same faces, so the rebuild
    // is spared.
    if (!any || action == HoleProcessor::PASS)
        return;
    size_t dropped = 0;
    rebuild(mesh, [&](WorkMesh const& from, uint32_t f) {
        WorkMesh& to = mesh;
        uint32_t const first = from.faceStart[f], end = from.faceStart[f + 1];
        if (end - first == 1) {
            copyFace(from, f, to);
            return;
        }
        switch (action) {
        case HoleProcessor::TRIANGULATE_FACES_WITH_HOLES:
            if (!cutter.cut(from, f, to))
                ++dropped;
            break;
        case HoleProcessor::DISCARD_HOLES:
            // The first loop is the outline; the loops after it are the holes and are passed over.
            // Their points stay in the vertex list.
            for (uint32_t c = from.loopStart[first]; c < from.loopStart[first + 1]; ++c)
                to.copyCorner(from, c);
            to.endLoop();
            to.endFace();
            break;
        case HoleProcessor::CONVERT_HOLES_TO_FACES: {
            // Taken from the outline, as the direction the hole faces are compared with.
            Vec3 const facing = newell(to, from, first);
            for (uint32_t l = first; l < end; ++l) {
                for (uint32_t c = from.loopStart[l]; c < from.loopStart[l + 1]; ++c)
                    to.copyCorner(from, c);
                to.endLoop();
                to.endFace();
                // Holes often run against the outline. With the outline facing (0, 0, 1) and a
                // hole (0, 0, -1) the dot product is negative, and the loop just appended, the
                // last one, is turned round. A hole without area gives 0 and stays as it is.
                if (l > first && dot(newell(to, from, l), facing) < 0.0)
                    to.reverseLoop(to.loopCount() - 1);
            }
            break;
        }
        default:
            copyFace(from, f, to);
            break;
        }
    });
    logDropped(mesh, dropped);
}

void processNormals(WorkMesh& mesh, VertexNormalProcessor::Action action) {
    switch (action) {
    case VertexNormalProcessor::NONE:
        mesh.nrm.clear();
        // The indices must go along with the list, or they would point into an empty one. The
        // plain NONE here is the index marker, not the action of that name.
        std::fill(mesh.cn.begin(), mesh.cn.end(), NONE);
        return;
    case VertexNormalProcessor::SET_ALL:
    case VertexNormalProcessor::SET_MISSING: {
        bool const all = action == VertexNormalProcessor::SET_ALL;
        // From here on every old index in cn is stale, so with SET_ALL each loop below must be
        // overwritten, if need be with NONE.
        if (all)
            mesh.nrm.clear();
        for (uint32_t f = 0; f < mesh.faceCount(); ++f) {
            uint32_t const first = mesh.faceStart[f], end = mesh.faceStart[f + 1];
            bool missing = false;
            for (uint32_t l = first; l < end && !missing; ++l)
                missing = all || !mesh.loopHasNormals(l);
            if (!missing)
                continue;
            // The outline alone gives the direction, and one normal is shared by all corners
            // filled in below, those of holes included.
            Vec3 n = mesh.newell(first);
            uint32_t index = NONE;
            // A face without area has no direction to give, and keeps none of the dropped ones.
            if (dot(n, n) > 0.0)
                index = mesh.addNormal(normalized(n));
            else if (!all)
                continue;
            // With SET_MISSING, loops that already have normals keep them, even beside a loop of
            // the same face that gets the new one.
            for (uint32_t l = first; l < end; ++l)
                if (all || !mesh.loopHasNormals(l))
                    std::fill(mesh.cn.begin() + mesh.loopStart[l], mesh.cn.begin() + mesh.loopStart[l + 1], index);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace prep
} // namespace mdrx
