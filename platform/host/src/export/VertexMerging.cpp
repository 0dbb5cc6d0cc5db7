/*
 * Merges vertices, normals or UVs that lie within a tolerance of each other and rewrites the
 * loops' indices to match. A shared routine compacts a flat coordinate list and returns a table
 * from old to new index, which is then applied once to the loops of every face, holes included.
 * Merging vertices can make corners coincide, so that pass also cleans the loops and rebuilds the
 * face list, while the other two change only coordinates and indices.
 */
#include "export/VertexMerging.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace mdrx {
namespace prep {
namespace {

struct CellKey {
    int64_t x, y, z;
    bool operator==(CellKey const& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(CellKey const& k) const {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// Maps each entry of a flat list of `dim`-vectors to the index of the kept entry it merges
// with, and compacts the list. Entries are bucketed in cells as large as the tolerance, so
// a partner can only lie in the same or a neighbouring cell.
std::vector<uint32_t> mergeList(std::vector<double>& coords, size_t dim, double tolerance) {
    size_t count = coords.size() / dim;
    std::vector<uint32_t> remap(count);
    if (count == 0)
        return remap;
    // A zero tolerance can't serve as a divisor, so a tiny cell stands in. The distance test still
    // uses the real tolerance, and then only equal coordinates merge.
    double cell = tolerance > 0.0 ? tolerance : 1e-12;
    std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> grid;
    std::vector<double> kept;
    kept.reserve(coords.size());
    // Far-out cells share a bucket rather than overflow; the distance test still decides.
    auto cellOf = [cell](double v) {
        // Floor keeps cells equally wide across zero: with a cell of 0.1, -0.05 falls in cell -1
        // and 0.05 in cell 0, where truncation would put both in 0.
        double q = std::floor(v / cell);
        // The negated test also catches NaN. The limit of 4e18 leaves room below the int64_t
        // maximum for the neighbour steps of one.
        if (!(q > -4e18))
            return static_cast<int64_t>(-4e18);
        return q < 4e18 ? static_cast<int64_t>(q) : static_cast<int64_t>(4e18);
    };
    auto keyOf = [&](double const* p) {
        CellKey k{0, 0, 0};
        k.x = cellOf(p[0]);
        if (dim > 1)
            k.y = cellOf(p[1]);
        if (dim > 2)
            k.z = cellOf(p[2]);
        return k;
    };
    for (size_t i = 0; i < count; ++i) {
        double const* p = &coords[i * dim];
        CellKey k = keyOf(p);
        int64_t found = -1;
        // Searches 27 cells for three dimensions and 9 for two; found in each loop condition ends
        // all three loops at the first match.
        for (int64_t dx = -1; dx <= 1 && found < 0; ++dx) {
            for (int64_t dy = (dim > 1 ? -1 : 0); dy <= (dim > 1 ? 1 : 0) && found < 0; ++dy) {
                for (int64_t dz = (dim > 2 ? -1 : 0); dz <= (dim > 2 ? 1 : 0) && found < 0; ++dz) {
                    auto it = grid.find(CellKey{k.x + dx, k.y + dy, k.z + dz});
                    if (it == grid.end())
                        continue;
                    // Entries are compared with kept ones only, so merges don't chain. With
                    // tolerance 1, the values 0, 0.8 and 1.6 map to 0, 0 and 1, since 1.6 is too
                    // far from the kept 0.
                    for (uint32_t r : it->second) {
                        bool close = true;
                        for (size_t d = 0; d < dim && close; ++d)
                            close = std::fabs(kept[r * dim + d] - p[d]) <= tolerance;
                        if (close) {
                            found = r;
                            break;
                        }
                    }
                }
            }
        }
        if (found < 0) {
            found = static_cast<int64_t>(kept.size() / dim);
            kept.insert(kept.end(), p, p + dim);
            grid[k].push_back(static_cast<uint32_t>(found));
        }
        remap[i] = static_cast<uint32_t>(found);
    }
    coords.swap(kept);
    return remap;
}

template <typename F> void forEachLoop(WorkMesh& mesh, F f) {
    for (auto& face : mesh.faces) {
        f(face.outer);
        for (auto& h : face.holes)
            f(h);
    }
}

// Removes corners equal to the one before them (cyclically).
void dropRepeatedCorners(Loop& l) {
    // After an erase the next corner slides into place i, so i stays. Corners 4,4,7,4 shrink to
    // 7,4. The size test keeps a lone corner from being compared with itself.
    for (size_t i = 0; l.size() > 1 && i < l.size();) {
        size_t prev = (i + l.size() - 1) % l.size();
        if (l.v[i] == l.v[prev])
            l.erase(i);
        else
            ++i;
    }
}

} // namespace

void mergeVertices(WorkMesh& mesh, double tolerance) {
    std::vector<uint32_t> remap = mergeList(mesh.vtx, 3, tolerance);
    forEachLoop(mesh, [&](Loop& l) {
        for (auto& i : l.v)
            i = remap[i];
        dropRepeatedCorners(l);
    });
    std::vector<Face> out;
    out.reserve(mesh.faces.size());
    for (auto& f : mesh.faces) {
        // A collapsed face takes its holes with it.
        if (f.outer.size() < 3)
            continue;
        std::vector<Loop> holes;
        for (auto& h : f.holes)
            if (h.size() >= 3)
                holes.push_back(std::move(h));
        f.holes.swap(holes);
        out.push_back(std::move(f));
    }
    mesh.faces.swap(out);
}

void mergeNormals(WorkMesh& mesh, double tolerance) {
    std::vector<uint32_t> remap = mergeList(mesh.nrm, 3, tolerance);
    forEachLoop(mesh, [&](Loop& l) {
        for (auto& i : l.n)
            i = remap[i];
    });
}

void mergeUVs(WorkMesh& mesh, double tolerance) {
    for (size_t s = 0; s < mesh.uv.size(); ++s) {
        std::vector<uint32_t> remap = mergeList(mesh.uv[s], 2, tolerance);
        forEachLoop(mesh, [&](Loop& l) {
            for (auto& i : l.uv[s])
                i = remap[i];
        });
    }
}

} // namespace prep
} // namespace mdrx
