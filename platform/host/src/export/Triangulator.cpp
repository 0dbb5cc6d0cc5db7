#include "export/Triangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mdrx {
namespace prep {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;

uint32_t const NIL = std::numeric_limits<uint32_t>::max();

int sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

// Exact signs, so that "has area" and "is turned left" never depend on rounding. The double
// determinant decides whenever it lies beyond its rounding bound (Shewchuk's first stage).
// When two of the points share a coordinate the determinant factors into two differences whose
// signs are exact (corners of walls and windows often do); CGAL's exact predicate takes the rest.
__attribute__((noinline)) int exactOrient(double ax, double ay, double bx, double by, double cx, double cy) {
    // With p and q on one line y = py, the determinant of (p, q, r) is (py - ry) * (px - qx), and
    // with them on one line x = px it is (px - rx) * (qy - py); turning the points round keeps
    // the orientation.
    double const x[3] = {ax, bx, cx}, y[3] = {ay, by, cy};
    for (int p = 0; p < 3; ++p) {
        int const q = (p + 1) % 3, r = (p + 2) % 3;
        if (y[p] == y[q])
            return sign(y[p] - y[r]) * sign(x[p] - x[q]);
    }
    for (int p = 0; p < 3; ++p) {
        int const q = (p + 1) % 3, r = (p + 2) % 3;
        if (x[p] == x[q])
            return sign(x[p] - x[r]) * sign(y[q] - y[p]);
    }
    return static_cast<int>(CGAL::orientation(Point(ax, ay), Point(bx, by), Point(cx, cy)));
}

inline int orient(double ax, double ay, double bx, double by, double cx, double cy) {
    double const left = (ax - cx) * (by - cy);
    double const right = (ay - cy) * (bx - cx);
    double const det = left - right;
    double const bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return exactOrient(ax, ay, bx, by, cx, cy);
}

// Where the ends of segments ab and cd lie against the other segment: c and d against ab, a and
// b against cd (orient's signs).
struct SegmentSides {
    int c, d, a, b;
    // Each runs through the other's inside.
    bool cross() const { return c * d < 0 && a * b < 0; }
};
inline SegmentSides sidesOf(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    return {orient(ax, ay, bx, by, cx, cy), orient(ax, ay, bx, by, dx, dy), orient(cx, cy, dx, dy, ax, ay),
            orient(cx, cy, dx, dy, bx, by)};
}

} // namespace

// A corner in the ear clipper's rings: the projected position, the corner it stands for and the
// ring links.
struct Node {
    double x, y;
    uint32_t corner;
    uint32_t prev, next;
};

struct Triangulator::Work {
    std::vector<Node> nodes;
    std::vector<std::pair<std::pair<double, double>, uint32_t>> holes; // leftmost point, its node
    std::vector<double> px, py;                                        // projected corners

    // A grid of cells over the face. While holes are joined, each cell chains the nodes of the
    // ring in it and each row chains the nodes whose edge (to the next node) runs down across it;
    // `label` orders the ring, so that ties are settled in ring order as a walk would.
    double minX = 0, minY = 0, scaleX = 0, scaleY = 0;
    uint32_t cols = 1, rows = 1;
    std::vector<uint32_t> cellHead, cellLink; // per cell, per node
    struct RowEntry {
        uint32_t node, next;
    };
    std::vector<uint32_t> rowHead;
    std::vector<RowEntry> rowEntries;
    std::vector<uint64_t> label;
    std::vector<uint8_t> live; // in the ring
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
    struct Candidate {
        uint64_t rank;
        uint32_t node;
        double x;
    };
    std::vector<Candidate> candidates;
    // While ears are cut: each cell's nodes in a run of its own, those still in the ring first.
    struct Item {
        double x, y;
        uint32_t node;
    };
    std::vector<Item> items;
    std::vector<uint32_t> cellStart, cellCount, slot;
    bool joinIndex = false, earIndex = false;
    // While ears are cut: how each node turns (orientN of its neighbours and itself), kept
    // until a neighbour changes; UNKNOWN when not yet worked out.
    static constexpr int8_t UNKNOWN = 2;
    std::vector<int8_t> turns;
    // While ears are cut: the corners that turn left, linked in ring order.
    std::vector<uint32_t> convexNext, convexPrev;

    int orientN(uint32_t a, uint32_t b, uint32_t c) const {
        Node const &p = nodes[a], &q = nodes[b], &r = nodes[c];
        return orient(p.x, p.y, q.x, q.y, r.x, r.y);
    }
    bool same(uint32_t a, uint32_t b) const { return nodes[a].x == nodes[b].x && nodes[a].y == nodes[b].y; }

    uint32_t add(uint32_t corner, uint32_t last) {
        auto i = static_cast<uint32_t>(nodes.size());
        nodes.push_back(Node{px[corner], py[corner], corner, i, i});
        if (last != NIL) {
            Node& l = nodes[last];
            nodes[i].next = l.next;
            nodes[i].prev = last;
            nodes[l.next].prev = i;
            l.next = i;
        }
        return i;
    }

    // Takes node i out of the ring (and out of the grid while ears are cut).
    void remove(uint32_t i) {
        Node& n = nodes[i];
        nodes[n.next].prev = n.prev;
        nodes[n.prev].next = n.next;
        if (joinIndex)
            live[i] = 0;
        if (!turns.empty())
            turns[n.prev] = turns[n.next] = UNKNOWN;
        if (earIndex) {
            uint32_t const c = cellOf(n.x, n.y);
            uint32_t const at = slot[i], last = cellStart[c] + --cellCount[c];
            items[at] = items[last];
            slot[items[at].node] = at;
        }
    }

    // Joins hole node b to outer node a by a cut walked both ways; answers b's copy.
    uint32_t split(uint32_t a, uint32_t b) {
        auto a2 = static_cast<uint32_t>(nodes.size());
        nodes.push_back(nodes[a]);
        auto b2 = static_cast<uint32_t>(nodes.size());
        nodes.push_back(nodes[b]);
        uint32_t an = nodes[a].next, bp = nodes[b].prev;
        nodes[a].next = b;
        nodes[b].prev = a;
        nodes[a2].next = an;
        nodes[an].prev = a2;
        nodes[b2].next = a2;
        nodes[a2].prev = b2;
        nodes[bp].next = b2;
        nodes[b2].prev = bp;
        if (joinIndex)
            joined(a, an);
        return b2;
    }

    // A node on the very place of its successor would only ever make flat triangles.
    uint32_t dropDuplicate(uint32_t i) {
        uint32_t n = nodes[i].next;
        if (n != i && same(i, n)) {
            remove(n);
            if (joinIndex)
                addEdge(i); // i's edge now runs where n's did
            return i;
        }
        return i;
    }

    bool locallyInside(uint32_t a, uint32_t b) const {
        uint32_t ap = nodes[a].prev, an = nodes[a].next;
        return orientN(ap, a, an) < 0 ? orientN(a, b, an) <= 0 && orientN(a, ap, b) <= 0
                                      : orientN(a, b, ap) > 0 || orientN(a, an, b) > 0;
    }

    bool sectorContainsSector(uint32_t m, uint32_t p) const {
        return orientN(nodes[m].prev, m, nodes[p].prev) > 0 && orientN(nodes[p].next, m, nodes[m].next) > 0;
    }

    static bool inTriangle(double ax, double ay, double bx, double by, double cx, double cy, double x, double y) {
        return orient(ax, ay, bx, by, x, y) >= 0 && orient(bx, by, cx, cy, x, y) >= 0 &&
               orient(cx, cy, ax, ay, x, y) >= 0;
    }

    // Where the ray from hole node h to the left first meets edge p -> next, if it does, and
    // the node of that edge to join to.
    bool hit(uint32_t p, double hx, double hy, double& x, uint32_t& m) const {
        Node const& a = nodes[p];
        Node const& b = nodes[a.next];
        if (!(hy <= a.y && hy >= b.y && b.y != a.y))
            return false;
        x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
        m = a.x < b.x ? p : a.next;
        return x <= hx;
    }

    // Of the reflex corners inside the triangle that the ray from h and its end m span, the one
    // that makes the smallest angle with the ray; `better` says whether p replaces m.
    bool inBridgeTriangle(Node const& n, double hx, double hy, double qx, double mx, double my) const {
        return hx >= n.x && n.x >= mx && hx != n.x &&
               inTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, n.x, n.y);
    }
    bool better(uint32_t p, uint32_t m, uint32_t h, double hx, double hy, double& tanMin) const {
        Node const& n = nodes[p];
        double tan = std::fabs(hy - n.y) / (hx - n.x);
        if (locallyInside(p, h) &&
            (tan < tanMin ||
             (tan == tanMin && (n.x > nodes[m].x || (n.x == nodes[m].x && sectorContainsSector(m, p)))))) {
            tanMin = tan;
            return true;
        }
        return false;
    }

    // The outer node that hole node h can be joined to without crossing an edge: the ray
    // from h to the left hits an edge; its left end, or the reflex corner inside the
    // triangle that ray and end span which makes the smallest angle with the ray. The ring is
    // walked from `outer`; the first edge and the first corner in that walk win ties.
    uint32_t bridge(uint32_t h, uint32_t outer) {
        if (joinIndex)
            return bridgeIndexed(h, outer);
        double hx = nodes[h].x, hy = nodes[h].y, qx = -std::numeric_limits<double>::infinity();
        uint32_t m = NIL, p = outer;
        do {
            double x;
            uint32_t end;
            if (hit(p, hx, hy, x, end) && x > qx) {
                qx = x;
                m = end;
                if (x == hx)
                    return m; // the hole touches that edge
            }
            p = nodes[p].next;
        } while (p != outer);
        if (m == NIL)
            return NIL;
        uint32_t const stop = m;
        double const mx = nodes[m].x, my = nodes[m].y;
        double tanMin = std::numeric_limits<double>::infinity();
        p = m;
        do {
            if (inBridgeTriangle(nodes[p], hx, hy, qx, mx, my) && better(p, m, h, hx, hy, tanMin))
                m = p;
            p = nodes[p].next;
        } while (p != stop);
        return m;
    }

    // The same answer as the walk, from the grid: the edges that reach the ray's row and the
    // corners in the triangle's cells, taken in ring order.
    uint32_t bridgeIndexed(uint32_t h, uint32_t outer) {
        double const hx = nodes[h].x, hy = nodes[h].y;
        double qx = -std::numeric_limits<double>::infinity();
        uint32_t m = NIL;
        uint64_t bestRank = 0;
        ++stamp;
        for (uint32_t e = rowHead[rowOf(hy)]; e != NIL; e = rowEntries[e].next) {
            uint32_t const p = rowEntries[e].node;
            if (!live[p] || seen[p] == stamp)
                continue;
            seen[p] = stamp;
            double x;
            uint32_t end;
            if (!hit(p, hx, hy, x, end))
                continue;
            uint64_t const rank = label[p] - label[outer];
            if (x > qx || (x == qx && rank < bestRank)) {
                qx = x;
                m = end;
                bestRank = rank;
            }
        }
        if (m == NIL || qx == hx)
            return m;
        double const mx = nodes[m].x, my = nodes[m].y;
        candidates.clear();
        uint32_t const c0 = colOf(mx), c1 = colOf(hx), r0 = rowOf(std::min(hy, my)), r1 = rowOf(std::max(hy, my));
        for (uint32_t r = r0; r <= r1; ++r)
            for (uint32_t c = c0; c <= c1; ++c)
                for (uint32_t p = cellHead[r * cols + c]; p != NIL; p = cellLink[p])
                    if (live[p] && inBridgeTriangle(nodes[p], hx, hy, qx, mx, my))
                        candidates.push_back(Candidate{label[p] - label[m], p, 0.0});
        std::sort(candidates.begin(), candidates.end(),
                  [](Candidate const& a, Candidate const& b) { return a.rank < b.rank; });
        double tanMin = std::numeric_limits<double>::infinity();
        for (Candidate const& c : candidates)
            if (better(c.node, m, h, hx, hy, tanMin))
                m = c.node;
        return m;
    }

    uint32_t colOf(double x) const {
        double const c = (x - minX) * scaleX;
        return c < cols ? (c > 0 ? static_cast<uint32_t>(c) : 0) : cols - 1;
    }
    uint32_t rowOf(double y) const {
        double const r = (y - minY) * scaleY;
        return r < rows ? (r > 0 ? static_cast<uint32_t>(r) : 0) : rows - 1;
    }
    uint32_t cellOf(double x, double y) const { return rowOf(y) * cols + colOf(x); }

    // A grid of about one cell per `per` nodes over the box, its cells about four times as wide
    // as tall: holes are joined towards the left, so rings run mostly sideways, and such cells
    // measured fastest on facades with rows of windows.
    void layGrid(double x0, double y0, double x1, double y1, size_t count, double per) {
        double const w = x1 - x0, h = y1 - y0;
        double const cells = std::max(1.0, static_cast<double>(count) / per);
        double const c = std::max(1.0, std::min(cells, std::round(0.5 * std::sqrt(cells * w / h))));
        cols = static_cast<uint32_t>(c);
        rows = static_cast<uint32_t>(std::max(1.0, std::round(cells / c)));
        minX = x0;
        minY = y0;
        scaleX = cols / w;
        scaleY = rows / h;
    }

    // Starts the search structures of a face with the outline's ring from `outer`.
    void startIndex(uint32_t outer, size_t capacity) {
        cellHead.assign(static_cast<size_t>(cols) * rows, NIL);
        rowHead.assign(rows, NIL);
        rowEntries.clear();
        cellLink.assign(capacity, NIL);
        label.assign(capacity, 0);
        live.assign(capacity, 0);
        seen.assign(capacity, 0);
        stamp = 0;
        uint64_t const step = std::numeric_limits<uint64_t>::max() / capacity;
        uint64_t l = 0;
        uint32_t p = outer;
        do {
            label[p] = l;
            l += step;
            enter(p);
            p = nodes[p].next;
        } while (p != outer);
    }

    void enter(uint32_t p) {
        live[p] = 1;
        uint32_t const c = cellOf(nodes[p].x, nodes[p].y);
        cellLink[p] = cellHead[c];
        cellHead[c] = p;
        addEdge(p);
    }

    // Only edges running down can stop a ray (see hit()).
    void addEdge(uint32_t p) {
        double const y0 = nodes[p].y, y1 = nodes[nodes[p].next].y;
        if (!(y0 > y1))
            return;
        uint32_t const r0 = rowOf(y1), r1 = rowOf(y0);
        for (uint32_t r = r0; r <= r1; ++r) {
            rowEntries.push_back(RowEntry{p, rowHead[r]});
            rowHead[r] = static_cast<uint32_t>(rowEntries.size() - 1);
        }
    }

    // After split(a, ...): the nodes between a and an are new in the ring; they get labels
    // between a's and an's (the whole ring is labelled anew when there is no room) and their
    // edges, and a's edge changed.
    void joined(uint32_t a, uint32_t an) {
        uint64_t count = 0;
        for (uint32_t p = nodes[a].next; p != an; p = nodes[p].next)
            ++count;
        uint64_t const gap = label[an] - label[a];
        if (gap > count) {
            uint64_t const step = gap / (count + 1);
            uint64_t l = label[a];
            for (uint32_t p = nodes[a].next; p != an; p = nodes[p].next)
                label[p] = l += step;
        } else {
            uint64_t ring = 0;
            uint32_t p = a;
            do {
                ++ring;
                p = nodes[p].next;
            } while (p != a);
            uint64_t const step = std::numeric_limits<uint64_t>::max() / ring;
            uint64_t l = 0;
            do {
                label[p] = l;
                l += step;
                p = nodes[p].next;
            } while (p != a);
        }
        for (uint32_t p = nodes[a].next; p != an; p = nodes[p].next)
            enter(p);
        addEdge(a);
    }

    // The ring's nodes by cell, for the ear search.
    void indexRing(uint32_t start) {
        size_t const cells = static_cast<size_t>(cols) * rows;
        cellStart.assign(cells + 1, 0);
        cellCount.assign(cells, 0);
        slot.assign(nodes.size(), NIL);
        uint32_t p = start;
        do {
            ++cellCount[cellOf(nodes[p].x, nodes[p].y)];
            p = nodes[p].next;
        } while (p != start);
        for (size_t c = 0; c < cells; ++c)
            cellStart[c + 1] = cellStart[c] + cellCount[c];
        items.resize(cellStart[cells]);
        std::fill(cellCount.begin(), cellCount.end(), 0);
        do {
            uint32_t const c = cellOf(nodes[p].x, nodes[p].y);
            uint32_t const at = cellStart[c] + cellCount[c]++;
            items[at] = Item{nodes[p].x, nodes[p].y, p};
            slot[p] = at;
            p = nodes[p].next;
        } while (p != start);
    }

    // Whether node p keeps (a, b, c) from being cut off: a reflex or flat corner inside the
    // triangle or on its sides. One lying on a corner of it is the other side of a cut.
    int turn(uint32_t i) {
        int8_t& t = turns[i];
        if (t == UNKNOWN)
            t = static_cast<int8_t>(orientN(nodes[i].prev, i, nodes[i].next));
        return t;
    }

    bool blocks(uint32_t p, uint32_t a, uint32_t b, uint32_t c) {
        if (p == a || p == b || p == c || turn(p) > 0 || same(p, a) || same(p, b) || same(p, c))
            return false;
        Node const &A = nodes[a], &B = nodes[b], &C = nodes[c], &P = nodes[p];
        return inTriangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y);
    }

    bool isEar(uint32_t b) {
        uint32_t a = nodes[b].prev, c = nodes[b].next;
        if (turn(b) <= 0)
            return false;
        Node const &A = nodes[a], &B = nodes[b], &C = nodes[c];
        double x0 = std::min({A.x, B.x, C.x}), y0 = std::min({A.y, B.y, C.y});
        double x1 = std::max({A.x, B.x, C.x}), y1 = std::max({A.y, B.y, C.y});
        auto inBox = [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
        if (!earIndex) {
            for (uint32_t p = C.next; p != a; p = nodes[p].next)
                if (inBox(nodes[p].x, nodes[p].y) && blocks(p, a, b, c))
                    return false;
            return true;
        }
        uint32_t const c0 = colOf(x0), c1 = colOf(x1), r1 = rowOf(y1);
        for (uint32_t r = rowOf(y0); r <= r1; ++r) {
            for (uint32_t k = r * cols + c0, kEnd = r * cols + c1; k <= kEnd; ++k) {
                for (uint32_t i = cellStart[k], e = i + cellCount[k]; i < e; ++i) {
                    Item const& it = items[i];
                    if (inBox(it.x, it.y) && blocks(it.node, a, b, c))
                        return false;
                }
            }
        }
        return true;
    }
};

namespace {

// Whether a loop of projected corners is simple: no repeated place, no edge folding back onto
// the one before, and no two other edges meeting, touching included.
bool simpleLoop(std::vector<double> const& x, std::vector<double> const& y, uint32_t s, uint32_t e) {
    uint32_t const m = e - s;
    auto X = [&](uint32_t i) { return x[s + i % m]; };
    auto Y = [&](uint32_t i) { return y[s + i % m]; };
    for (uint32_t i = 0; i < m; ++i) {
        if (X(i) == X(i + 1) && Y(i) == Y(i + 1))
            return false;
        if (orient(X(i), Y(i), X(i + 1), Y(i + 1), X(i + 2), Y(i + 2)) == 0 &&
            (X(i + 1) - X(i)) * (X(i + 2) - X(i + 1)) + (Y(i + 1) - Y(i)) * (Y(i + 2) - Y(i + 1)) < 0)
            return false;
    }
    if (m <= 3)
        return true;
    auto onSegment = [](double ax, double ay, double bx, double by, double px, double py) {
        return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
    };
    for (uint32_t i = 0; i < m; ++i) {
        double ax = X(i), ay = Y(i), bx = X(i + 1), by = Y(i + 1);
        for (uint32_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1)
                continue; // neighbours by the closing corner
            double cx = X(j), cy = Y(j), dx = X(j + 1), dy = Y(j + 1);
            if (std::max(cx, dx) < std::min(ax, bx) || std::max(ax, bx) < std::min(cx, dx) ||
                std::max(cy, dy) < std::min(ay, by) || std::max(ay, by) < std::min(cy, dy))
                continue;
            SegmentSides const o = sidesOf(ax, ay, bx, by, cx, cy, dx, dy);
            if (o.cross())
                return false;
            if ((o.c == 0 && onSegment(ax, ay, bx, by, cx, cy)) || (o.d == 0 && onSegment(ax, ay, bx, by, dx, dy)) ||
                (o.a == 0 && onSegment(cx, cy, dx, dy, ax, ay)) || (o.b == 0 && onSegment(cx, cy, dx, dy, bx, by)))
                return false;
        }
    }
    return true;
}

// Twice the signed area, from the first corner so that far-off coordinates lose little.
double area2(std::vector<double> const& x, std::vector<double> const& y, uint32_t s, uint32_t e) {
    double a = 0.0;
    for (uint32_t i = s + 1; i + 1 < e; ++i)
        a += (x[i] - x[s]) * (y[i + 1] - y[s]) - (x[i + 1] - x[s]) * (y[i] - y[s]);
    return a;
}

} // namespace

Triangulator::Triangulator(uint32_t gridFrom) : mWork(new Work), mGridFrom(gridFrom) {}
Triangulator::~Triangulator() = default;

bool Triangulator::triangulate(double const* xyz, uint32_t const* loopStarts, size_t loops) {
    mTriangles.clear();
    mNewPoints.clear();
    if (loops == 0 || loopStarts[1] - loopStarts[0] < 3)
        return false;
    // The outline's Newell normal picks the plane to look at the face in.
    double n[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = loopStarts[0], e = loopStarts[1]; i < e; ++i) {
        double const* a = xyz + 3 * i;
        double const* b = xyz + 3 * (i + 1 < e ? i + 1 : loopStarts[0]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    if (!(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > 0.0))
        return false;
    int k = std::fabs(n[0]) >= std::fabs(n[1]) ? (std::fabs(n[0]) >= std::fabs(n[2]) ? 0 : 2)
                                               : (std::fabs(n[1]) >= std::fabs(n[2]) ? 1 : 2);
    mU = (k + 1) % 3;
    mV = (k + 2) % 3;
    if (n[k] < 0)
        std::swap(mU, mV);
    Work& w = *mWork;
    uint32_t const count = loopStarts[loops];
    w.px.resize(count);
    w.py.resize(count);
    for (uint32_t i = loopStarts[0]; i < count; ++i) {
        w.px[i] = xyz[3 * i + mU];
        w.py[i] = xyz[3 * i + mV];
    }
    if (earClip(xyz, loopStarts, loops))
        return true;
    mTriangles.clear();
    return constrainedDelaunay(xyz, loopStarts, loops);
}

bool Triangulator::earClip(double const*, uint32_t const* loopStarts, size_t loops) {
    Work& w = *mWork;
    w.joinIndex = w.earIndex = false;
    w.turns.clear();
    uint32_t const s0 = loopStarts[0], e0 = loopStarts[1];
    // A plain triangle needs no rings.
    bool holes = false;
    for (size_t l = 1; l < loops; ++l)
        holes = holes || loopStarts[l + 1] - loopStarts[l] >= 3;
    if (!holes && e0 - s0 == 3) {
        if (orient(w.px[s0], w.py[s0], w.px[s0 + 1], w.py[s0 + 1], w.px[s0 + 2], w.py[s0 + 2]) <= 0)
            return false;
        mTriangles.insert(mTriangles.end(), {s0, s0 + 1, s0 + 2});
        return true;
    }

    double minX = w.px[s0], maxX = minX, minY = w.py[s0], maxY = minY;
    for (uint32_t i = s0; i < loopStarts[loops]; ++i) {
        minX = std::min(minX, w.px[i]);
        maxX = std::max(maxX, w.px[i]);
        minY = std::min(minY, w.py[i]);
        maxY = std::max(maxY, w.py[i]);
    }
    double const size = std::max(maxX - minX, maxY - minY);
    // Areas this small next to the face's size have no reliable sign; the exact path decides.
    double const tiny = 1e-10 * size * size;
    double const outerArea = area2(w.px, w.py, s0, e0);
    if (!(outerArea > tiny) || !simpleLoop(w.px, w.py, s0, e0))
        return false;

    w.nodes.clear();
    w.holes.clear();
    uint32_t last = NIL;
    for (uint32_t i = s0; i < e0; ++i)
        last = w.add(i, last);
    uint32_t outer = 0;
    for (size_t l = 1; l < loops; ++l) {
        uint32_t s = loopStarts[l], e = loopStarts[l + 1];
        if (e - s < 3)
            continue;
        double a = area2(w.px, w.py, s, e);
        if (!(std::fabs(a) > tiny) || !simpleLoop(w.px, w.py, s, e))
            return false;
        // Holes run against the outline.
        uint32_t first = NIL;
        last = NIL;
        for (uint32_t i = 0; i < e - s; ++i) {
            last = w.add(a > 0 ? e - 1 - i : s + i, last);
            if (first == NIL)
                first = last;
        }
        uint32_t left = first;
        for (uint32_t p = w.nodes[first].next; p != first; p = w.nodes[p].next)
            if (w.nodes[p].x < w.nodes[left].x || (w.nodes[p].x == w.nodes[left].x && w.nodes[p].y < w.nodes[left].y))
                left = p;
        w.holes.push_back({{w.nodes[left].x, w.nodes[left].y}, left});
    }
    std::sort(w.holes.begin(), w.holes.end());
    size_t const total = w.nodes.size() + 2 * w.holes.size();
    if (total > mGridFrom) {
        w.layGrid(minX, minY, maxX, maxY, total, 2.0);
        w.joinIndex = !w.holes.empty();
        if (w.joinIndex)
            w.startIndex(outer, total);
    }
    for (auto const& h : w.holes) {
        uint32_t b = w.bridge(h.second, outer);
        if (b == NIL)
            return false;
        uint32_t back = w.split(b, h.second);
        w.dropDuplicate(back);
        w.dropDuplicate(b);
        outer = b;
    }

    uint32_t ring = 0;
    for (uint32_t p = outer;;) {
        ++ring;
        p = w.nodes[p].next;
        if (p == outer)
            break;
    }
    w.joinIndex = false;
    w.turns.assign(w.nodes.size(), Work::UNKNOWN);
    w.earIndex = ring > mGridFrom;
    if (w.earIndex)
        w.indexRing(outer);
    mTriangles.reserve(3 * (ring - 2));

    // The ring is walked from `outer`, each corner asked whether it is an ear; after a cut the
    // walk goes on past the next corner (which makes fewer slivers) and fails when it comes
    // round to where it went on without finding one. Only corners that turn left can be ears,
    // so the walk steps through a list of those, kept in ring order.
    std::vector<uint32_t>& cnext = w.convexNext;
    std::vector<uint32_t>& cprev = w.convexPrev;
    cnext.assign(w.nodes.size(), NIL);
    cprev.assign(w.nodes.size(), NIL);
    uint32_t first = NIL, tail = NIL;
    uint32_t p = outer;
    do {
        if (w.turn(p) > 0) {
            if (first == NIL) {
                first = p;
            } else {
                cnext[tail] = p;
                cprev[p] = tail;
            }
            tail = p;
        }
        p = w.nodes[p].next;
    } while (p != outer);
    if (first != NIL) {
        cnext[tail] = first;
        cprev[first] = tail;
    }
    // Takes x out of the list; answers the one before it (NIL when x was alone).
    auto unlink = [&](uint32_t x) {
        uint32_t const before = cprev[x], after = cnext[x];
        cnext[x] = cprev[x] = NIL;
        if (before == x)
            return NIL;
        cnext[before] = after;
        cprev[after] = before;
        return before;
    };
    auto insertAfter = [&](uint32_t x, uint32_t at) {
        if (at == NIL) {
            cnext[x] = cprev[x] = x;
            return;
        }
        uint32_t const after = cnext[at];
        cnext[at] = x;
        cprev[x] = at;
        cnext[x] = after;
        cprev[after] = x;
    };

    uint32_t alive = outer, candidate = first;
    while (w.nodes[alive].prev != w.nodes[alive].next) {
        if (candidate == NIL)
            return false; // no corner can be cut off: the exact path takes over
        uint32_t const round = candidate;
        while (!w.isEar(candidate)) {
            candidate = cnext[candidate];
            if (candidate == round)
                return false;
        }
        uint32_t const b = candidate, a = w.nodes[b].prev, c = w.nodes[b].next;
        mTriangles.insert(mTriangles.end(), {w.nodes[a].corner, w.nodes[b].corner, w.nodes[c].corner});
        // The corner before b in the list is a when a turns left.
        uint32_t before = unlink(b);
        w.remove(b);
        bool const aListed = cnext[a] != NIL, cListed = cnext[c] != NIL;
        if (w.turn(a) > 0) {
            if (!aListed)
                insertAfter(a, before);
            before = a;
        } else if (aListed) {
            before = unlink(a);
        }
        if (w.turn(c) > 0) {
            if (!cListed)
                insertAfter(c, before);
            candidate = cnext[c];
        } else {
            if (cListed)
                before = unlink(c);
            candidate = before == NIL ? NIL : cnext[before];
        }
        alive = c;
    }
    return true;
}

namespace {

struct VertexInfo {
    uint32_t corner = NIL;
};
struct FaceInfo {
    int nesting = -1;
};
// The "plus" form counts the loop edges along each edge, so that an edge two loops share
// parts nothing under the odd rule.
template <class K, class Intersections> struct CdtTypes {
    using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K>;
    using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
    using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
    using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
    using CDT =
        CGAL::Constrained_triangulation_plus_2<CGAL::Constrained_Delaunay_triangulation_2<K, Tds, Intersections>>;
};

// Triangulates the loops (projected to px, py) under the odd winding rule into `triangles`;
// `placed(x, y)` answers the index of a new point made where edges cross.
template <class K, class Intersections, class Placed>
bool triangulateLoops(std::vector<double> const& px, std::vector<double> const& py, uint32_t const* loopStarts,
                      size_t loops, std::vector<uint32_t>& triangles, Placed placed) {
    using CDT = typename CdtTypes<K, Intersections>::CDT;
    using Point2 = typename K::Point_2;
    CDT cdt;
    for (size_t l = 0; l < loops; ++l) {
        uint32_t s = loopStarts[l], e = loopStarts[l + 1];
        if (e - s < 3)
            continue;
        typename CDT::Vertex_handle first, prev;
        for (uint32_t i = s; i < e; ++i) {
            typename CDT::Vertex_handle v = cdt.insert(Point2(px[i], py[i]), prev != nullptr ? prev->face() : nullptr);
            if (v->info().corner == NIL)
                v->info().corner = i; // the first corner at a place stands for all that share it
            if (i == s)
                first = v;
            else if (v != prev)
                cdt.insert_constraint(prev, v);
            prev = v;
        }
        if (prev != first)
            cdt.insert_constraint(prev, first);
    }
    if (cdt.dimension() < 2)
        return false;

    // Odd winding: a triangle is inside when an odd number of loop edges part it from the outside.
    auto parts = [&](typename CDT::Face_handle f, int i) {
        if (!cdt.is_constrained(typename CDT::Edge(f, i)))
            return false;
        typename CDT::Vertex_handle a = f->vertex(CDT::cw(i)), b = f->vertex(CDT::ccw(i));
        return cdt.number_of_enclosing_constraints(a, b) % 2 == 1;
    };
    std::vector<typename CDT::Edge> border;
    std::vector<typename CDT::Face_handle> queue;
    auto flood = [&](typename CDT::Face_handle start, int level) {
        queue.assign(1, start);
        while (!queue.empty()) {
            typename CDT::Face_handle f = queue.back();
            queue.pop_back();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                typename CDT::Face_handle nb = f->neighbor(i);
                if (nb->info().nesting != -1)
                    continue;
                if (parts(f, i))
                    border.push_back(typename CDT::Edge(f, i));
                else
                    queue.push_back(nb);
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        typename CDT::Edge e = border.back();
        border.pop_back();
        typename CDT::Face_handle nb = e.first->neighbor(e.second);
        if (nb->info().nesting == -1)
            flood(nb, e.first->info().nesting + 1);
    }

    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (f->info().nesting % 2 != 1)
            continue;
        for (int i = 0; i < 3; ++i) {
            typename CDT::Vertex_handle v = f->vertex(i);
            if (v->info().corner == NIL)
                v->info().corner = placed(CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y()));
            triangles.push_back(v->info().corner);
        }
    }
    return !triangles.empty();
}

} // namespace

namespace {

// Calls f(i, j) for each edge from corner i to corner j of the loops that have an inside.
template <typename F> void forEachLoopEdge(uint32_t const* loopStarts, size_t loops, F&& f) {
    for (size_t l = 0; l < loops; ++l) {
        uint32_t const s = loopStarts[l], e = loopStarts[l + 1];
        if (e - s < 3)
            continue;
        for (uint32_t i = s; i < e; ++i)
            f(i, i + 1 < e ? i + 1 : s);
    }
}

// Whether two loop edges cross, each through the other's inside; edges that only touch or run
// along each other need no new point.
bool edgesCross(std::vector<double> const& px, std::vector<double> const& py, uint32_t const* loopStarts,
                size_t loops) {
    struct Edge {
        double x0, x1;
        uint32_t a, b;
    };
    std::vector<Edge> edges;
    forEachLoopEdge(loopStarts, loops, [&](uint32_t i, uint32_t j) {
        edges.push_back(Edge{std::min(px[i], px[j]), std::max(px[i], px[j]), i, j});
    });
    // A sweep along x: each edge is tested against the earlier ones whose x range it meets.
    std::sort(edges.begin(), edges.end(), [](Edge const& p, Edge const& q) { return p.x0 < q.x0; });
    std::vector<Edge const*> open;
    for (Edge const& e : edges) {
        size_t kept = 0;
        for (Edge const* o : open)
            if (!(o->x1 < e.x0))
                open[kept++] = o;
        open.resize(kept);
        for (Edge const* o : open) {
            double const ay = std::min(py[e.a], py[e.b]), by = std::max(py[e.a], py[e.b]);
            if (std::max(py[o->a], py[o->b]) < ay || by < std::min(py[o->a], py[o->b]))
                continue;
            if (sidesOf(px[e.a], py[e.a], px[e.b], py[e.b], px[o->a], py[o->a], px[o->b], py[o->b]).cross())
                return true;
        }
        open.push_back(&e);
    }
    return false;
}

} // namespace

bool Triangulator::constrainedDelaunay(double const* xyz, uint32_t const* loopStarts, size_t loops) {
    Work& w = *mWork;
    uint32_t const count = loopStarts[loops];
    auto placed = [&](double x, double y) {
        mNewPoints.push_back(crossing(xyz, loopStarts, loops, x, y));
        return count + static_cast<uint32_t>(mNewPoints.size() - 1);
    };
    // Where edges cross, the new points are constructed exactly: rounded to doubles, close
    // crossings can leave CGAL's record of the loop edges inconsistent, and it fails (or,
    // without its checks, crashes). Without crossings nothing is constructed.
    if (edgesCross(w.px, w.py, loopStarts, loops))
        return triangulateLoops<CGAL::Exact_predicates_exact_constructions_kernel, CGAL::Exact_intersections_tag>(
            w.px, w.py, loopStarts, loops, mTriangles, placed);
    return triangulateLoops<Kernel, CGAL::Exact_predicates_tag>(w.px, w.py, loopStarts, loops, mTriangles, placed);
}

// Where edges cross, the new point is weighted from the ends of the two edges it lies on,
// half from each edge and by where along it.
Triangulator::NewPoint Triangulator::crossing(double const* xyz, uint32_t const* loopStarts, size_t loops, double x,
                                              double y) const {
    Work const& w = *mWork;
    struct Near {
        double d;
        uint32_t a, b;
        double t;
    };
    Near best[2] = {{std::numeric_limits<double>::infinity(), 0, 0, 0},
                    {std::numeric_limits<double>::infinity(), 0, 0, 0}};
    forEachLoopEdge(loopStarts, loops, [&](uint32_t i, uint32_t j) {
        double ex = w.px[j] - w.px[i], ey = w.py[j] - w.py[i];
        double len = ex * ex + ey * ey;
        double t = len > 0 ? ((x - w.px[i]) * ex + (y - w.py[i]) * ey) / len : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        double dx = w.px[i] + t * ex - x, dy = w.py[i] + t * ey - y;
        Near c{dx * dx + dy * dy, i, j, t};
        if (c.d < best[0].d) {
            best[1] = best[0];
            best[0] = c;
        } else if (c.d < best[1].d) {
            best[1] = c;
        }
    });
    NewPoint p;
    p.from = {best[0].a, best[0].b, best[1].a, best[1].b};
    p.weight = {0.5 * (1 - best[0].t), 0.5 * best[0].t, 0.5 * (1 - best[1].t), 0.5 * best[1].t};
    p.xyz = {0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            p.xyz[k] += p.weight[i] * xyz[3 * p.from[i] + k];
    return p;
}

} // namespace prep
} // namespace mdrx
