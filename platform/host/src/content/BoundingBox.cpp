/*
 * Keeps an axis-aligned box as its lowest and highest corner, grown by adding points or other
 * boxes.
 */
#include "mdrx/BoundingBox.h"

#include <algorithm>

namespace mdrx {

BoundingBox::BoundingBox(Vec3 const& min, Vec3 const& max) : mEmpty(false), mMin(min), mMax(max) {}

// An empty box adds nothing; otherwise two opposite corners are enough to cover it whole.
void BoundingBox::add(BoundingBox const& other) {
    if (other.mEmpty)
        return;
    add(other.mMin[0], other.mMin[1], other.mMin[2]);
    add(other.mMax[0], other.mMax[1], other.mMax[2]);
}

BoundingBox::Vec3 BoundingBox::getCenter() const {
    return {(mMin[0] + mMax[0]) / 2.0, (mMin[1] + mMax[1]) / 2.0, (mMin[2] + mMax[2]) / 2.0};
}

BoundingBox::Vec3 BoundingBox::getCenterBottom() const {
    Vec3 c = getCenter();
    c[1] = mMin[1];
    return c;
}

} // namespace mdrx
