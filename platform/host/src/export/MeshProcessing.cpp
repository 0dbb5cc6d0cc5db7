/*
 * Rewrites a mesh's face list in separate passes: cutting faces into triangles, resolving holes by
 * a chosen action, and removing or filling in normals. The two passes that can change the number
 * of faces build a second list and swap it in once the loop is done. Meanwhile the triangulator
 * may append vertices, normals and UVs to the same mesh, which leaves the list being walked
 * untouched.
 */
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

} // namespace

void triangulateAll(WorkMesh& mesh, Triangulator& triangulator) {
    std::vector<Face> out;
    // A quad gives two triangles, hence the factor; larger polygons just make the list grow.
    out.reserve(mesh.faces.size() * 2);
    size_t dropped = 0;
    for (auto const& f : mesh.faces)
        if (!triangulator.triangulate(mesh, f, out))
            ++dropped;
    mesh.faces.swap(out);
    logDropped(mesh, dropped);
}

void processHoles(WorkMesh& mesh, HoleProcessor::Action action, Triangulator& triangulator) {
    bool any = false;
    for (auto const& f : mesh.faces)
        any = any || !f.holes.empty();
    // Without a single hole, or when holes are to be kept, the face list isn't rebuilt at all.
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
            if (!triangulator.triangulate(mesh, f, out))
                ++dropped;
            break;
        case HoleProcessor::DISCARD_HOLES:
            f.holes.clear();
            out.push_back(std::move(f));
            break;
        case HoleProcessor::CONVERT_HOLES_TO_FACES: {
            // The direction must be taken before the face is moved into the output, as its outer
            // loop is gone after that.
            Vec3 facing = mesh.newell(f.outer);
            std::vector<Loop> holes;
            holes.swap(f.holes);
            out.push_back(std::move(f));
            for (auto& h : holes) {
                // A hole usually winds against its face. With a face normal of (0,0,4) and a hole
                // normal of (0,0,-1) the dot product is -4, so the loop is turned round.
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
            // A list whose length differs from the corner count is treated as missing.
            bool outerMissing = all || f.outer.n.size() != f.outer.size();
            bool holeMissing = false;
            for (auto const& h : f.holes)
                holeMissing = holeMissing || all || h.n.size() != h.size();
            if (!outerMissing && !holeMissing)
                continue;
            Vec3 n = mesh.newell(f.outer);
            if (!(dot(n, n) > 0.0))
                continue; // a face without area has no direction to give
            // One normal is stored per face and shared by all corners that need it, holes
            // included, so the face is shaded flat.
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
