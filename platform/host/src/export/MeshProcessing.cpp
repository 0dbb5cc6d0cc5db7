#include "export/MeshProcessing.h"

#include "mdrx/Log.h"

namespace mdrx {
namespace prep {
namespace {

void logDropped(WorkMesh const& mesh, size_t count) {
    if (count > 0)
        LogFormatter(mdr::LOG_DEBUG, "mesh '%s': %d faces without area gave no triangles") % mesh.name %
            static_cast<int>(count);
}

// The face's triangles as faces of their own; new points where edges cross get interpolated
// normals and UVs when every corner they come from has them.
bool triangulateFace(WorkMesh& mesh, Face const& face, Triangulator& triangulator, std::vector<Face>& out) {
    std::vector<Loop const*> loops{&face.outer};
    for (auto const& h : face.holes)
        loops.push_back(&h);
    std::vector<double> xyz;
    std::vector<uint32_t> starts{0};
    std::vector<std::pair<Loop const*, size_t>> corners;
    for (Loop const* l : loops) {
        for (size_t i = 0; i < l->size(); ++i) {
            Vec3 p = mesh.vertex(l->v[i]);
            xyz.insert(xyz.end(), p.begin(), p.end());
            corners.emplace_back(l, i);
        }
        starts.push_back(static_cast<uint32_t>(corners.size()));
    }
    if (!triangulator.triangulate(xyz.data(), starts.data(), loops.size()))
        return false;
    // New points become corners of their own.
    std::vector<Loop> extra;
    for (auto const& np : triangulator.newPoints()) {
        Loop c;
        c.v.push_back(mesh.addVertex(np.xyz));
        bool haveN = true;
        std::array<bool, Mesh::MAX_UV_SETS> haveUV;
        haveUV.fill(true);
        for (int i = 0; i < 4; ++i) {
            if (np.weight[i] == 0.0)
                continue;
            auto const& src = corners[np.from[i]];
            haveN = haveN && !src.first->n.empty();
            for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
                haveUV[s] = haveUV[s] && !src.first->uv[s].empty() && s < mesh.uv.size();
        }
        Vec3 n{0, 0, 0};
        std::array<std::array<double, 2>, Mesh::MAX_UV_SETS> uv{};
        for (int i = 0; i < 4; ++i) {
            if (np.weight[i] == 0.0)
                continue;
            auto const& src = corners[np.from[i]];
            double w = np.weight[i];
            if (haveN)
                for (int k = 0; k < 3; ++k)
                    n[k] += w * mesh.nrm[3 * src.first->n[src.second] + k];
            for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
                if (haveUV[s])
                    for (int k = 0; k < 2; ++k)
                        uv[s][k] += w * mesh.uv[s][2 * src.first->uv[s][src.second] + k];
        }
        if (haveN)
            c.n.push_back(mesh.addNormal(normalized(n)));
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s) {
            if (haveUV[s]) {
                mesh.uv[s].push_back(uv[s][0]);
                mesh.uv[s].push_back(uv[s][1]);
                c.uv[s].push_back(static_cast<uint32_t>(mesh.uv[s].size() / 2 - 1));
            }
        }
        extra.push_back(c);
    }
    auto const& tris = triangulator.triangles();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Loop l;
        bool allN = true;
        std::array<bool, Mesh::MAX_UV_SETS> allUV;
        allUV.fill(true);
        for (int k = 0; k < 3; ++k) {
            uint32_t c = tris[t + k];
            Loop const* src = c < corners.size() ? corners[c].first : &extra[c - corners.size()];
            size_t i = c < corners.size() ? corners[c].second : 0;
            l.v.push_back(src->v[i]);
            allN = allN && !src->n.empty();
            if (!src->n.empty())
                l.n.push_back(src->n[i]);
            for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s) {
                allUV[s] = allUV[s] && !src->uv[s].empty();
                if (!src->uv[s].empty())
                    l.uv[s].push_back(src->uv[s][i]);
            }
        }
        if (!allN)
            l.n.clear();
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            if (!allUV[s])
                l.uv[s].clear();
        out.push_back(Face{std::move(l), {}});
    }
    return true;
}

} // namespace

void triangulateAll(WorkMesh& mesh, Triangulator& triangulator) {
    std::vector<Face> out;
    out.reserve(mesh.faces.size() * 2);
    size_t dropped = 0;
    for (auto const& f : mesh.faces)
        if (!triangulateFace(mesh, f, triangulator, out))
            ++dropped;
    mesh.faces.swap(out);
    logDropped(mesh, dropped);
}

void processHoles(WorkMesh& mesh, HoleProcessor::Action action, Triangulator& triangulator) {
    bool any = false;
    for (auto const& f : mesh.faces)
        any = any || !f.holes.empty();
    if (!any || action == HoleProcessor::PASS)
        return;
    std::vector<Face> out;
    out.reserve(mesh.faces.size());
    size_t dropped = 0;
    for (auto& f : mesh.faces) {
        if (f.holes.empty()) {
            out.push_back(std::move(f));
            continue;
        }
        switch (action) {
        case HoleProcessor::TRIANGULATE_FACES_WITH_HOLES:
            if (!triangulateFace(mesh, f, triangulator, out))
                ++dropped;
            break;
        case HoleProcessor::DISCARD_HOLES:
            f.holes.clear();
            out.push_back(std::move(f));
            break;
        case HoleProcessor::CONVERT_HOLES_TO_FACES: {
            Vec3 facing = mesh.newell(f.outer);
            std::vector<Loop> holes;
            holes.swap(f.holes);
            out.push_back(std::move(f));
            for (auto& h : holes) {
                if (dot(mesh.newell(h), facing) < 0.0)
                    h.reverse();
                out.push_back(Face{std::move(h), {}});
            }
            break;
        }
        default:
            out.push_back(std::move(f));
            break;
        }
    }
    mesh.faces.swap(out);
    logDropped(mesh, dropped);
}

void processNormals(WorkMesh& mesh, VertexNormalProcessor::Action action) {
    switch (action) {
    case VertexNormalProcessor::NONE:
        mesh.nrm.clear();
        for (auto& f : mesh.faces) {
            f.outer.n.clear();
            for (auto& h : f.holes)
                h.n.clear();
        }
        return;
    case VertexNormalProcessor::SET_ALL:
    case VertexNormalProcessor::SET_MISSING: {
        bool all = action == VertexNormalProcessor::SET_ALL;
        if (all)
            mesh.nrm.clear();
        for (auto& f : mesh.faces) {
            bool outerMissing = all || f.outer.n.size() != f.outer.size();
            bool holeMissing = false;
            for (auto const& h : f.holes)
                holeMissing = holeMissing || all || h.n.size() != h.size();
            if (!outerMissing && !holeMissing)
                continue;
            Vec3 n = mesh.newell(f.outer);
            if (!(dot(n, n) > 0.0))
                continue; // a face without area has no direction to give
            uint32_t index = mesh.addNormal(normalized(n));
            if (outerMissing)
                f.outer.n.assign(f.outer.size(), index);
            for (auto& h : f.holes)
                if (all || h.n.size() != h.size())
                    h.n.assign(h.size(), index);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace prep
} // namespace mdrx
