#include "export/Triangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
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

// Exact signs, so that "has area" and "is turned left" never depend on rounding. The double
// determinant decides whenever it lies beyond its rounding bound (Shewchuk's first stage);
// only near-flat cases go to CGAL's exact predicate.
__attribute__((noinline)) int exactOrient(double ax, double ay, double bx, double by, double cx, double cy) {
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

} // namespace

// A corner in the ear clipper's rings: the projected position, the corner it stands for, the
// ring links and the links in z-order (NIL when the ring is small and not indexed).
struct Node {
    double x, y;
    uint32_t corner;
    uint32_t prev, next;
    uint32_t prevZ, nextZ;
    uint32_t z;
};

struct Triangulator::Work {
    std::vector<Node> nodes;
    std::vector<std::pair<std::pair<double, double>, uint32_t>> holes; // leftmost point, its node
    std::vector<uint32_t> order;
    std::vector<double> px, py; // projected corners
    double minX = 0, minY = 0, invSize = 0;
    bool hashed = false;

    int orientN(uint32_t a, uint32_t b, uint32_t c) const {
        Node const &p = nodes[a], &q = nodes[b], &r = nodes[c];
        return orient(p.x, p.y, q.x, q.y, r.x, r.y);
    }
    bool same(uint32_t a, uint32_t b) const { return nodes[a].x == nodes[b].x && nodes[a].y == nodes[b].y; }

    uint32_t add(uint32_t corner, uint32_t last) {
        auto i = static_cast<uint32_t>(nodes.size());
        nodes.push_back(Node{px[corner], py[corner], corner, i, i, NIL, NIL, 0});
        if (last != NIL) {
            Node& l = nodes[last];
            nodes[i].next = l.next;
            nodes[i].prev = last;
            nodes[l.next].prev = i;
            l.next = i;
        }
        return i;
    }

    void remove(uint32_t i) {
        Node& n = nodes[i];
        nodes[n.next].prev = n.prev;
        nodes[n.prev].next = n.next;
        if (n.prevZ != NIL)
            nodes[n.prevZ].nextZ = n.nextZ;
        if (n.nextZ != NIL)
            nodes[n.nextZ].prevZ = n.prevZ;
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
        return b2;
    }

    // A node on the very place of its successor would only ever make flat triangles.
    uint32_t dropDuplicate(uint32_t i) {
        uint32_t n = nodes[i].next;
        if (n != i && same(i, n)) {
            remove(n);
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

    // The outer node that hole node h can be joined to without crossing an edge: the ray
    // from h to the left hits an edge; its left end, or the reflex corner inside the
    // triangle that ray and end span which makes the smallest angle with the ray.
    uint32_t bridge(uint32_t h, uint32_t outer) const {
        double hx = nodes[h].x, hy = nodes[h].y, qx = -std::numeric_limits<double>::infinity();
        uint32_t m = NIL, p = outer;
        do {
            Node const& a = nodes[p];
            Node const& b = nodes[a.next];
            if (hy <= a.y && hy >= b.y && b.y != a.y) {
                double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = a.x < b.x ? p : a.next;
                    if (x == hx)
                        return m; // the hole touches that edge
                }
            }
            p = a.next;
        } while (p != outer);
        if (m == NIL)
            return NIL;
        uint32_t const stop = m;
        double const mx = nodes[m].x, my = nodes[m].y;
        double tanMin = std::numeric_limits<double>::infinity();
        p = m;
        do {
            Node const& n = nodes[p];
            if (hx >= n.x && n.x >= mx && hx != n.x &&
                inTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, n.x, n.y)) {
                double tan = std::fabs(hy - n.y) / (hx - n.x);
                if (locallyInside(p, h) &&
                    (tan < tanMin ||
                     (tan == tanMin && (n.x > nodes[m].x || (n.x == nodes[m].x && sectorContainsSector(m, p)))))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = n.next;
        } while (p != stop);
        return m;
    }

    uint32_t zOrder(double x, double y) const {
        auto spread = [](uint32_t v) {
            v = (v | (v << 8)) & 0x00FF00FF;
            v = (v | (v << 4)) & 0x0F0F0F0F;
            v = (v | (v << 2)) & 0x33333333;
            v = (v | (v << 1)) & 0x55555555;
            return v;
        };
        auto qx = static_cast<uint32_t>(std::min(32767.0, std::max(0.0, (x - minX) * invSize)));
        auto qy = static_cast<uint32_t>(std::min(32767.0, std::max(0.0, (y - minY) * invSize)));
        return spread(qx) | (spread(qy) << 1);
    }

    void index(uint32_t start) {
        order.clear();
        uint32_t p = start;
        do {
            nodes[p].z = zOrder(nodes[p].x, nodes[p].y);
            order.push_back(p);
            p = nodes[p].next;
        } while (p != start);
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return nodes[a].z < nodes[b].z; });
        for (size_t i = 0; i < order.size(); ++i) {
            nodes[order[i]].prevZ = i > 0 ? order[i - 1] : NIL;
            nodes[order[i]].nextZ = i + 1 < order.size() ? order[i + 1] : NIL;
        }
    }

    // Whether node p keeps (a, b, c) from being cut off: a reflex or flat corner inside the
    // triangle or on its sides. One lying on a corner of it is the other side of a cut.
    bool blocks(uint32_t p, uint32_t a, uint32_t b, uint32_t c) const {
        if (p == a || p == b || p == c || same(p, a) || same(p, b) || same(p, c))
            return false;
        Node const &A = nodes[a], &B = nodes[b], &C = nodes[c], &P = nodes[p];
        return inTriangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y) && orientN(P.prev, p, P.next) <= 0;
    }

    bool isEar(uint32_t b) const {
        uint32_t a = nodes[b].prev, c = nodes[b].next;
        if (orientN(a, b, c) <= 0)
            return false;
        Node const &A = nodes[a], &B = nodes[b], &C = nodes[c];
        double x0 = std::min({A.x, B.x, C.x}), y0 = std::min({A.y, B.y, C.y});
        double x1 = std::max({A.x, B.x, C.x}), y1 = std::max({A.y, B.y, C.y});
        auto inBox = [&](Node const& n) { return n.x >= x0 && n.x <= x1 && n.y >= y0 && n.y <= y1; };
        if (!hashed) {
            for (uint32_t p = C.next; p != a; p = nodes[p].next)
                if (inBox(nodes[p]) && blocks(p, a, b, c))
                    return false;
            return true;
        }
        uint32_t minZ = zOrder(x0, y0), maxZ = zOrder(x1, y1);
        for (uint32_t p = B.prevZ; p != NIL && nodes[p].z >= minZ; p = nodes[p].prevZ)
            if (inBox(nodes[p]) && blocks(p, a, b, c))
                return false;
        for (uint32_t n = B.nextZ; n != NIL && nodes[n].z <= maxZ; n = nodes[n].nextZ)
            if (inBox(nodes[n]) && blocks(n, a, b, c))
                return false;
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
            int o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
            int o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
            if (o1 * o2 < 0 && o3 * o4 < 0)
                return false;
            if ((o1 == 0 && onSegment(ax, ay, bx, by, cx, cy)) || (o2 == 0 && onSegment(ax, ay, bx, by, dx, dy)) ||
                (o3 == 0 && onSegment(cx, cy, dx, dy, ax, ay)) || (o4 == 0 && onSegment(cx, cy, dx, dy, bx, by)))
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

Triangulator::Triangulator() : mWork(new Work) {}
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
    w.hashed = ring > 80;
    if (w.hashed) {
        w.minX = minX;
        w.minY = minY;
        w.invSize = size > 0 ? 32767.0 / size : 0.0;
        w.index(outer);
    }
    mTriangles.reserve(3 * (ring - 2));
    uint32_t ear = outer, stop = outer;
    while (w.nodes[ear].prev != w.nodes[ear].next) {
        uint32_t prev = w.nodes[ear].prev, next = w.nodes[ear].next;
        if (w.isEar(ear)) {
            mTriangles.insert(mTriangles.end(), {w.nodes[prev].corner, w.nodes[ear].corner, w.nodes[next].corner});
            w.remove(ear);
            // Going on past the next corner makes fewer slivers.
            ear = w.nodes[next].next;
            stop = ear;
            continue;
        }
        ear = next;
        if (ear == stop)
            return false; // no corner can be cut off: the exact path takes over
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
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// The "plus" form counts the loop edges along each edge, so that an edge two loops share
// parts nothing under the odd rule.
using CDT = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>>;

} // namespace

bool Triangulator::constrainedDelaunay(double const* xyz, uint32_t const* loopStarts, size_t loops) {
    Work& w = *mWork;
    CDT cdt;
    for (size_t l = 0; l < loops; ++l) {
        uint32_t s = loopStarts[l], e = loopStarts[l + 1];
        if (e - s < 3)
            continue;
        CDT::Vertex_handle first, prev;
        for (uint32_t i = s; i < e; ++i) {
            CDT::Vertex_handle v = cdt.insert(Point(w.px[i], w.py[i]), prev != nullptr ? prev->face() : nullptr);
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
    auto parts = [&](CDT::Face_handle f, int i) {
        if (!cdt.is_constrained(CDT::Edge(f, i)))
            return false;
        CDT::Vertex_handle a = f->vertex(CDT::cw(i)), b = f->vertex(CDT::ccw(i));
        return cdt.number_of_enclosing_constraints(a, b) % 2 == 1;
    };
    std::vector<CDT::Edge> border;
    std::vector<CDT::Face_handle> queue;
    auto flood = [&](CDT::Face_handle start, int level) {
        queue.assign(1, start);
        while (!queue.empty()) {
            CDT::Face_handle f = queue.back();
            queue.pop_back();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle nb = f->neighbor(i);
                if (nb->info().nesting != -1)
                    continue;
                if (parts(f, i))
                    border.push_back(CDT::Edge(f, i));
                else
                    queue.push_back(nb);
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        CDT::Edge e = border.back();
        border.pop_back();
        CDT::Face_handle nb = e.first->neighbor(e.second);
        if (nb->info().nesting == -1)
            flood(nb, e.first->info().nesting + 1);
    }

    uint32_t const count = loopStarts[loops];
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (f->info().nesting % 2 != 1)
            continue;
        for (int i = 0; i < 3; ++i) {
            CDT::Vertex_handle v = f->vertex(i);
            if (v->info().corner == NIL) {
                v->info().corner = count + static_cast<uint32_t>(mNewPoints.size());
                mNewPoints.push_back(crossing(xyz, loopStarts, loops, v->point().x(), v->point().y()));
            }
            mTriangles.push_back(v->info().corner);
        }
    }
    return !mTriangles.empty();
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
    for (size_t l = 0; l < loops; ++l) {
        uint32_t s = loopStarts[l], e = loopStarts[l + 1];
        if (e - s < 3)
            continue;
        for (uint32_t i = s; i < e; ++i) {
            uint32_t j = i + 1 < e ? i + 1 : s;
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
        }
    }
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
