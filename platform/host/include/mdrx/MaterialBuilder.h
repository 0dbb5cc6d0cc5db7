#pragma once

#include "mdrx/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// Collects material values. A default-constructed builder holds the host's defaults:
// name "default", ambient (0, 0, 0), diffuse (1, 1, 1), specular (0, 0, 0), bump value 0,
// opacity 1, reflectivity 0, shininess 0, no textures, identity map transforms.
// Values the builder cannot take (a colour without three components, an opacity or
// reflectivity outside 0..1, a negative shininess, texture and key lists of different
// lengths) are corrected or left at their previous value, and create reports them as
// warning lines.
class MaterialBuilder {
public:
    MaterialBuilder();
    explicit MaterialBuilder(Material const& from);
    virtual ~MaterialBuilder();

    void setName(std::wstring const& name);
    void setAmbientColor(std::vector<double> const& rgb);
    void setDiffuseColor(std::vector<double> const& rgb);
    void setSpecularColor(std::vector<double> const& rgb);
    void setBumpValue(double value);
    void setOpacity(double value);
    void setReflectivity(double value);
    void setShininess(double value);

    // Textures with the keys they were resolved from, index by index; without keys the
    // textures' URIs serve as keys. Empty entries are kept as empty entries.
    using TextureList = Material::TextureList;
    void setBumpMaps(TextureList const& textures, std::vector<std::wstring> const& keys);
    void setColorMaps(TextureList const& textures, std::vector<std::wstring> const& keys);
    void setNormalMaps(TextureList const& textures, std::vector<std::wstring> const& keys);
    void setOpacityMaps(TextureList const& textures, std::vector<std::wstring> const& keys);
    void setSpecularMaps(TextureList const& textures, std::vector<std::wstring> const& keys);
    void setMaps(Material::MapList list, TextureList const& textures, std::vector<std::wstring> const& keys = {});
    void setMapTransform(Material::MapSlot slot, TextureTransform const& transform);

    // A new material of the current values; warnings collected so far are appended to
    // `warnings` (one line each) when it is given.
    virtual std::shared_ptr<Material> createShared(std::wstring* warnings = nullptr) const;
    // The same, then the builder returns to the defaults and forgets its warnings.
    virtual std::shared_ptr<Material> createSharedAndReset(std::wstring* warnings = nullptr);

private:
    void setColor(std::vector<double>& target, std::vector<double> const& rgb, wchar_t const* what);
    void warn(std::wstring const& line);

    Material mValues;
    std::wstring mWarnings;
};

} // namespace mdrx
