#pragma once

#include <algorithm>
#include <array>

namespace mdrx {

// Axis-aligned bounds; y is up, so the bottom is the minimum y.
class BoundingBox {
public:
    using Vec3 = std::array<double, 3>;

    BoundingBox() = default; // empty
    BoundingBox(Vec3 const& min, Vec3 const& max);

    bool isEmpty() const { return mEmpty; }
    // Inline: a geometry adds every vertex of its meshes.
    void add(double x, double y, double z) {
        if (mEmpty) {
            mMin = mMax = {x, y, z};
            mEmpty = false;
            return;
        }
        Vec3 const p{x, y, z};
        for (int i = 0; i < 3; ++i) {
            mMin[i] = std::min(mMin[i], p[i]);
            mMax[i] = std::max(mMax[i], p[i]);
        }
    }
    void add(BoundingBox const& other);

    // Both are (0, 0, 0) for an empty box.
    Vec3 const& getMin() const { return mMin; }
    Vec3 const& getMax() const { return mMax; }
    Vec3 getCenter() const;
    // The centre of the bottom face: centre x and z, minimum y.
    Vec3 getCenterBottom() const;

private:
    bool mEmpty = true;
    Vec3 mMin{0.0, 0.0, 0.0};
    Vec3 mMax{0.0, 0.0, 0.0};
};

} // namespace mdrx
