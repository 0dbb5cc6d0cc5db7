// The built-in city of mdr-host export --synthetic N.

#include "SceneReader.h"

#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace mdrhost {
namespace {

using Vec = std::array<double, 3>;

// buildSyntheticCity also uses fixed offsets and sizes chosen to fit this spacing, so a smaller
// lot needs those changed as well.
double const LOT = 40.0;  // lot size and grid spacing, metres
double const FLOOR = 3.0; // storey height
double const WINDOW_W = 1.2;
double const WINDOW_H = 1.5;
// SILL + WINDOW_H is 2.5, which leaves 0.5 of wall below the next storey. If the sum passed FLOOR,
// windows would cross storeys, and the top ones would leave the wall.
double const SILL = 1.0;
double const PI = 3.14159265358979323846;

// Deterministic per-lot numbers, so that a city of N lots is the same on every run.
uint64_t mix(uint64_t x) {
    // Unsigned arithmetic wraps by definition, so the result is the same on every platform.
    // Changing a constant changes the whole city.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
double unit(uint64_t seed, uint64_t k) {
    // The shift keeps 53 bits and the divisor is 2 to the power 53, so the result is exact and
    // lies from 0 up to but not including 1. Keep k below 16: seed * 16 + k then gives a different
    // input for each pair; k runs from 1 to 7 here.
    return static_cast<double>(mix(seed * 16 + k) >> 11) / 9007199254740992.0;
}

std::shared_ptr<mdrx::Texture> makeTexture(std::wstring const& name, bool bricks) {
    uint32_t const size = 64;
    std::vector<uint8_t> px(size * size * 3);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            uint8_t* p = &px[(y * size + x) * 3];
            if (bricks) {
                // Courses are 8 rows high, with upright joints 16 columns apart, moved by 8 in odd
                // courses. At y = 9, x = 8 gives (8 + 8) % 16 = 0 and is mortar, while x = 0 is
                // brick. The pattern repeats after 16 pixels both ways, and 64 is a multiple of
                // that, so tiles join without a seam.
                bool mortar = y % 8 == 0 || (x + ((y / 8) % 2) * 8) % 16 == 0;
                // The varying part is at most 39, so red stays at or below 189 and fits a byte.
                p[0] = mortar ? 200 : static_cast<uint8_t>(150 + (x * 7 + y * 3) % 40);
                p[1] = mortar ? 200 : 70;
                p[2] = mortar ? 190 : 50;
            } else {
                bool ridge = y % 6 < 2;
                p[0] = ridge ? 90 : 120;
                p[1] = ridge ? 40 : 60;
                p[2] = ridge ? 30 : 45;
            }
        }
    }
    return std::make_shared<mdrx::Texture>(mdrx::URI::create(L"memory:/" + name), size, size, mdrx::Texture::PF_RGB8,
                                           std::move(px));
}

std::shared_ptr<mdrx::Material> makeMaterial(std::wstring const& name, std::vector<double> const& diffuse,
                                             std::shared_ptr<mdrx::Texture> const& texture) {
    mdrx::MaterialBuilder b;
    b.setName(name);
    b.setDiffuseColor(diffuse);
    // A null texture leaves a plain coloured material. The texture and key lists must have the
    // same length.
    if (texture)
        b.setColorMaps({texture}, {name + L"_texture"});
    return b.createShared();
}

// Adds a quad (or any loop) with one normal and per-corner UVs; answers the face index.
uint32_t addLoop(mdrx::MeshBuilder& b, uint32_t& vertices, std::vector<Vec> const& pts, uint32_t normal,
                 std::vector<std::array<double, 2>> const& uvs) {
    uint32_t face = b.addFace();
    std::vector<double> coords;
    std::vector<double> uvCoords;
    // uvs needs at least as many entries as pts, since both are read with the same index.
    for (size_t i = 0; i < pts.size(); ++i) {
        coords.insert(coords.end(), pts[i].begin(), pts[i].end());
        uvCoords.push_back(uvs[i][0]);
        uvCoords.push_back(uvs[i][1]);
        // Loops share no vertices. The vertices counter must match what the builder already holds:
        // a quad added after another starts at 4 and uses 4 to 7. The same number serves for UVs,
        // as one UV is added per vertex.
        b.addFaceVertexIndex(face, vertices + static_cast<uint32_t>(i));
        b.addFaceNormalIndex(face, normal);
        b.addFaceUVIndex(face, 0, vertices + static_cast<uint32_t>(i));
    }
    b.addVertexCoords(coords);
    b.addUVCoords(0, uvCoords);
    vertices += static_cast<uint32_t>(pts.size());
    return face;
}

Vec at(Vec const& o, Vec const& u, double s, double y) {
    // The point s metres along direction u from o, at height y. The heights of o and u are
    // ignored.
    return {o[0] + u[0] * s, y, o[2] + u[2] * s};
}

// Four walls, each one face with a window hole per bay and storey; the corner walk keeps
// every face turned outward.
std::shared_ptr<mdrx::Mesh> walls(double w, double d, int floors) {
    mdrx::MeshBuilder b;
    b.setName(L"walls");
    double h = floors * FLOOR;
    struct Wall {
        // A wall starts at origin and runs along a unit vector for length metres. Along, crossed
        // with up, must equal out; that makes the outline counter-clockwise when seen from
        // outside.
        Vec origin, along, out;
        double length;
    };
    Wall const list[] = {{{w, 0, 0}, {-1, 0, 0}, {0, 0, -1}, w},
                         {{w, 0, d}, {0, 0, -1}, {1, 0, 0}, d},
                         {{0, 0, d}, {1, 0, 0}, {0, 0, 1}, w},
                         {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, d}};
    uint32_t vertices = 0;
    uint32_t normal = 0;
    for (Wall const& wall : list) {
        b.addNormalCoords({wall.out[0], wall.out[1], wall.out[2]});
        double L = wall.length;
        uint32_t face = addLoop(b, vertices,
                                {at(wall.origin, wall.along, 0, 0), at(wall.origin, wall.along, L, 0),
                                 at(wall.origin, wall.along, L, h), at(wall.origin, wall.along, 0, h)},
                                normal, {{0, 0}, {L / 3, 0}, {L / 3, h / 3}, {0, h / 3}});
        // At least one bay, each about 3.5 metres or wider: a wall of 10 gives 10 / 3.5 = 2 bays.
        int bays = std::max(1, static_cast<int>(L / 3.5));
        for (int f = 0; f < floors; ++f) {
            for (int k = 0; k < bays; ++k) {
                // Centres the window in its bay. For L = 10 and two bays, bay 0 has its centre at
                // 2.5, so the hole runs from 1.9 to 3.1; on storey f = 1 it spans the heights 4 to
                // 5.5.
                double s0 = L * (k + 0.5) / bays - WINDOW_W / 2, s1 = s0 + WINDOW_W;
                double y0 = f * FLOOR + SILL, y1 = y0 + WINDOW_H;
                // Holes run the other way round from their face.
                uint32_t hole =
                    addLoop(b, vertices,
                            {at(wall.origin, wall.along, s0, y0), at(wall.origin, wall.along, s0, y1),
                             at(wall.origin, wall.along, s1, y1), at(wall.origin, wall.along, s1, y0)},
                            normal, {{s0 / 3, y0 / 3}, {s0 / 3, y1 / 3}, {s1 / 3, y1 / 3}, {s1 / 3, y0 / 3}});
                b.addFaceHoleIndex(face, hole);
            }
        }
        // Stays in step with the one normal added per wall, which the windows of that wall share.
        ++normal;
    }
    return b.createShared();
}

std::shared_ptr<mdrx::Mesh> roof(double w, double d, int floors) {
    mdrx::MeshBuilder b;
    b.setName(L"roof");
    double h = floors * FLOOR;
    b.addNormalCoords({0, 1, 0});
    uint32_t vertices = 0;
    // Walking along z first and then along x turns the face upward, to agree with its normal.
    // Dividing by 4 repeats the texture every 4 metres.
    addLoop(b, vertices, {{0, h, 0}, {0, h, d}, {w, h, d}, {w, h, 0}}, 0,
            {{0, 0}, {0, d / 4}, {w / 4, d / 4}, {w / 4, 0}});
    return b.createShared();
}

// A box from (x0, y0, z0) to (x1, y1, z1) with outward faces.
std::shared_ptr<mdrx::Mesh> box(std::wstring const& name, Vec lo, Vec hi) {
    mdrx::MeshBuilder b;
    b.setName(name);
    // The four corners of p run counter-clockwise as seen from the side that n points to. lo must
    // be below hi on the three axes, or the faces turn inward.
    struct Side {
        Vec n;
        std::array<Vec, 4> p;
    };
    Side const sides[] = {
        {{0, 0, -1}, {{{hi[0], lo[1], lo[2]}, {lo[0], lo[1], lo[2]}, {lo[0], hi[1], lo[2]}, {hi[0], hi[1], lo[2]}}}},
        {{0, 0, 1}, {{{lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}}}},
        {{-1, 0, 0}, {{{lo[0], lo[1], lo[2]}, {lo[0], lo[1], hi[2]}, {lo[0], hi[1], hi[2]}, {lo[0], hi[1], lo[2]}}}},
        {{1, 0, 0}, {{{hi[0], lo[1], hi[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {hi[0], hi[1], hi[2]}}}},
        {{0, 1, 0}, {{{lo[0], hi[1], lo[2]}, {lo[0], hi[1], hi[2]}, {hi[0], hi[1], hi[2]}, {hi[0], hi[1], lo[2]}}}},
        {{0, -1, 0}, {{{lo[0], lo[1], hi[2]}, {lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], lo[1], hi[2]}}}}};
    uint32_t vertices = 0;
    uint32_t normal = 0;
    for (Side const& s : sides) {
        b.addNormalCoords({s.n[0], s.n[1], s.n[2]});
        addLoop(b, vertices, {s.p.begin(), s.p.end()}, normal++, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    return b.createShared();
}

// A crown of `sides` triangles around the y axis meeting at the top, closed below.
std::shared_ptr<mdrx::Mesh> crown(std::wstring const& name, double radius, double y0, double y1, int sides) {
    mdrx::MeshBuilder b;
    b.setName(name);
    uint32_t vertices = 0;
    uint32_t normal = 0;
    std::vector<Vec> ring;
    for (int i = 0; i < sides; ++i) {
        double a = 2 * PI * i / sides;
        // The minus sign makes the ring run counter-clockwise seen from above, so that p, q and
        // the tip form an outward triangle. It takes at least 3 sides to enclose a volume.
        ring.push_back({radius * std::cos(a), y0, -radius * std::sin(a)});
    }
    for (int i = 0; i < sides; ++i) {
        Vec const& p = ring[static_cast<size_t>(i)];
        // The remainder leads the last side back to the first point and closes the ring.
        Vec const& q = ring[static_cast<size_t>((i + 1) % sides)];
        double a = 2 * PI * (i + 0.5) / sides;
        // The normal of a round cone at the middle of the side: it leans up by radius over height
        // and is scaled to length 1. For radius 1.6 and height 2.7 the slope is about 0.59 and len
        // about 1.16. y1 must differ from y0.
        double slope = radius / (y1 - y0);
        double len = std::sqrt(1 + slope * slope);
        b.addNormalCoords({std::cos(a) / len, slope / len, -std::sin(a) / len});
        addLoop(b, vertices, {p, q, {0, y1, 0}}, normal++, {{0, 0}, {1, 0}, {0.5, 1}});
    }
    b.addNormalCoords({0, -1, 0});
    // Reversed, so that the bottom faces down. By now normal equals sides, the index of the
    // downward normal just added.
    std::vector<Vec> bottom(ring.rbegin(), ring.rend());
    std::vector<std::array<double, 2>> uvs(bottom.size(), {0.5, 0.5});
    addLoop(b, vertices, bottom, normal, uvs);
    return b.createShared();
}

std::vector<double> place(double x, double z, double angle, double scale) {
    // angle is in radians. The matrix has the same row layout as the one SceneReader builds:
    // images of the axes first, translation last.
    double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return {c, 0, -s, 0, 0, scale, 0, 0, s, 0, c, 0, x, 0, z, 1};
}

} // namespace

// Builds the shared textures, materials and trees once, then adds n start shapes whose numbers
// derive from their index alone. Buildings are made later, by the generate function stored with
// each shape.
void buildSyntheticCity(size_t n, mdrx::GenerateContext& context) {
    auto brick = makeTexture(L"brick.png", true);
    auto tiles = makeTexture(L"roof_tiles", false);
    auto wallMat = makeMaterial(L"wall", {1, 1, 1}, brick);
    auto roofMat = makeMaterial(L"roof", {1, 1, 1}, tiles);
    auto bark = makeMaterial(L"bark", {0.35, 0.22, 0.12}, nullptr);
    auto leaves = makeMaterial(L"leaves", {0.2, 0.5, 0.15}, nullptr);
    auto needles = makeMaterial(L"needles", {0.1, 0.35, 0.15}, nullptr);

    // The two tree kinds are assets: cached under their URIs and placed many times.
    struct Tree {
        std::shared_ptr<mdrx::Geometry> geometry;
        std::vector<std::shared_ptr<mdrx::Material>> materials;
        std::wstring name;
    };
    std::vector<Tree> trees;
    auto addTree = [&](std::wstring const& name, std::shared_ptr<mdrx::Mesh> top,
                       std::shared_ptr<mdrx::Material> topMat) {
        auto uri = mdrx::URI::create(L"memory:/assets/" + name);
        // The order of meshes, trunk and then top, has to match the order of materials stored
        // below.
        auto g = std::make_shared<mdrx::Geometry>(
            uri, std::vector<std::shared_ptr<mdrx::Mesh>>{box(L"trunk", {-0.2, 0, -0.2}, {0.2, 2.0, 0.2}), top});
        context.getCache()->insert(mdr::CT_GEOMETRY, uri->wstring().c_str(), g);
        trees.push_back({g, {bark, topMat}, name});
    };
    addTree(L"broadleaf", crown(L"crown", 1.6, 1.8, 4.5, 8), leaves);
    addTree(L"conifer", crown(L"crown", 1.2, 1.2, 6.0, 6), needles);

    // The smallest square grid that holds n lots. For n = 10 side is 4, and lot 9 sits in column
    // 1, row 2, at (40, 80). For n = 0 side is 0, but the loop that divides by it does not run.
    auto side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    static wchar_t const* const usages[] = {L"residential", L"office", L"retail"};
    for (size_t i = 0; i < n; ++i) {
        double ox = static_cast<double>(i % side) * LOT;
        double oz = static_cast<double>(i / side) * LOT;
        // w stays below 24 and d below 22. Placed at offsets 5 and 8, a building ends before 29
        // and 30, inside the lot's 35 metres. The storeys run from 2 to 9.
        double w = 10 + 14 * unit(i, 1);
        double d = 10 + 12 * unit(i, 2);
        int floors = 2 + static_cast<int>(8 * unit(i, 3));

        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> ab(mdr::AttributeMapBuilder::create());
        ab->setFloat(L"height", floors * FLOOR);
        ab->setInt(L"floors", floors);
        ab->setString(L"usage", usages[mix(i) % 3]);
        mdrx::MeshBuilder lot;
        lot.setName(L"lot");
        // Covers LOT - 5 metres each way, leaving a strip of 5 between neighbouring lots.
        lot.addVertexCoords({ox, 0, oz, ox, 0, oz + LOT - 5, ox + LOT - 5, 0, oz + LOT - 5, ox + LOT - 5, 0, oz});
        uint32_t f = lot.addFace();
        for (uint32_t k = 0; k < 4; ++k)
            lot.addFaceVertexIndex(f, k);
        auto own = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/startshapes/" + std::to_wstring(i)),
                                                    std::vector<std::shared_ptr<mdrx::Mesh>>{lot.createShared()});
        std::wstring name = L"building_" + std::to_wstring(i);
        auto shape = std::make_shared<mdrx::InitialShape>(name, ab->createAttributeMap(), own);

        // Leaves are made when the start shape is generated, so a large city is not held at once.
        auto generate = [=]() {
            mdrx::GenerateContext::Generation g;
            auto at = place(ox + 5, oz + 8, 0, 1);
            auto uri = [&](int k) {
                return mdrx::URI::create(L"memory:/generated/" + std::to_wstring(i) + L"/" + std::to_wstring(k));
            };
            // The walls are modelled from their own origin and moved onto the lot by the matrix,
            // which the roof uses too, so the two stay aligned. Leaf ids are 1 and 2 here and 3
            // and 4 for the trees.
            g.leaves.push_back(std::make_shared<mdrx::Shape>(
                L"facade", 1, i,
                std::make_shared<mdrx::Geometry>(uri(0), std::vector<std::shared_ptr<mdrx::Mesh>>{walls(w, d, floors)}),
                std::vector<std::shared_ptr<mdrx::Material>>{wallMat}, at));
            g.leaves.push_back(std::make_shared<mdrx::Shape>(
                L"roof", 2, i,
                std::make_shared<mdrx::Geometry>(uri(1), std::vector<std::shared_ptr<mdrx::Mesh>>{roof(w, d, floors)}),
                std::vector<std::shared_ptr<mdrx::Material>>{roofMat}, at));
            for (uint32_t t = 0; t < 2; ++t) {
                Tree const& tree = trees[(mix(i * 2 + t)) % trees.size()];
                // Spreads two trees along the front of the building, which begins at oz + 8. For w
                // = 20 they stand at ox + 10.5 and ox + 19.5.
                double tx = ox + 6 + (w - 2) * (t + 0.5) / 2, tz = oz + 3;
                // Angles draw on numbers 4 and 5 of the lot and scales on 6 and 7, apart from 1 to
                // 3 used for the building. The scale lies from 0.8 up to 1.3.
                double angle = 2 * PI * unit(i, 4 + t), scale = 0.8 + 0.5 * unit(i, 6 + t);
                g.leaves.push_back(std::make_shared<mdrx::Shape>(tree.name, 3 + t, i, tree.geometry, tree.materials,
                                                                 place(tx, tz, angle, scale)));
            }
            return g;
        };
        context.addInitialShape(shape, generate);
    }
}

} // namespace mdrhost
