// Material parsing: an FBX surface material becomes a runtime material, its textures resolved
// by the host through keys anchored to the asset or to files embedded in it.

#include "FBXInterpreter.h"

#include "../common/StringUtils.h"

#include "mdrx/DataBackend.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/URI.h"

#include <fbxsdk.h>

#include <boost/filesystem/path.hpp>

#include <array>
#include <exception>
#include <new>

namespace {

using DetailLog = mdrx::LogFwd<true, mdr::LOG_DEBUG, mdrx::LogFormatter>;
using WarningLog = mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter>;

using Color = std::array<double, 3>;
using FileTextures = std::vector<fbxsdk::FbxFileTexture const*>;
using TextureSetter = void (mdrx::MaterialBuilder::*)(mdrx::MaterialBuilder::TextureList const&,
                                                      std::vector<std::wstring> const&);

std::wstring wide(std::string const& s) {
    return util::StringUtils::toUTF16FromUTF8(s);
}

// The result may be invalid when the material lacks the property, so callers test it before
// reading.
fbxsdk::FbxProperty findProperty(fbxsdk::FbxSurfaceMaterial const* material, char const* name) {
    return fbxsdk::FbxProperty(material->RootProperty.GetPropertyHandle().Find(name, true));
}

void addTexture(fbxsdk::FbxObject const* object, FileTextures& textures) {
    // The cast yields null for objects of another type, which are skipped along with textures that
    // have no relative name.
    auto const* texture = fbxsdk::FbxCast<fbxsdk::FbxFileTexture>(object);
    if (texture != nullptr && texture->GetRelativeFileName()[0] != '\0')
        textures.push_back(texture);
}

// The colour of a property scaled by its factor, and the file textures connected to it: those
// connected directly, then those of its first layered texture. Textures without a relative file
// name are left out.
Color GetMaterialProperty(fbxsdk::FbxSurfaceMaterial const* material, char const* name, char const* factorName,
                          FileTextures& textures) {
    // A missing property counts as black without textures, which the callers turn into their own
    // values: reflectivity becomes 0 and opacity 1.
    fbxsdk::FbxProperty const property = findProperty(material, name);
    if (!property.IsValid())
        return {0.0, 0.0, 0.0};
    fbxsdk::FbxDouble3 const value = property.Get<fbxsdk::FbxDouble3>();
    Color c{value[0], value[1], value[2]};
    if (factorName != nullptr) {
        fbxsdk::FbxProperty const factor = findProperty(material, factorName);
        if (factor.IsValid()) {
            // A colour of (0.8, 0.4, 0.2) with a factor of 0.5 becomes (0.4, 0.2, 0.1). Without a
            // valid factor the colour stays as it is.
            double const f = factor.Get<fbxsdk::FbxDouble>();
            for (double& component : c)
                component *= f;
        }
    }
    auto const fileCriteria = fbxsdk::FbxCriteria::ObjectType(fbxsdk::FbxFileTexture::ClassId);
    auto const layeredCriteria = fbxsdk::FbxCriteria::ObjectType(fbxsdk::FbxLayeredTexture::ClassId);
    for (int i = 0; i < property.GetSrcObjectCount(fileCriteria); ++i)
        addTexture(property.GetSrcObject(fileCriteria, i), textures);
    if (property.GetSrcObjectCount(layeredCriteria) > 0) {
        // Further layered textures of the property are ignored.
        fbxsdk::FbxObject const* layered = property.GetSrcObject(layeredCriteria, 0);
        if (layered != nullptr)
            for (int i = 0; i < layered->GetSrcObjectCount(fileCriteria); ++i)
                addTexture(layered->GetSrcObject(fileCriteria, i), textures);
    }
    return c;
}

std::vector<double> rgb(Color const& c) {
    return {c[0], c[1], c[2]};
}

double mean(Color const& c) {
    return (c[0] + c[1] + c[2]) / 3.0;
}

// The last element of a key, percent-decoded; '/' is the only separator. The path takes UTF-8 bytes, as
// Boost.Filesystem's own conversion of wide text depends on the locale and refuses surrogate pairs.
std::wstring decodedFileName(std::wstring const& key) {
    boost::filesystem::path const p(util::StringUtils::toUTF8FromUTF16(mdrx::URIUtils::percentDecode(key)));
    return util::StringUtils::toUTF16FromUTF8(p.filename().string());
}

class FBXMaterialParser {
public:
    FBXMaterialParser(fbxsdk::FbxSurfaceMaterial const* material, FBXInterpreter& interpreter)
        : material(material), builder(std::make_shared<mdrx::MaterialBuilder>()), cache(interpreter.cache),
          resolveMap(interpreter.resolveMap), key(interpreter.key), embeddedNames(interpreter.embeddedNames),
          warnings(interpreter.warnings) {}

    // The values and textures of the material, in a fixed order.
    void readValues() {
        {
            // Each property gets a fresh list, because GetMaterialProperty appends to it. The
            // ambient textures are not passed on.
            FileTextures textures;
            builder->setAmbientColor(rgb(GetMaterialProperty(material, "AmbientColor", "AmbientFactor", textures)));
        }
        {
            FileTextures textures;
            builder->setDiffuseColor(rgb(GetMaterialProperty(material, "DiffuseColor", "DiffuseFactor", textures)));
            convertTextures(textures, &mdrx::MaterialBuilder::setColorMaps);
        }
        {
            FileTextures textures;
            builder->setSpecularColor(rgb(GetMaterialProperty(material, "SpecularColor", "SpecularFactor", textures)));
            convertTextures(textures, &mdrx::MaterialBuilder::setSpecularMaps);
        }
        {
            fbxsdk::FbxProperty const shininess = findProperty(material, "ShininessExponent");
            // Without this property the builder keeps its own initial shininess.
            if (shininess.IsValid())
                builder->setShininess(shininess.Get<fbxsdk::FbxDouble>());
        }
        {
            FileTextures textures;
            // The runtime material takes a single number, so the three scaled channels are
            // averaged.
            builder->setReflectivity(
                mean(GetMaterialProperty(material, "ReflectionColor", "ReflectionFactor", textures)));
        }
        {
            FileTextures textures;
            // FBX states transparency and the host opacity, hence the inversion: white with a
            // factor of 0.25 has a mean of 0.25 and gives an opacity of 0.75.
            builder->setOpacity(
                1.0 - mean(GetMaterialProperty(material, "TransparentColor", "TransparencyFactor", textures)));
            convertTextures(textures, &mdrx::MaterialBuilder::setOpacityMaps);
        }
        {
            FileTextures textures;
            // Called for its textures alone; the colour is discarded and no factor applies.
            GetMaterialProperty(material, "NormalMap", nullptr, textures);
            convertTextures(textures, &mdrx::MaterialBuilder::setNormalMaps);
        }
    }

    // Resolves the textures of one property and hands them to the builder with their keys. One
    // texture that cannot be resolved leaves the whole property without textures. Throws only for want of memory.
    void convertTextures(FileTextures const& textures, TextureSetter setter) {
        if (textures.empty())
            return;
        try {
            size_t const n = textures.size();
            std::vector<std::wstring> keys(n);
            mdrx::MaterialBuilder::TextureList resolved(n);
            for (size_t i = 0; i < n; ++i)
                if (!resolve(*textures[i], keys[i], resolved[i]))
                    return;
            ((*builder).*setter)(resolved, keys);
        } catch (std::bad_alloc const&) {
            throw; // memory the decode cannot have fails it
        } catch (...) {
            // A setter that fails: the property keeps no textures.
        }
    }

    // The texture's key and the host's texture for it; false, with a warning, when it cannot be
    // resolved.
    bool resolve(fbxsdk::FbxFileTexture const& texture, std::wstring& textureKey,
                 std::shared_ptr<mdrx::Texture>& resolved) {
        try {
            std::string const fileName = texture.GetFileName();
            std::wstring w;
            if (embeddedNames.count(fileName) != 0) {
                textureKey = mdrx::ResolveMap::anchorEmbeddedKey(key, wide(fileName));
                resolved = mdrx::DataBackend::resolveTexture(cache, textureKey, resolveMap, &w);
            } else {
                std::string const relativeFileName = texture.GetRelativeFileName();
                DetailLog("    Converting texture with path %s.") % relativeFileName;
                textureKey = mdrx::ResolveMap::anchorRelativeKey(resolveMap, key, wide(relativeFileName));
                try {
                    resolved = mdrx::DataBackend::resolveTexture(cache, textureKey, resolveMap, &w);
                } catch (std::bad_alloc const&) {
                    throw;
                } catch (std::exception const&) {
                    // The file may lie beside the asset rather than where the path says.
                    textureKey = decodedFileName(textureKey);
                    if (textureKey.compare(0, 4, L"fbx:") != 0)
                        textureKey = mdrx::ResolveMap::anchorRelativeKey(resolveMap, key, textureKey);
                    resolved = mdrx::DataBackend::resolveTexture(cache, textureKey, resolveMap, &w);
                }
            }
            if (!w.empty()) {
                warnings.push_back(w);
                WarningLog("%s") % w;
            }
            return true;
        } catch (std::bad_alloc const&) {
            throw;
        } catch (...) {
            warnings.push_back(L"Failed to resolve texture with key '" + textureKey + L"'");
            WarningLog(L"Failed to resolve texture with key '%s'") % textureKey;
            return false;
        }
    }

    void errorMessage(char const* what) {
        // The id is included because FBX material names may be empty or repeated.
        std::wstring const label =
            wide(material->GetName()) + L" (id: " + std::to_wstring(material->GetUniqueID()) + L")";
        std::wstring const text = wide(what != nullptr ? what : "");
        warnings.push_back(L"An error occurred converting effect '" + label + L"': " + text);
        WarningLog("FBX decoder: An error occurred converting '%s': '%s'") % label % text;
    }

    fbxsdk::FbxSurfaceMaterial const* material;
    std::shared_ptr<mdrx::MaterialBuilder> builder;
    mdr::Cache* cache;
    mdrx::ResolveMap const* resolveMap;
    // A reference to the interpreter's string, as are the two members below to its set and list;
    // the interpreter has to exist as long as the parser.
    std::wstring const& key;
    std::set<std::string> const& embeddedNames;
    std::vector<std::wstring>& warnings;
};

} // namespace

void FBXInterpreter::parseMaterial(fbxsdk::FbxSurfaceMaterial const* material) {
    FBXMaterialParser parser(material, *this);
    try {
        parser.readValues();
    } catch (std::bad_alloc const&) {
        throw OutOfMemoryError("out of memory converting material '" + std::string(material->GetName()) + "'");
    } catch (std::exception const& e) {
        parser.errorMessage(e.what());
        return;
    } catch (...) {
        parser.errorMessage("unknown error");
        return;
    }
    std::string const name = material->GetName();
    if (!name.empty())
        parser.builder->setName(util::StringUtils::toUTF16FromUTF8(name));
    std::wstring w;
    std::shared_ptr<mdrx::Material> made = parser.builder->createShared(&w);
    if (!w.empty())
        warnings.push_back(w);
    if (made)
        materials.emplace(material->GetUniqueID(), made);
}
