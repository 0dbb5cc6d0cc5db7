#include "TextureWriter.h"

#include "mdr/EncoderInfo.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"
#include "mdrx/URI.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace common {

std::wstring const TextureEncoderBase::IDs::PNG(L"com.talo.mdr.codecs.PNGEncoder");
std::wstring const TextureEncoderBase::IDs::JPG(L"com.talo.mdr.codecs.JPGEncoder");
std::wstring const TextureEncoderBase::IDs::TIF(L"com.talo.mdr.codecs.TIFFEncoder");
std::wstring const TextureEncoderBase::IDs::DXT(L"com.talo.mdr.codecs.DxtEncoder");
std::wstring const TextureEncoderBase::IDs::RAW(L"com.talo.mdr.codecs.RAWEncoder");

namespace {

// JPG with alpha: never taken by the automatic choice.
std::wstring const JPGAEncoderID(L"com.talo.mdr.codecs.JPGAEncoder");

using EncoderInfoPtr = mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const>;

void checkTexture(std::shared_ptr<mdrx::Texture> const& texture) {
    if (!texture || !texture->isValid())
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
}

// An empty extension is listed by no encoder, so a texture without one gets the encoder's.
bool listsExtension(std::wstring const& extensions, std::wstring const& ext) {
    return !ext.empty() && extensions.find(ext + L";") != std::wstring::npos;
}

std::wstring encoderExtensions(std::wstring const& id) {
    EncoderInfoPtr info(mdrx::ExtensionManager::instance().getEncoderInfo(id));
    if (!info)
        throw mdrx::StatusException(mdr::STATUS_ENCODER_NOT_FOUND);
    wchar_t const* exts = info->getExtensions();
    return exts != nullptr ? exts : L"";
}

std::wstring chooseEncoder(std::shared_ptr<mdrx::Texture> const& texture, TextureWriter::Format format) {
    switch (format) {
    case TextureWriter::Format::JPG:
        return TextureEncoderBase::IDs::JPG;
    case TextureWriter::Format::PNG:
        return TextureEncoderBase::IDs::PNG;
    case TextureWriter::Format::TIF:
        return TextureEncoderBase::IDs::TIF;
    case TextureWriter::Format::DXT:
        return TextureEncoderBase::IDs::DXT;
    case TextureWriter::Format::AUTO:
        break;
    }

    std::wstring const ext = texture->getURI()->getExtension();
    if (!ext.empty()) {
        auto& manager = mdrx::ExtensionManager::instance();
        std::vector<std::wstring> ids = manager.listEncoderIds();
        auto jpga = std::find(ids.begin(), ids.end(), JPGAEncoderID);
        if (jpga != ids.end())
            ids.erase(jpga);
        std::wstring candidate;
        double bestMerit = std::numeric_limits<double>::lowest();
        for (auto const& id : ids) {
            EncoderInfoPtr info(manager.getEncoderInfo(id));
            if (!info || info->getType() != mdr::CT_TEXTURE)
                continue;
            wchar_t const* exts = info->getExtensions();
            if (exts == nullptr || !listsExtension(exts, ext))
                continue;
            double merit = info->getMerit();
            if (merit > bestMerit) {
                candidate = id;
                bestMerit = merit;
            }
        }
        if (!candidate.empty())
            return candidate;
    }
    if (ext == L".png")
        return TextureEncoderBase::IDs::PNG;
    int const pf = texture->getFormat();
    if (pf == 1 || pf == 3)
        return TextureEncoderBase::IDs::JPG;
    return TextureEncoderBase::IDs::PNG;
}

} // namespace

std::wstring TextureWriter::writeTexture(std::shared_ptr<mdrx::Texture> const& texture,
                                         mdr::SimpleOutputCallbacks* callbacks, mdrx::NamePreparator& namePreparator,
                                         std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> const& nameSpace,
                                         std::wstring const& prefix, mdr::SimpleOutputCallbacks::OpenMode openMode,
                                         Format const& format) {
    checkTexture(texture);
    if (static_cast<uint8_t>(format) > static_cast<uint8_t>(Format::DXT))
        throw std::invalid_argument("unsupported format");
    std::wstring const encoderId = chooseEncoder(texture, format);

    // The file name: the texture-name query or the URI's base name, a prefix for in-memory textures.
    checkTexture(texture);
    std::shared_ptr<mdrx::URI> const& uri = texture->getURI();
    std::wstring name = uri->getQuery(mdrx::URI::QUERY_TEXTURE_NAME);
    if (name.empty())
        name = uri->getBaseName();
    if (uri->getScheme() == mdrx::URI::SCHEME_MEMORY && !prefix.empty())
        name = prefix + L"_" + name;
    std::wstring const textureExt = uri->getExtension();
    name += textureExt;

    // The extension: the texture's own when the encoder lists it, else the encoder's first.
    std::wstring ext = textureExt;
    {
        std::wstring const exts = encoderExtensions(encoderId);
        if (!listsExtension(exts, textureExt))
            ext = exts.substr(0, exts.find(L';'));
    }
    std::shared_ptr<mdrx::URI> fileUri = mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(L"/" + name));
    fileUri = mdrx::URIUtils::replaceExtension(fileUri, ext);
    std::wstring fileName = fileUri->getPath().substr(1);
    namePreparator.legalize(fileName, mdrx::NamePreparator::ENTITY_FILENAME);
    namePreparator.uniquify(fileName, mdrx::NamePreparator::ENTITY_FILENAME, nameSpace);

    // Options of the texture encoder, validated by its own description.
    checkTexture(texture);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> validated;
    {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> builder(mdr::AttributeMapBuilder::create());
        builder->setString(L"textureName", fileName.c_str());
        builder->setBool(L"textureFlipH", true);
        builder->setString(L"existingFiles", openMode != 0 ? L"SKIP" : L"OVERWRITE");
        EncoderInfoPtr info(mdrx::ExtensionManager::instance().getEncoderInfo(encoderId));
        if (!info)
            throw mdrx::StatusException(mdr::STATUS_ENCODER_NOT_FOUND);
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> options(builder->createAttributeMap());
        validated.reset(info->createValidatedOptions(options.get()));
    }

    std::shared_ptr<mdrx::Encoder> encoder =
        mdrx::ExtensionManager::instance().createEncoder(encoderId, validated.get(), callbacks);
    encoder->encode(std::vector<std::shared_ptr<mdrx::Content>>{texture});

    mdr::Status status = mdr::STATUS_OK;
    wchar_t const* written = validated ? validated->getString(L"textureName", &status) : nullptr;
    if (status != mdr::STATUS_OK)
        throw mdrx::StatusException(status);
    if (written == nullptr)
        throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
    return written;
}

} // namespace common
