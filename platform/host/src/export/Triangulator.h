#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mdrx {
namespace prep {

// Cuts a face with its holes into triangles under the odd winding rule, seen along the
// outline's own normal. Every triangle has area and is turned like the face; the triangles
// cover the face less its holes and use its corners (n corners and h holes give n + 2h - 2
// triangles). Faces whose loops are simple take a fast ear-clipping path; any other face
// (crossing or self-touching loops, holes outside the outline, ...) goes to a constrained
// Delaunay triangulation, where edges that cross get new points.
class Triangulator {
public:
    // A point made where edges cross: its position and the corners it is weighted from.
    struct NewPoint {
        std::array<double, 3> xyz;
        std::array<uint32_t, 4> from;
        std::array<double, 4> weight; // sums to one
    };

    Triangulator();
    Triangulator(Triangulator const&) = delete;
    Triangulator& operator=(Triangulator const&) = delete;
    ~Triangulator();

    // The face's corners are xyz[3 * i ...]; loop k holds corners loopStarts[k] ..
    // loopStarts[k + 1] - 1, the outline first. Loops of fewer than three corners are left
    // out. Answers false when the face gave no triangle.
    bool triangulate(double const* xyz, uint32_t const* loopStarts, size_t loops);

    // Corner triples of the last face. An index below the face's corner count is a corner;
    // index count + k is newPoints()[k].
    std::vector<uint32_t> const& triangles() const { return mTriangles; }
    std::vector<NewPoint> const& newPoints() const { return mNewPoints; }

    struct Work; // the ear clipper's reusable buffers

private:
    bool earClip(double const* xyz, uint32_t const* loopStarts, size_t loops);
    bool constrainedDelaunay(double const* xyz, uint32_t const* loopStarts, size_t loops);
    NewPoint crossing(double const* xyz, uint32_t const* loopStarts, size_t loops, double x, double y) const;

    std::unique_ptr<Work> mWork;
    std::vector<uint32_t> mTriangles;
    std::vector<NewPoint> mNewPoints;
    int mU = 0, mV = 1; // the projection's axes
};

} // namespace prep
} // namespace mdrx
