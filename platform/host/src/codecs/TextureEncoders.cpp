/*
 * Provides the host's PNG and JPEG texture encoders, which differ only in the Description given to
 * makeFactory. A factory carries the encoder info, with default options and a validator, and
 * creates encoders that refer back to its Description. An encoder takes the single texture from
 * the contents, turns it into bytes in memory with the Description's function and then sends them
 * through open, write and close of the simple output callbacks. Validator and encoder read the
 * options with the same fallbacks and both pass the name through legalTextureName.
 */
#include "codecs/TextureEncoders.h"

#include "mdr/Callbacks.h"
#include "mdrx/EncodeOptionsValidator.h"
#include "mdrx/Encoder.h"
#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/FileExtensions.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/NamePreparator.h"
#include "mdrx/StatusException.h"
#include "mdrx/Texture.h"

#include "Internal.h"
#include "codecs/ImageCodecs.h"

#include <algorithm>
#include <cwctype>
#include <functional>

namespace mdrx {
namespace detail {
namespace {

std::wstring const KEY_NAME(L"textureName");
std::wstring const KEY_FLIP(L"textureFlipH");
// Only the exact text SKIP leaves an existing file alone; a missing or different value counts as
// OVERWRITE.
std::wstring const KEY_EXISTING(L"existingFiles");
// The built-in encoders yield to plug-in encoders of the default merit for the same extension.
double const HOST_MERIT = 0.5;

using Encode = std::function<std::vector<uint8_t>(Texture const&, bool)>;

// The first extension is the one appended to names that end with none of them, so the order of the
// list matters.
struct Description {
    std::wstring id;
    std::wstring name;
    std::wstring description;
    std::vector<std::wstring> extensions;
    Encode encode;
};

std::wstring lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

} // namespace

// With .jpg and .jpeg, a name that is Wall.JPEG after legalizing is returned with its case kept,
// while wall.png becomes wall.png.jpg. The comparison uses lowered copies, so only the test
// ignores case, not the result.
std::wstring legalTextureName(std::wstring const& name, std::vector<std::wstring> const& extensions) {
    std::wstring n = DefaultNamePreparator().legalized(name, NamePreparator::ENTITY_FILENAME);
    std::wstring const lowerName = lower(n);
    for (auto const& ext : extensions) {
        std::wstring e = lower(ext);
        // The name must be longer than the extension, so that .png alone does not pass as a
        // complete file name.
        if (lowerName.size() > e.size() && lowerName.compare(lowerName.size() - e.size(), e.size(), e) == 0)
            return n;
    }
    // An empty name or one that is just the first extension has no stem: .png becomes texture and
    // then texture.png, rather than .png.png.
    if (n.empty() || lowerName == lower(extensions.empty() ? std::wstring() : extensions.front()))
        n = L"texture";
    return n + (extensions.empty() ? std::wstring() : extensions.front());
}

namespace {

class TextureOptionsValidator : public EncodeOptionsValidator {
public:
    explicit TextureOptionsValidator(std::vector<std::wstring> extensions) : mExtensions(std::move(extensions)) {}

    // Each key is written to values whether or not the caller gave it, so the result is complete
    // even when options is null. A key that cannot be read takes its default: an empty name handed
    // to legalTextureName, no flip, and OVERWRITE.
    void validate(MDRUtils::ObjectPtr<mdr::AttributeMap const> const& options,
                  MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                  std::shared_ptr<OptionStates> const&) override {
        mdr::Status st = mdr::STATUS_OK;
        wchar_t const* name = options ? options->getString(KEY_NAME.c_str(), &st) : nullptr;
        values->setString(KEY_NAME.c_str(),
                          legalTextureName(st == mdr::STATUS_OK && name != nullptr ? name : L"", mExtensions).c_str());
        // The status is set back before the next read, so that a failure on one key does not make
        // the following one fall back too.
        st = mdr::STATUS_OK;
        bool flip = options ? options->getBool(KEY_FLIP.c_str(), &st) : false;
        values->setBool(KEY_FLIP.c_str(), st == mdr::STATUS_OK && flip);
        st = mdr::STATUS_OK;
        wchar_t const* existing = options ? options->getString(KEY_EXISTING.c_str(), &st) : nullptr;
        bool skip = st == mdr::STATUS_OK && existing != nullptr && std::wstring(existing) == L"SKIP";
        values->setString(KEY_EXISTING.c_str(), skip ? L"SKIP" : L"OVERWRITE");
    }

private:
    std::vector<std::wstring> mExtensions;
};

class TextureEncoder : public Encoder {
public:
    TextureEncoder(Description const& d, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
        : Encoder(d.id, options, callbacks), mDescription(d) {}

    mdr::ContentType getContentType() const override { return mdr::CT_TEXTURE; }

    void encode(std::vector<std::shared_ptr<Content>> const& contents) override {
        std::shared_ptr<Texture> texture;
        size_t textures = 0;
        // Contents of other types are passed over, and a null entry fails the cast and is not
        // counted; no texture or more than one ends in the exception below.
        for (auto const& c : contents) {
            if (auto t = std::dynamic_pointer_cast<Texture>(c)) {
                texture = t;
                ++textures;
            }
        }
        if (textures != 1)
            throw StatusException(mdr::STATUS_INVALID_ARGUMENT, "a texture encoder takes exactly one texture");
        if (!texture->isValid())
            throw StatusException(mdr::STATUS_INVALID_ASSET, "invalid texture");
        auto* out = dynamic_cast<mdr::SimpleOutputCallbacks*>(getCallbacks());
        if (out == nullptr)
            throw StatusException(mdr::STATUS_INVALID_CALLBACKS, "texture encoders write to simple output callbacks");

        mdr::AttributeMap const* options = getOptions();
        mdr::Status st = mdr::STATUS_OK;
        wchar_t const* rawName = options != nullptr ? options->getString(KEY_NAME.c_str(), &st) : nullptr;
        std::wstring name =
            legalTextureName(st == mdr::STATUS_OK && rawName != nullptr ? rawName : L"", mDescription.extensions);
        st = mdr::STATUS_OK;
        bool flip = options != nullptr && options->getBool(KEY_FLIP.c_str(), &st) && st == mdr::STATUS_OK;
        st = mdr::STATUS_OK;
        wchar_t const* existing = options != nullptr ? options->getString(KEY_EXISTING.c_str(), &st) : nullptr;
        bool skip = st == mdr::STATUS_OK && existing != nullptr && std::wstring(existing) == L"SKIP";

        // Encoding comes before the open, so if it throws, no block has been opened that would
        // need closing.
        std::vector<uint8_t> bytes = mDescription.encode(*texture, flip);
        // Starting from an error means that an open which leaves the status alone counts as
        // failed.
        st = mdr::STATUS_UNSPECIFIED_ERROR;
        uint64_t handle = out->open(
            getEncoderID().c_str(), mdr::CT_TEXTURE, name.c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE,
            skip ? mdr::SimpleOutputCallbacks::OPENMODE_NEVER_OVERWRITE : mdr::SimpleOutputCallbacks::OPENMODE_ALWAYS,
            &st);
        auto leftAlone = [&name] { LogFormatter(mdr::LOG_INFO, "texture '%s' exists already, left as it is") % name; };
        if (st == mdr::STATUS_FILE_ALREADY_EXISTS)
            return leftAlone();
        if (st != mdr::STATUS_OK)
            throw StatusException(st, "cannot open texture block " + toUTF8(name));
        mdr::Status written = out->write(handle, reinterpret_cast<char const*>(bytes.data()), bytes.size());
        // Close runs even after a failed write, so the handle is not left open; the write's error
        // is then the one reported.
        mdr::Status closed = out->close(handle, nullptr, 0);
        // Another writer may have put the file in place since the open.
        if (written == mdr::STATUS_OK && closed == mdr::STATUS_FILE_ALREADY_EXISTS && skip)
            return leftAlone();
        if (written != mdr::STATUS_OK || closed != mdr::STATUS_OK)
            throw StatusException(written != mdr::STATUS_OK ? written : closed,
                                  "cannot write texture block " + toUTF8(name));
    }

private:
    // Only a reference: the factory that owns the Description must outlive the encoder.
    Description const& mDescription;
};

class TextureEncoderFactory : public EncoderFactory {
public:
    TextureEncoderFactory(mdr::EncoderInfo const* info, Description d)
        : EncoderFactory(info), mDescription(std::move(d)) {}
    Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const override {
        return new TextureEncoder(mDescription, options, callbacks);
    }

private:
    Description mDescription;
};

// The info builder takes its values from d first, since the last line moves d into the factory.
std::unique_ptr<TextureEncoderFactory> makeFactory(Description d) {
    EncoderInfoBuilder b;
    b.setType(mdr::CT_TEXTURE);
    b.setID(d.id);
    b.setName(d.name);
    b.setDescription(d.description);
    b.setExtensions(FileExtensions(d.extensions));
    b.setMerit(HOST_MERIT);
    MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> defaults(mdr::AttributeMapBuilder::create());
    defaults->setString(KEY_NAME.c_str(), L"");
    defaults->setBool(KEY_FLIP.c_str(), false);
    defaults->setString(KEY_EXISTING.c_str(), L"OVERWRITE");
    b.setDefaultOptions(defaults->createAttributeMap());
    b.setValidator(std::make_shared<TextureOptionsValidator>(d.extensions));
    return std::unique_ptr<TextureEncoderFactory>(new TextureEncoderFactory(b.create(), std::move(d)));
}

} // namespace

std::vector<ExtensionFactory*> hostTextureEncoderFactories() {
    // Built on the first call and kept in function statics; callers get plain pointers and must
    // not delete them.
    static std::unique_ptr<TextureEncoderFactory> const png = makeFactory(
        {L"com.talo.mdr.codecs.PNGEncoder", L"PNG", L"Writes textures as PNG images.", {L".png"}, encodePNG});
    static std::unique_ptr<TextureEncoderFactory> const jpg = makeFactory({L"com.talo.mdr.codecs.JPGEncoder",
                                                                           L"JPG",
                                                                           L"Writes textures as JPEG images.",
                                                                           {L".jpg", L".jpeg"},
                                                                           encodeJPG});
    return {png.get(), jpg.get()};
}

} // namespace detail
} // namespace mdrx
