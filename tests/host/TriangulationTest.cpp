// The triangles of a face, through the preparator's triangulation: they cover the face less its
// holes exactly (odd winding), are turned like the face, have area, and are as few as it takes.

#include "Fixtures.h"

#include "mdrx/EncodePreparator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fixtures;
using Flags = mdrx::EncodePreparator::PreparationFlags;
using Vec = std::array<double, 3>;
using Loop2 = std::vector<std::array<double, 2>>;

Vec sub(Vec a, Vec b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(Vec a, Vec b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(Vec a, Vec b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Loop2 rect(double u0, double v0, double u1, double v1) {
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}
Loop2 backwards(Loop2 l) {
    return Loop2(l.rbegin(), l.rend());
}

// A face drawn in (u, v) and placed in space along two axes; its normal is u x v.
struct Case {
    char const* name;
    Loop2 outer;
    std::vector<Loop2> holes;
    size_t triangles; // 0: not checked (new points where edges cross)
    Vec origin{0, 0, 0};
    Vec u{1, 0, 0};
    Vec v{0, 1, 0};
};

void PrintTo(Case const& c, std::ostream* os) {
    *os << c.name;
}

// Odd winding: inside when an odd number of loops hold the point.
bool inside(Case const& c, double x, double y) {
    auto in = [&](Loop2 const& l) {
        bool odd = false;
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
            if ((l[i][1] > y) != (l[j][1] > y) &&
                x < (l[j][0] - l[i][0]) * (y - l[i][1]) / (l[j][1] - l[i][1]) + l[i][0])
                odd = !odd;
        return odd;
    };
    bool odd = in(c.outer);
    for (auto const& h : c.holes)
        odd = odd != in(h);
    return odd;
}

class Triangulation : public ::testing::TestWithParam<Case> {};

TEST_P(Triangulation, CoversTheFaceLessItsHolesWithTrianglesThatHaveArea) {
    Case const& c = GetParam();
    auto place = [&](Loop2 const& l) {
        Loop out;
        for (auto const& p : l)
            out.push_back({c.origin[0] + p[0] * c.u[0] + p[1] * c.v[0], c.origin[1] + p[0] * c.u[1] + p[1] * c.v[1],
                           c.origin[2] + p[0] * c.u[2] + p[1] * c.v[2]});
        return out;
    };
    FaceSpec face{place(c.outer), {}, {}};
    for (auto const& h : c.holes)
        face.holes.push_back(place(h));
    Vec const normal = cross(c.u, c.v);

    mdrx::DefaultNamePreparator names;
    auto prep = mdrx::EncodePreparator::create(false, names, nullptr, nullptr, nullptr);
    auto leaf = std::make_shared<mdrx::Shape>(L"leaf", 1, 0, geometry(L"memory:/face", {mesh(L"m", {face})}),
                                              std::vector<std::shared_ptr<mdrx::Material>>{}, translation(0, 0, 0));
    prep->add(nullptr, leaf, nullptr);
    std::vector<mdrx::EncodePreparator::FinalizedInstance> out;
    prep->fetchFinalizedInstances(out, Flags().triangulate(true));
    ASSERT_EQ(out.size(), 1u);
    mdrx::Mesh const& m = *out[0].getGeometry()->getMeshes().at(0);
    if (c.triangles > 0) {
        EXPECT_EQ(m.getFaceCount(), c.triangles);
    }

    // Each triangle in (u, v) of the face's plane.
    auto const& xyz = m.getVertexCoords();
    std::vector<std::array<std::array<double, 2>, 3>> tris;
    double size = 0;
    for (auto const& p : c.outer)
        size = std::max({size, std::fabs(p[0]), std::fabs(p[1])});
    for (uint32_t f = 0; f < m.getFaceCount(); ++f) {
        ASSERT_EQ(m.getFaceVertexCount(f), 3u);
        std::array<Vec, 3> p;
        std::array<std::array<double, 2>, 3> t;
        for (int k = 0; k < 3; ++k) {
            uint32_t i = m.getFaceVertexIndices(f)[k];
            p[k] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
            Vec d = sub(p[k], c.origin);
            t[k] = {dot(d, c.u), dot(d, c.v)};
        }
        Vec n = cross(sub(p[1], p[0]), sub(p[2], p[0]));
        double area = std::sqrt(dot(n, n)) / 2;
        EXPECT_GT(area, 1e-9 * size * size) << "triangle " << f << " has no area";
        EXPECT_GT(dot(n, normal), 0.0) << "triangle " << f << " is turned over";
        tris.push_back(t);
    }

    // Points all over the face: inside ones lie in exactly one triangle, others in none.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (auto const& p : c.outer)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    for (auto const& h : c.holes)
        for (auto const& p : h)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    int const steps = 61;
    int wrong = 0;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            // Off any grid the faces are drawn on.
            double x = lo[0] + (hi[0] - lo[0]) * (i + 0.5123) / steps;
            double y = lo[1] + (hi[1] - lo[1]) * (j + 0.4871) / steps;
            int holding = 0;
            for (auto const& t : tris) {
                auto side = [&](int a, int b) {
                    return (t[b][0] - t[a][0]) * (y - t[a][1]) - (t[b][1] - t[a][1]) * (x - t[a][0]);
                };
                holding += side(0, 1) > 0 && side(1, 2) > 0 && side(2, 0) > 0;
            }
            if (holding != (inside(c, x, y) ? 1 : 0) && ++wrong <= 5)
                ADD_FAILURE() << "point (" << x << ", " << y << ") lies in " << holding << " triangles";
        }
    }
    EXPECT_EQ(wrong, 0);
}

Loop2 windows(std::vector<Loop2>& holes, int bays, int floors, double width, double* height) {
    *height = floors * 3.0;
    for (int f = 0; f < floors; ++f)
        for (int k = 0; k < bays; ++k) {
            double u0 = width * (k + 0.5) / bays - 0.6, v0 = f * 3.0 + 1.0;
            holes.push_back(backwards(rect(u0, v0, u0 + 1.2, v0 + 1.5)));
        }
    return rect(0, 0, width, *height);
}

Case wall(char const* name, int bays, int floors, Vec origin, Vec u, Vec v) {
    Case c{name, {}, {}, 0, origin, u, v};
    double h = 0;
    c.outer = windows(c.holes, bays, floors, 3.5 * bays, &h);
    c.triangles = 4 + 4 * c.holes.size() + 2 * c.holes.size() - 2;
    return c;
}

double const S = std::sqrt(0.5);

std::vector<Case> cases() {
    std::vector<Case> list;
    // Window corners in one column and one row, in the wall x = 31 facing +x (the corners
    // that used to give flat triangles).
    list.push_back(wall("WindowGridInAWall", 3, 3, {31, 0, 6}, {0, 0, -1}, {0, 1, 0}));
    // Many holes: the ring is long enough to be searched by position.
    list.push_back(wall("ManyWindows", 8, 6, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // A wall turned by 45 degrees, whose corners are no longer exactly in line.
    list.push_back(wall("TurnedWall", 4, 3, {10, 0, 3}, {S, 0, -S}, {0, 1, 0}));
    // Several holes in a row, one of them running the same way as the outline.
    {
        Case c{"HolesInARow", rect(0, 0, 12, 3), {}, 0};
        for (int k = 0; k < 5; ++k)
            c.holes.push_back(backwards(rect(0.5 + 2.3 * k, 1, 1.7 + 2.3 * k, 2)));
        c.holes[2] = backwards(c.holes[2]);
        c.triangles = 4 + 20 + 10 - 2;
        list.push_back(c);
    }
    // A concave outline (a U) with corners in line along its base and a hole in each arm.
    {
        Case c{"ConcaveOutline",
               {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}},
               {backwards(rect(0.5, 3, 1.5, 5)), backwards(rect(4.5, 3, 5.5, 5))},
               0};
        c.triangles = 10 + 8 + 4 - 2;
        list.push_back(c);
    }
    // A door: a hole whose lower side lies on the outline's; what is left is a U of 8 corners.
    list.push_back(Case{"DoorOnTheOutline", rect(0, 0, 10, 5), {backwards(rect(4, 0, 6, 3))}, 6});
    // A hole touching the outline at one corner of its own, and one touching another hole.
    list.push_back(Case{"HoleCornerOnTheOutline",
                        rect(0, 0, 10, 5),
                        {{{5, 0}, {4, 2}, {6, 2}}, backwards(rect(7, 1, 8, 2)), backwards(rect(8, 2, 9, 3))},
                        0});
    // A hole reaching out of its face: odd winding keeps what lies in one of the two.
    list.push_back(Case{"HoleCrossingTheOutline", rect(0, 0, 4, 4), {backwards(rect(1, 1, 5, 5))}, 0});
    // An outline crossing itself, which leaves a small loop turned the other way.
    list.push_back(Case{"SelfCrossingOutline", {{0, 0}, {4, 0}, {4, 3}, {1, 3}, {1, -1}}, {}, 0});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Faces, Triangulation, ::testing::ValuesIn(cases()),
                         [](::testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

} // namespace
