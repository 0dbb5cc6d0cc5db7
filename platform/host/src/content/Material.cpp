/*
 * Defines the default material and an ordering by which materials can be sorted. operator<
 * compares the plain values first, then transforms, texture lists and keys, and the first
 * difference found decides.
 */
#include "mdrx/Material.h"

#include <tuple>

namespace mdrx {
namespace {

// -1, 0 or 1 for a < b, equal, a > b.
template <typename T> int cmp(T const& a, T const& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int cmpTexture(std::shared_ptr<Texture> const& a, std::shared_ptr<Texture> const& b) {
    // An absent texture sorts before a present one, and two absent ones are equal.
    if (!a || !b)
        return cmp(static_cast<bool>(a), static_cast<bool>(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int cmpList(Material::TextureList const& a, Material::TextureList const& b) {
    // The first differing pair decides; if one list is the beginning of the other, the shorter one
    // comes first.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = cmpTexture(a[i], b[i]))
            return c;
    return cmp(a.size(), b.size());
}

auto tie(TextureTransform const& t) {
    return std::tie(t.tu, t.tv, t.su, t.sv, t.rw);
}

} // namespace

Material::Material()
    : mName(L"default"), mAmbient{0.0, 0.0, 0.0}, mDiffuse{1.0, 1.0, 1.0}, mSpecular{0.0, 0.0, 0.0}, mBumpValue(0.0),
      mOpacity(1.0), mReflectivity(0.0), mShininess(0.0) {}

Material::~Material() = default;

bool Material::operator<(Material const& o) const {
    // The tuples hold references into the two materials, so comparing copies no strings or
    // colours.
    auto values = [](Material const& m) {
        return std::tie(m.mName, m.mAmbient, m.mDiffuse, m.mSpecular, m.mBumpValue, m.mOpacity, m.mReflectivity,
                        m.mShininess);
    };
    if (int c = cmp(values(*this), values(o)))
        return c < 0;
    for (int s = 0; s < MAP_SLOT_COUNT; ++s)
        if (int c = cmp(tie(mTransforms[s]), tie(o.mTransforms[s])))
            return c < 0;
    for (int l = 0; l < MAP_LIST_COUNT; ++l)
        if (int c = cmpList(mMaps[l], o.mMaps[l]))
            return c < 0;
    return mKeys < o.mKeys;
}

} // namespace mdrx
