// Materials and textures: one FBX material per distinct host material of a scene, one file
// texture per texture, UV set and UV transform, each texture file written once per run.

#include "FBXEncoder.h"

#include "FBXEncoderContext.h"
#include "HostValues.h"

#include "../common/OptionUtils.h"
#include "../common/StringUtils.h"
#include "../common/TextureWriter.h"
#include "../common/ValidTextureEnumerator.h"

#include "mdr/Callbacks.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/StatusException.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <fbxsdk.h>

#include <tuple>

namespace {

using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;
using Kind = common::MaterialTextureHelper;

std::string utf8(std::wstring const& s) {
    return util::StringUtils::toUTF8FromUTF16(s);
}

// Missing components count as 0.0, so {0.5} becomes (0.5, 0, 0) and an empty vector becomes black;
// entries past the third are ignored.
fbxsdk::FbxDouble3 color(std::vector<double> const& c) {
    return fbxsdk::FbxDouble3(c.size() > 0 ? c[0] : 0.0, c.size() > 1 ? c[1] : 0.0, c.size() > 2 ? c[2] : 0.0);
}

// One step of a fresh enumerator answers the question: the first next() succeeds exactly when the
// list has an entry that the enumerator accepts.
bool anyValid(std::vector<std::shared_ptr<mdrx::Texture>> const& textures) {
    common::ValidTextureEnumerator e(textures);
    return e.next();
}

// All entries below the limit; NaN is not below it.
bool below(std::vector<double> const& values, double limit) {
    // An empty vector passes, so in convertMaterial a material without specular components counts
    // as having no specular colour. The negated test matters: v >= limit would be false for NaN
    // and let it through.
    for (double v : values)
        if (!(v < limit))
            return false;
    return true;
}

} // namespace

// UV set and transform are looked up for the given kind and index and then kept by value. The
// index itself is not kept, so two colour slots with the same texture, UV set and transform give
// equal keys and share one file texture.
FBXEncoder::Context::TextureKey::TextureKey(std::shared_ptr<mdrx::Texture> const& texture, uint32_t kind,
                                            uint32_t index, std::shared_ptr<mdrx::Material> const& material,
                                            common::MaterialTextureHelper& helper)
    : texture(texture), uvSet(helper.getUVSet(kind, index)) {
    mdrx::TextureTransform const t = helper.getTransform(*material, kind, index);
    tu = t.tu;
    tv = t.tv;
    su = t.su;
    sv = t.sv;
    rw = t.rw;
}

// The texture comparison is tried in both directions, so only textures that rank equal go on to
// the tuple. Without the second test, a key with the greater texture but the smaller UV set would
// be less than the other key and greater than it at once, which breaks the strict ordering a map
// needs.
bool FBXEncoder::Context::TextureKeyLess::operator()(TextureKey const& a, TextureKey const& b) const {
    common::DeRefLess<std::shared_ptr<mdrx::Texture>> textureLess;
    if (textureLess(a.texture, b.texture))
        return true;
    if (textureLess(b.texture, a.texture))
        return false;
    return std::tie(a.uvSet, a.tu, a.tv, a.su, a.sv, a.rw) < std::tie(b.uvSet, b.tu, b.tv, b.su, b.sv, b.rw);
}

fbxsdk::FbxSurfaceMaterial* FBXEncoder::convertMaterial(Context& context,
                                                        std::shared_ptr<mdrx::Material> const& material) {
    std::string const name = utf8(material->getName()) + MATERIAL_NAME_SUFFIX;
    bool const lambert = !anyValid(material->getSpecularMaps()) && below(material->getSpecularColor(), 1e-6) &&
                         material->getReflectivity() < 1e-6;
    fbxsdk::FbxSurfaceLambert* result = nullptr;
    if (lambert) {
        result = fbxsdk::FbxSurfaceLambert::Create(context.file->fbxManager.manager, name.c_str());
        result->ShadingModel.Set(fbxsdk::FbxString("Lambert"));
    } else {
        fbxsdk::FbxSurfacePhong* phong =
            fbxsdk::FbxSurfacePhong::Create(context.file->fbxManager.manager, name.c_str());
        phong->ShadingModel.Set(fbxsdk::FbxString("Phong"));
        phong->Specular.Set(color(material->getSpecularColor()));
        phong->Shininess.Set(material->getShininess());
        phong->Reflection.Set(fbxsdk::FbxDouble3(1.0, 1.0, 1.0));
        phong->ReflectionFactor.Set(material->getReflectivity());
        result = phong;
    }
    result->Diffuse.Set(color(material->getDiffuseColor()));
    result->Ambient.Set(color(material->getAmbientColor()));
    result->BumpFactor.Set(material->getBumpValue());
    result->TransparencyFactor.Set(1.0 - material->getOpacity());
    result->TransparentColor.Set(fbxsdk::FbxDouble3(1.0, 1.0, 1.0));
    return result;
}

namespace {

// The file's name relative to the folder (both UTF-8), as FBX files store RelativeFilename for
// readers that look beside the FBX file; empty when none can be formed (another root).
std::string relativeName(std::string const& folder, std::string const& file) {
    namespace fs = boost::filesystem;
    try {
        fs::path const base = fs::absolute(fs::path(folder)).lexically_normal();
        fs::path const target = fs::absolute(fs::path(file)).lexically_normal();
        return target.lexically_relative(base).generic_string();
    } catch (std::exception const&) {
        return std::string(); // no current folder to complete a relative path with
    }
}

// Where a texture lies for the FBX file: its own file, or a file written for this run. The FBX
// file goes to the output folder, so names relative to it are found from there.
FBXEncoder::Context::TextureNameDetails locateTexture(FBXEncoder::Context& context,
                                                      std::shared_ptr<mdrx::Texture> const& texture,
                                                      mdr::Callbacks* encoderCallbacks) {
    FBXEncoder::Context::Options const& o = context.options;
    FBXEncoder::Context::TextureNameDetails details;
    std::shared_ptr<mdrx::URI> const& uri = texture->getURI();
    if (!o.collectTextures && uri && uri->isFilePath()) {
        details.fileName = utf8(uri->getPath());
        details.relativeFileName = relativeName(o.outputPath.string(), details.fileName);
        return details;
    }
    if (!o.embedTextures) {
        auto* callbacks = common::getCastCallbacks<mdr::SimpleOutputCallbacks>(encoderCallbacks);
        std::wstring const written = common::TextureWriter::writeTexture(
            texture, callbacks, context.namePreparator, context.textureFileNames, o.baseName,
            hostvalues::openMode(o.existingFiles), common::TextureWriter::Format::AUTO);
        details.fileName = (o.outputPath / utf8(written)).string();
        details.relativeFileName = utf8(written);
        return details;
    }
    if (o.collectTextures) {
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>(
            "Encoder '%1%' : illegal combination of options %2% (%3%) and %4% (%5%).") %
            FBXEncoder::ID % std::wstring(L"embedTextures") % 1 % std::wstring(L"collectTextures") % 1;
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
    }
    if (!context.tempFileCallbacks) {
        mdr::Status status = mdr::STATUS_UNSPECIFIED_ERROR;
        context.tempFileCallbacks.reset(
            mdr::FileOutputCallbacks::create(util::StringUtils::toUTF16FromUTF8(o.tempPath.string()).c_str(),
                                             mdr::SimpleOutputCallbacks::SE_NATIVE, nullptr, &status));
        if (status != mdr::STATUS_OK) {
            context.tempFileCallbacks.reset();
            mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>(
                "Encoder '%1%' : cannot create callback object for writing temp files.") %
                FBXEncoder::ID;
            throw mdrx::StatusException(status);
        }
    }
    std::wstring const written = common::TextureWriter::writeTexture(
        texture, context.tempFileCallbacks.get(), context.namePreparator, context.textureFileNames, o.baseName,
        hostvalues::openMode(o.existingFiles), common::TextureWriter::Format::AUTO);
    details.fileName = (o.tempPath / utf8(written)).string();
    details.relativeFileName = relativeName(o.outputPath.string(), details.fileName);
    return details;
}

} // namespace

void FBXEncoder::createTextures(Context& context, std::shared_ptr<mdrx::Material> const& material,
                                std::vector<std::shared_ptr<mdrx::Texture>> const& textures, uint32_t kind,
                                std::vector<std::wstring>& recordedFileNames) {
    Context::File& f = *context.file;
    common::MaterialTextureHelper helper;
    common::ValidTextureEnumerator e(textures);
    while (e.next()) {
        std::shared_ptr<mdrx::Texture> const& texture = textures[e.index];
        Context::TextureKey key(texture, kind, e.index, material, helper);
        auto found = f.textureMap.find(key);
        if (found == f.textureMap.end()) {
            std::string const name = "tex_" + std::to_string(f.textureMap.size());
            fbxsdk::FbxFileTexture* file = fbxsdk::FbxFileTexture::Create(f.fbxManager.manager, name.c_str());
            auto names = context.textureNames.find(texture);
            if (names == context.textureNames.end()) {
                names = context.textureNames.emplace(texture, Context::TextureNameDetails()).first;
                try {
                    names->second = locateTexture(context, texture, getCallbacks());
                } catch (...) {
                    // A texture that could not be written is tried again when it is met next.
                    context.textureNames.erase(names);
                    throw;
                }
            }
            Context::TextureNameDetails const& details = names->second;
            if (!details.relativeFileName.empty() && !file->SetRelativeFileName(details.relativeFileName.c_str()))
                ErrorLog("[fbx] Cannot set texture's relative filename '%s'.") % details.relativeFileName;
            if (!file->SetFileName(details.fileName.c_str()))
                ErrorLog("[fbx] Cannot set texture's filename '%s'.") % details.fileName;
            file->SetTextureUse(kind == Kind::NORMAL ? fbxsdk::FbxTexture::eBumpNormalMap
                                                     : fbxsdk::FbxTexture::eStandard);
            file->SetMappingType(fbxsdk::FbxTexture::eUV);
            file->SetMaterialUse(fbxsdk::FbxFileTexture::eModelMaterial);
            file->SetSwapUV(false);
            file->Translation.Set(fbxsdk::FbxDouble3(key.tu, key.tv, 0.0));
            file->Scaling.Set(fbxsdk::FbxDouble3(key.su, key.sv, 1.0));
            file->Rotation.Set(fbxsdk::FbxDouble3(0.0, 0.0, key.rw));
            if (kind == Kind::OPACITY)
                file->SetAlphaSource(texture->hasAlpha() ? fbxsdk::FbxTexture::eBlack
                                                         : fbxsdk::FbxTexture::eRGBIntensity);
            file->UVSet.Set(fbxsdk::FbxString(utf8(common::MaterialTextureHelper::getUVSetName(key.uvSet)).c_str()));
            found = f.textureMap.emplace(key, file).first;
        }
        if (context.options.writeLog) {
            auto names = context.textureNames.find(texture);
            std::string const fileName = names != context.textureNames.end() ? names->second.fileName : "";
            recordedFileNames.push_back(
                util::StringUtils::toUTF16FromUTF8(boost::filesystem::path(fileName).filename().string()));
        }
    }
}

void FBXEncoder::createMaterials(Context& context,
                                 std::vector<mdrx::EncodePreparator::FinalizedInstance> const& instances) {
    Context::File& file = *context.file;
    if (!context.options.includeMaterials) {
        if (!file.materialMap.empty())
            return;
        std::shared_ptr<mdrx::Material> const defaultMaterial = mdrx::MaterialBuilder().createShared();
        file.materialMap.emplace(defaultMaterial, convertMaterial(context, defaultMaterial));
        return;
    }
    common::MaterialTextureHelper helper;
    for (auto const& instance : instances) {
        for (std::shared_ptr<mdrx::Material> const& material : instance.getMaterials()) {
            if (!material || file.findMaterial(material) != nullptr)
                continue;
            fbxsdk::FbxSurfaceMaterial* fbxMaterial = convertMaterial(context, material);
            file.addMaterial(material, fbxMaterial);
            Context::MaterialRecord record;

            createTextures(context, material, material->getBumpMaps(), Kind::BUMP, record.textures);
            createTextures(context, material, material->getColorMaps(), Kind::COLOR, record.textures);
            createTextures(context, material, material->getNormalMaps(), Kind::NORMAL, record.textures);
            createTextures(context, material, material->getOpacityMaps(), Kind::OPACITY, record.textures);
            createTextures(context, material, material->getSpecularMaps(), Kind::SPECULAR, record.textures);

            auto fileTexture = [&](std::vector<std::shared_ptr<mdrx::Texture>> const& list, uint32_t kind,
                                   uint32_t index) {
                return file.textureMap.at(Context::TextureKey(list[index], kind, index, material, helper));
            };
            auto connectFirst = [&](std::vector<std::shared_ptr<mdrx::Texture>> const& list, uint32_t kind) {
                common::ValidTextureEnumerator e(list);
                if (e.next())
                    fbxMaterial->FindProperty(common::textureKindSlots()[kind].property)
                        .ConnectSrcObject(fileTexture(list, kind, e.index));
            };

            connectFirst(material->getBumpMaps(), Kind::BUMP);
            {
                auto const& colors = material->getColorMaps();
                std::vector<uint32_t> valid;
                common::ValidTextureEnumerator e(colors);
                while (e.next())
                    valid.push_back(e.index);
                fbxsdk::FbxProperty diffuse =
                    fbxMaterial->FindProperty(common::textureKindSlots()[Kind::COLOR].property);
                if (valid.size() == 1) {
                    diffuse.ConnectSrcObject(fileTexture(colors, Kind::COLOR, valid[0]));
                } else if (valid.size() >= 2) {
                    fbxsdk::FbxLayeredTexture* layered =
                        fbxsdk::FbxLayeredTexture::Create(file.fbxManager.manager, "DiffuseLayeredTexture");
                    for (size_t n = 0; n < valid.size(); ++n)
                        layered->ConnectSrcObject(fileTexture(colors, Kind::COLOR, valid[n]));
                    for (size_t n = 0; n < valid.size(); ++n)
                        layered->SetTextureBlendMode(static_cast<int>(n), n == 0
                                                                              ? fbxsdk::FbxLayeredTexture::eOver
                                                                              : fbxsdk::FbxLayeredTexture::eModulate);
                    diffuse.ConnectSrcObject(layered);
                }
            }
            connectFirst(material->getNormalMaps(), Kind::NORMAL);
            connectFirst(material->getOpacityMaps(), Kind::OPACITY);
            connectFirst(material->getSpecularMaps(), Kind::SPECULAR);

            if (context.options.writeLog) {
                record.name = material->getName() + util::StringUtils::toUTF16FromUTF8(MATERIAL_NAME_SUFFIX);
                file.materialRecords.push_back(std::move(record));
            }
        }
    }
}
