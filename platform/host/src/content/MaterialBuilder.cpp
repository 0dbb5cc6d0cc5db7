/*
 * Collects the values of a material in mValues and hands out copies of them as shared Materials.
 * Colours, factors and key lists that do not fit are refused, limited or adjusted, and each case
 * adds a line to mWarnings, which createShared passes on to a caller that asks for it.
 */
#include "mdrx/MaterialBuilder.h"
#include "mdrx/HostHooks.h"

#include <cmath>

namespace mdrx {

MaterialBuilder::MaterialBuilder() = default;
MaterialBuilder::MaterialBuilder(Material const& from) : mValues(from) {}
MaterialBuilder::~MaterialBuilder() = default;

// The line carries the name the material has at this moment, so setName has to come first if
// warnings are to show it.
void MaterialBuilder::warn(std::wstring const& line) {
    if (!mWarnings.empty())
        mWarnings += L"\n";
    mWarnings += L"material '" + mValues.mName + L"': " + line;
}

void MaterialBuilder::setName(std::wstring const& name) {
    hooks::checkCall("MaterialBuilder::setName");
    mValues.mName = name;
}

void MaterialBuilder::setColor(std::vector<double>& target, std::vector<double> const& rgb, wchar_t const* what) {
    if (rgb.size() != 3) {
        warn(std::wstring(what) + L" colour needs three components, kept as it was");
        return;
    }
    target = rgb;
}

void MaterialBuilder::setAmbientColor(std::vector<double> const& rgb) {
    setColor(mValues.mAmbient, rgb, L"ambient");
}
void MaterialBuilder::setDiffuseColor(std::vector<double> const& rgb) {
    hooks::checkCall("MaterialBuilder::setDiffuseColor");
    setColor(mValues.mDiffuse, rgb, L"diffuse");
}
void MaterialBuilder::setSpecularColor(std::vector<double> const& rgb) {
    setColor(mValues.mSpecular, rgb, L"specular");
}

void MaterialBuilder::setBumpValue(double value) {
    mValues.mBumpValue = value;
}

namespace {
// NaN fails both comparisons and would come back unchanged, so the callers test for it themselves.
double clampUnit(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}
} // namespace

void MaterialBuilder::setOpacity(double value) {
    // Written as a negation so that NaN warns as well; 1.5 is limited to 1, and NaN becomes 1 too,
    // whereas for reflectivity it becomes 0.
    if (!(value >= 0.0 && value <= 1.0))
        warn(L"opacity outside 0..1, limited");
    mValues.mOpacity = std::isnan(value) ? 1.0 : clampUnit(value);
}

void MaterialBuilder::setReflectivity(double value) {
    if (!(value >= 0.0 && value <= 1.0))
        warn(L"reflectivity outside 0..1, limited");
    mValues.mReflectivity = std::isnan(value) ? 0.0 : clampUnit(value);
}

void MaterialBuilder::setShininess(double value) {
    // The negation catches NaN too, which gets the same warning; there is no upper limit.
    if (!(value >= 0.0)) {
        warn(L"negative shininess, set to 0");
        value = 0.0;
    }
    mValues.mShininess = value;
}

// Without keys, each texture's URI serves as its key, or an empty string if it has none. Otherwise
// the keys are fitted to the textures: for three textures, two keys gain an empty third and four
// lose the last.
void MaterialBuilder::setMaps(Material::MapList list, TextureList const& textures,
                              std::vector<std::wstring> const& keys) {
    std::vector<std::wstring> k = keys;
    if (k.empty()) {
        for (auto const& t : textures)
            k.push_back(t && t->getURI() ? t->getURI()->wstring() : std::wstring());
    } else if (k.size() != textures.size()) {
        warn(L"texture and key lists differ in length");
        k.resize(textures.size());
    }
    mValues.mMaps.at(list) = textures;
    mValues.mKeys.at(list) = std::move(k);
}

void MaterialBuilder::setBumpMaps(TextureList const& t, std::vector<std::wstring> const& k) {
    setMaps(Material::BUMP_MAPS, t, k);
}
void MaterialBuilder::setColorMaps(TextureList const& t, std::vector<std::wstring> const& k) {
    setMaps(Material::COLOR_MAPS, t, k);
}
void MaterialBuilder::setNormalMaps(TextureList const& t, std::vector<std::wstring> const& k) {
    setMaps(Material::NORMAL_MAPS, t, k);
}
void MaterialBuilder::setOpacityMaps(TextureList const& t, std::vector<std::wstring> const& k) {
    setMaps(Material::OPACITY_MAPS, t, k);
}
void MaterialBuilder::setSpecularMaps(TextureList const& t, std::vector<std::wstring> const& k) {
    setMaps(Material::SPECULAR_MAPS, t, k);
}

void MaterialBuilder::setMapTransform(Material::MapSlot slot, TextureTransform const& transform) {
    mValues.mTransforms.at(slot) = transform;
}

// The builder keeps its values and warnings, so a second call reports the same warnings again;
// text already in the caller's string stays and the new lines follow it.
std::shared_ptr<Material> MaterialBuilder::createShared(std::wstring* warnings) const {
    if (warnings != nullptr && !mWarnings.empty()) {
        if (!warnings->empty())
            *warnings += L"\n";
        *warnings += mWarnings;
    }
    return std::make_shared<Material>(mValues);
}

std::shared_ptr<Material> MaterialBuilder::createSharedAndReset(std::wstring* warnings) {
    // Must come before the reset, which clears the warnings even if the caller passed null and did
    // not get them.
    std::shared_ptr<Material> m = createShared(warnings);
    mValues = Material();
    mWarnings.clear();
    return m;
}

} // namespace mdrx
