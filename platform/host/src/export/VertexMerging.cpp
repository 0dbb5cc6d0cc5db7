#include "export/VertexMerging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mdrx {
namespace prep {
namespace {

struct Cell {
    int64_t k[3];
    bool operator==(Cell const& o) const { return k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2]; }
};

uint64_t hashOf(Cell const& c) {
    uint64_t h = static_cast<uint64_t>(c.k[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.k[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(c.k[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

uint32_t const EMPTY = 0xFFFFFFFFu;

// Kept entries bucketed in cells as large as the tolerance, in one open-addressing table of
// cells whose entries are chained in the order they were kept. Its arrays are reused.
struct Grid {
    std::vector<Cell> cells;
    std::vector<uint32_t> head, tail; // per table slot
    std::vector<uint32_t> next;       // per kept entry
    size_t mask = 0;

    void reset(size_t entries) {
        size_t size = 16;
        while (size < 2 * entries)
            size <<= 1;
        cells.resize(size);
        head.assign(size, EMPTY);
        tail.resize(size);
        next.clear();
        mask = size - 1;
    }

    size_t slot(Cell const& c) const {
        size_t i = static_cast<size_t>(hashOf(c)) & mask;
        while (head[i] != EMPTY && !(cells[i] == c))
            i = (i + 1) & mask;
        return i;
    }

    uint32_t first(Cell const& c) const { return head[slot(c)]; }

    void add(Cell const& c, uint32_t entry) {
        size_t i = slot(c);
        next.push_back(EMPTY);
        if (head[i] == EMPTY) {
            cells[i] = c;
            head[i] = entry;
        } else {
            next[tail[i]] = entry;
        }
        tail[i] = entry;
    }
};

thread_local Grid tlsGrid;

// Maps each entry of a flat list of `dim`-vectors to the index of the kept entry it merges
// with, and compacts the list. An entry merges with a kept one no coordinate of which differs
// by more than the tolerance; among several, the one in the first neighbouring cell (cells in
// x, then y, then z order from the lower side), and in that cell the one kept first.
std::vector<uint32_t> mergeList(std::vector<double>& coords, size_t dim, double tolerance) {
    size_t const count = coords.size() / dim;
    std::vector<uint32_t> remap(count);
    if (count == 0)
        return remap;
    double const cell = tolerance > 0.0 ? tolerance : 1e-12;
    // Far-out cells share a bucket rather than overflow; the distance test still decides.
    auto cellOf = [cell](double v) {
        double q = std::floor(v / cell);
        if (!(q > -4e18))
            return static_cast<int64_t>(-4e18);
        return q < 4e18 ? static_cast<int64_t>(q) : static_cast<int64_t>(4e18);
    };
    Grid& grid = tlsGrid;
    grid.reset(count);
    // Kept entries are compacted in place: entry r is kept at coords[r * dim ...].
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        double p[3] = {0.0, 0.0, 0.0};
        for (size_t d = 0; d < dim; ++d)
            p[d] = coords[i * dim + d];
        Cell own{{0, 0, 0}}, lo{{0, 0, 0}}, hi{{0, 0, 0}};
        for (size_t d = 0; d < dim; ++d) {
            own.k[d] = cellOf(p[d]);
            // Only cells that can hold a coordinate within the tolerance are looked at.
            lo.k[d] = std::max(own.k[d] - 1, cellOf(p[d] - tolerance));
            hi.k[d] = std::min(own.k[d] + 1, cellOf(p[d] + tolerance));
        }
        uint32_t found = EMPTY;
        Cell c{{0, 0, 0}};
        for (c.k[0] = lo.k[0]; c.k[0] <= hi.k[0] && found == EMPTY; ++c.k[0]) {
            for (c.k[1] = lo.k[1]; c.k[1] <= hi.k[1] && found == EMPTY; ++c.k[1]) {
                for (c.k[2] = lo.k[2]; c.k[2] <= hi.k[2] && found == EMPTY; ++c.k[2]) {
                    for (uint32_t r = grid.first(c); r != EMPTY; r = grid.next[r]) {
                        bool close = true;
                        for (size_t d = 0; d < dim && close; ++d)
                            close = std::fabs(coords[r * dim + d] - p[d]) <= tolerance;
                        if (close) {
                            found = r;
                            break;
                        }
                    }
                }
            }
        }
        if (found == EMPTY) {
            found = static_cast<uint32_t>(kept);
            for (size_t d = 0; d < dim; ++d)
                coords[kept * dim + d] = p[d];
            ++kept;
            grid.add(own, found);
        }
        remap[i] = found;
    }
    coords.resize(kept * dim);
    return remap;
}

// Removes corners equal to the one before them (cyclically) from loop [s, e) of the corner
// arrays, writing what is left from `to` on; answers the new end.
uint32_t dropRepeatedCorners(WorkMesh& m, uint32_t s, uint32_t e, uint32_t to, std::vector<uint32_t>& keep) {
    keep.clear();
    for (uint32_t i = s; i < e; ++i)
        keep.push_back(i);
    for (size_t i = 0; keep.size() > 1 && i < keep.size();) {
        size_t prev = (i + keep.size() - 1) % keep.size();
        if (m.cv[keep[i]] == m.cv[keep[prev]])
            keep.erase(keep.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (uint32_t k : keep) {
        m.cv[to] = m.cv[k];
        m.cn[to] = m.cn[k];
        for (auto& u : m.cuv)
            u[to] = u[k];
        ++to;
    }
    return to;
}

void remapAll(std::vector<uint32_t>& indices, std::vector<uint32_t> const& remap) {
    for (auto& i : indices)
        if (i != NONE)
            i = remap[i];
}

} // namespace

void mergeVertices(WorkMesh& mesh, double tolerance) {
    std::vector<uint32_t> const remap = mergeList(mesh.vtx, 3, tolerance);
    remapAll(mesh.cv, remap);
    // Corners, loops and faces are compacted in place; a face whose outline is left with fewer
    // than three corners goes with its holes, and so does such a hole.
    std::vector<uint32_t> keep;
    // The starts are read ahead of where they are rewritten.
    uint32_t corner = 0, loop = 0, face = 0;
    uint32_t const faces = mesh.faceCount();
    uint32_t loopFrom = mesh.faceStart[0], cornerFrom = mesh.loopStart[loopFrom];
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t const firstLoop = loop, firstCorner = corner;
        uint32_t const loopEnd = mesh.faceStart[f + 1];
        for (uint32_t l = loopFrom; l < loopEnd; ++l) {
            uint32_t const s = cornerFrom, e = mesh.loopStart[l + 1];
            cornerFrom = e;
            uint32_t end = dropRepeatedCorners(mesh, s, e, corner, keep);
            bool const outline = l == loopFrom;
            if (end - corner < 3) {
                if (outline) {
                    cornerFrom = mesh.loopStart[loopEnd];
                    break;
                }
                continue;
            }
            corner = end;
            mesh.loopStart[++loop] = corner;
        }
        loopFrom = loopEnd;
        if (loop == firstLoop) {
            corner = firstCorner;
            continue;
        }
        mesh.faceStart[++face] = loop;
    }
    mesh.loopStart.resize(loop + 1);
    mesh.faceStart.resize(face + 1);
    mesh.cv.resize(corner);
    mesh.cn.resize(corner);
    for (auto& u : mesh.cuv)
        u.resize(corner);
}

void mergeNormals(WorkMesh& mesh, double tolerance) {
    remapAll(mesh.cn, mergeList(mesh.nrm, 3, tolerance));
}

void mergeUVs(WorkMesh& mesh, double tolerance) {
    for (size_t s = 0; s < mesh.uv.size(); ++s)
        remapAll(mesh.cuv[s], mergeList(mesh.uv[s], 2, tolerance));
}

} // namespace prep
} // namespace mdrx
