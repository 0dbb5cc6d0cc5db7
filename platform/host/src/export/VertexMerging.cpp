#include "export/VertexMerging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mdrx {
namespace prep {
namespace {

uint32_t const EMPTY = 0xFFFFFFFFu;

// Rounds towards minus infinity, also for negative cell numbers.
int64_t blockOf(int64_t cell, unsigned shift) {
    return cell >= 0 ? cell >> shift : ~((~cell) >> shift);
}

// Kept entries bucketed in blocks of 2^shift by 2^shift cells, each cell as large as the
// tolerance, in one open-addressing table of blocks that chains its entries. Its arrays are reused.
template <size_t D> struct Blocks {
    struct Key {
        int64_t k[D];
    };
    std::vector<uint32_t> head; // per table slot: the last entry kept in its block
    std::vector<Key> keys;      // per table slot, valid where head is set
    std::vector<uint32_t> next; // per kept entry
    size_t mask = 0;

    void reset(size_t entries) {
        size_t size = 16;
        while (size < 2 * entries)
            size <<= 1;
        head.assign(size, EMPTY);
        keys.resize(size);
        next.clear();
        mask = size - 1;
    }

    static uint64_t hashOf(int64_t const* k) {
        uint64_t h = static_cast<uint64_t>(k[0]) * 0x9E3779B97F4A7C15ull;
        for (size_t d = 1; d < D; ++d)
            h = (h ^ (h >> 29)) + static_cast<uint64_t>(k[d]) * 0xC2B2AE3D27D4EB4Full;
        return h ^ (h >> 32);
    }

    size_t slot(int64_t const* k) const {
        size_t i = static_cast<size_t>(hashOf(k)) & mask;
        while (head[i] != EMPTY && !std::equal(k, k + D, keys[i].k))
            i = (i + 1) & mask;
        return i;
    }

    // Adds an entry to the block at slot i (as slot() answered for its key).
    void addAt(size_t i, int64_t const* k, uint32_t entry) {
        std::copy(k, k + D, keys[i].k);
        next.push_back(head[i]);
        head[i] = entry;
    }
};

template <size_t D> Blocks<D>& blocks();
template <> Blocks<2>& blocks<2>() {
    thread_local Blocks<2> b;
    return b;
}
template <> Blocks<3>& blocks<3>() {
    thread_local Blocks<3> b;
    return b;
}

// Maps each entry of a flat list of D-vectors to the index of the kept entry it merges with,
// and compacts the list. An entry merges with a kept one no coordinate of which differs by more
// than the tolerance, looked for in the cells (as large as the tolerance) next to its own;
// among several, the one in the first cell in x, then y, then z order from the lower side, and
// in that cell the one kept first. Which blocks the cells are bucketed in only changes the time.
template <size_t D> std::vector<uint32_t> mergeList(std::vector<double>& coords, double tolerance) {
    size_t const count = coords.size() / D;
    std::vector<uint32_t> remap(count);
    if (count == 0)
        return remap;
    double const cell = tolerance > 0.0 ? tolerance : 1e-12;
    double const inverse = 1.0 / cell;
    // Far-out cells share a bucket rather than overflow; the distance test still decides.
    auto cellOf = [cell](double v) {
        double q = std::floor(v / cell);
        if (!(q > -4e18))
            return static_cast<int64_t>(-4e18);
        return q < 4e18 ? static_cast<int64_t>(q) : static_cast<int64_t>(4e18);
    };

    // Blocks about an eighth of the entries' mean spacing across (at most 64 cells), so that the
    // cells next to an entry mostly lie in its own block. Where entries crowd in some blocks
    // after all, the blocks shrink to single cells.
    double lo[D], hi[D];
    for (size_t d = 0; d < D; ++d)
        lo[d] = hi[d] = coords[d];
    for (size_t i = 1; i < count; ++i)
        for (size_t d = 0; d < D; ++d) {
            lo[d] = std::min(lo[d], coords[i * D + d]);
            hi[d] = std::max(hi[d], coords[i * D + d]);
        }
    double volume = 1.0;
    int spread = 0;
    for (size_t d = 0; d < D; ++d)
        if (hi[d] - lo[d] > cell) {
            volume *= (hi[d] - lo[d]) / cell;
            ++spread;
        }
    unsigned shift = 0;
    if (spread > 0) {
        double const spacing = std::pow(volume / static_cast<double>(count), 1.0 / spread);
        while (shift < 6 && std::ldexp(8.0, static_cast<int>(shift) + 1) <= spacing)
            ++shift;
    }

    Blocks<D>& table = blocks<D>();
    table.reset(count);
    auto keep = [&](uint32_t r) {
        int64_t k[D];
        for (size_t d = 0; d < D; ++d)
            k[d] = blockOf(cellOf(coords[r * D + d]), shift);
        table.addAt(table.slot(k), k, r);
    };
    size_t steps = 0;
    // Kept entries are compacted in place: entry r is kept at coords[r * D ...].
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (shift > 0 && steps > 8 * i + 512) {
            shift = 0;
            table.reset(count);
            for (uint32_t r = 0; r < kept; ++r)
                keep(r);
        }
        double p[D];
        int64_t own[D], first[D], last[D], b0[D], b1[D];
        for (size_t d = 0; d < D; ++d) {
            p[d] = coords[i * D + d];
            // Only cells that can hold a coordinate within the tolerance are looked at: the
            // neighbours on both sides, unless the entry lies so near a border of its cell that
            // only the quotients themselves can tell.
            // The product by the reciprocal lies within a few units in the last place of the
            // quotient, well inside the slack.
            double const q = p[d] * inverse;
            double const whole = std::floor(q);
            double const slack = std::fabs(q) * 1.8e-15;
            // At zero (common: ground levels, texture origins) the quotients are exact.
            if (tolerance == cell &&
                ((q - whole > slack && whole + 1.0 - q > slack && std::fabs(q) < 1e15) || q == 0.0)) {
                own[d] = static_cast<int64_t>(whole);
                first[d] = own[d] - 1;
                last[d] = own[d] + 1;
            } else {
                own[d] = cellOf(p[d]);
                first[d] = std::max(own[d] - 1, cellOf(p[d] - tolerance));
                last[d] = std::min(own[d] + 1, cellOf(p[d] + tolerance));
            }
            b0[d] = blockOf(first[d], shift);
            b1[d] = blockOf(last[d], shift);
        }
        uint32_t found = EMPTY;
        int64_t b[D], ownBlock[D];
        for (size_t d = 0; d < D; ++d)
            ownBlock[d] = blockOf(own[d], shift);
        // The table slot of the entry's own block, found on the way (the table does not change
        // until the entry is kept).
        size_t ownSlot = 0;
        auto headOf = [&]() {
            size_t const at = table.slot(b);
            if (std::equal(b, b + D, ownBlock))
                ownSlot = at;
            return table.head[at];
        };
        auto close = [&](uint32_t r) {
            ++steps;
            for (size_t d = 0; d < D; ++d)
                if (!(std::fabs(coords[r * D + d] - p[d]) <= tolerance))
                    return false;
            return true;
        };
        if (shift == 0) {
            // Blocks are cells: the first cell in order that holds a close entry has the answer.
            auto look = [&]() {
                for (uint32_t r = headOf(); r != EMPTY; r = table.next[r])
                    if (close(r) && r < found)
                        found = r;
                return found != EMPTY;
            };
            bool done = false;
            for (b[0] = b0[0]; b[0] <= b1[0] && !done; ++b[0]) {
                for (b[1] = b0[1]; b[1] <= b1[1] && !done; ++b[1]) {
                    if constexpr (D == 3) {
                        for (b[2] = b0[2]; b[2] <= b1[2] && !done; ++b[2])
                            done = look();
                    } else {
                        done = look();
                    }
                }
            }
        } else {
            int64_t foundCell[D];
            auto look = [&]() {
                for (uint32_t r = headOf(); r != EMPTY; r = table.next[r]) {
                    if (!close(r))
                        continue;
                    int64_t c[D];
                    bool near = true;
                    for (size_t d = 0; d < D && near; ++d) {
                        c[d] = cellOf(coords[r * D + d]);
                        near = c[d] >= first[d] && c[d] <= last[d];
                    }
                    if (!near)
                        continue;
                    bool lower = found == EMPTY;
                    if (!lower) {
                        size_t d = 0;
                        while (d < D && c[d] == foundCell[d])
                            ++d;
                        lower = d < D ? c[d] < foundCell[d] : r < found;
                    }
                    if (lower) {
                        found = r;
                        std::copy(c, c + D, foundCell);
                    }
                }
            };
            // Blocks further along x hold only cells further along x.
            for (b[0] = b0[0]; b[0] <= b1[0] && found == EMPTY; ++b[0]) {
                for (b[1] = b0[1]; b[1] <= b1[1]; ++b[1]) {
                    if constexpr (D == 3) {
                        for (b[2] = b0[2]; b[2] <= b1[2]; ++b[2])
                            look();
                    } else {
                        look();
                    }
                }
            }
        }
        if (found == EMPTY) {
            found = static_cast<uint32_t>(kept);
            for (size_t d = 0; d < D; ++d)
                coords[kept * D + d] = p[d];
            ++kept;
            table.addAt(ownSlot, ownBlock, found);
        }
        remap[i] = found;
    }
    coords.resize(kept * D);
    return remap;
}

// Removes corners equal to the one before them (cyclically) from loop [s, e) of the corner
// arrays, writing what is left from `to` on; answers the new end.
uint32_t dropRepeatedCorners(WorkMesh& m, uint32_t s, uint32_t e, uint32_t to, std::vector<uint32_t>& keep) {
    bool repeated = e - s > 1 && m.cv[e - 1] == m.cv[s];
    for (uint32_t i = s + 1; i < e && !repeated; ++i)
        repeated = m.cv[i] == m.cv[i - 1];
    if (!repeated) {
        if (to != s) {
            std::copy(m.cv.begin() + s, m.cv.begin() + e, m.cv.begin() + to);
            std::copy(m.cn.begin() + s, m.cn.begin() + e, m.cn.begin() + to);
            for (auto& u : m.cuv)
                std::copy(u.begin() + s, u.begin() + e, u.begin() + to);
        }
        return to + (e - s);
    }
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
    std::vector<uint32_t> const remap = mergeList<3>(mesh.vtx, tolerance);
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
    remapAll(mesh.cn, mergeList<3>(mesh.nrm, tolerance));
}

void mergeUVs(WorkMesh& mesh, double tolerance) {
    for (size_t s = 0; s < mesh.uv.size(); ++s)
        remapAll(mesh.cuv[s], mergeList<2>(mesh.uv[s], tolerance));
}

} // namespace prep
} // namespace mdrx
