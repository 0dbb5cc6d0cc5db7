/*
 * Builds the small meshes, geometries, materials and matrices that tests use as input. Face
 * descriptions go through a MeshBuilder and come out as a shared mesh, which can then be wrapped
 * in a geometry under a URI. The helpers keep no state between calls, so each call starts with a
 * fresh builder.
 */
#pragma once

#include "mdrx/Geometry.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/Shape.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

using Loop = std::vector<std::array<double, 3>>;

// A mesh of loops; each face may carry holes and one normal for all its corners.
struct FaceSpec {
    Loop outer;
    std::vector<Loop> holes;
    std::vector<double> normal; // empty: no normals
};

// Corners are not shared between loops: each point becomes a vertex of its own, even where faces
// touch. A square with a square hole gives 8 vertices, 0 to 3 for the outer loop and 4 to 7 for
// the hole.
inline std::shared_ptr<mdrx::Mesh> mesh(std::wstring const& name, std::vector<FaceSpec> const& faces) {
    mdrx::MeshBuilder b;
    b.setName(name);
    uint32_t vertices = 0, normals = 0;
    auto loop = [&](uint32_t face, Loop const& l, std::vector<double> const& normal) {
        for (auto const& p : l) {
            b.addVertexCoords({p[0], p[1], p[2]});
            b.addFaceVertexIndex(face, vertices++);
            // `normals` is the index the face's normal will get once its loops are done, so it is
            // used before the coordinates are added.
            if (!normal.empty())
                b.addFaceNormalIndex(face, normals);
        }
    };
    for (auto const& f : faces) {
        uint32_t face = b.addFace();
        loop(face, f.outer, f.normal);
        for (auto const& h : f.holes) {
            // A hole is a face too and takes a face number. After one face with one hole, the next
            // outer loop is face 2.
            uint32_t hole = b.addFace();
            loop(hole, h, f.normal);
            b.addFaceHoleIndex(face, hole);
        }
        if (!f.normal.empty()) {
            b.addNormalCoords(f.normal);
            ++normals;
        }
    }
    return b.createShared();
}

// The unit square in the xz plane at y = 0, turned up (+y).
inline Loop square(double x0 = 0, double z0 = 0, double size = 1, double y = 0) {
    // The first two edges run along +z and then +x, and their cross product is +y.
    return {{x0, y, z0}, {x0, y, z0 + size}, {x0 + size, y, z0 + size}, {x0 + size, y, z0}};
}

inline std::shared_ptr<mdrx::Geometry> geometry(std::wstring const& uri, std::vector<std::shared_ptr<mdrx::Mesh>> m) {
    return std::make_shared<mdrx::Geometry>(mdrx::URI::create(uri), std::move(m));
}

inline std::shared_ptr<mdrx::Material> material(std::wstring const& name, double red = 1.0) {
    mdrx::MaterialBuilder b;
    b.setName(name);
    b.setDiffuseColor({red, 1.0, 1.0});
    return b.createShared();
}

// The offset sits in the last four values, the layout for points written as row vectors.
inline std::vector<double> translation(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

} // namespace fixtures
