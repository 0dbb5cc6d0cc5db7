#include "mdrx/Extension.h"
#include "mdrx/Decoder.h"
#include "mdrx/Encoder.h"
#include "mdrx/HostHooks.h"

namespace mdrx {

Extension::~Extension() = default;
ExtensionFactory::~ExtensionFactory() = default;

double ExtensionFactory::getDefaultMerit() {
    return 1.0;
}

Encoder::Encoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
    : mID(id), mOptions(options), mCallbacks(callbacks) {
    hooks::checkCall("Encoder::Encoder");
}
Encoder::~Encoder() = default;

void Encoder::init(GenerateContext&) {}
bool Encoder::validate(GenerateContext&, size_t) const {
    return true;
}
void Encoder::encode(GenerateContext&, size_t) {}
void Encoder::encode(std::vector<std::shared_ptr<Content>> const&) {}
void Encoder::finish(GenerateContext&) {}

// Takes ownership of info, which the destructor releases. A null info is allowed: the strings stay
// empty, the content type is CT_UNDEFINED and the merit is the default.
EncoderFactory::EncoderFactory(mdr::EncoderInfo const* info) : mInfo(info) {
    if (mInfo != nullptr) {
        mID = mInfo->getID();
        mName = mInfo->getName();
        mDescription = mInfo->getDescription();
    }
}

EncoderFactory::~EncoderFactory() {
    if (mInfo != nullptr)
        mInfo->destroy();
}

mdr::ContentType EncoderFactory::getContentType() const {
    return mInfo != nullptr ? mInfo->getType() : mdr::CT_UNDEFINED;
}

double EncoderFactory::getMerit() const {
    return mInfo != nullptr ? mInfo->getMerit() : getDefaultMerit();
}

DecoderFactory::DecoderFactory(mdr::ContentType type, std::wstring const& id, std::wstring const& name,
                               std::wstring const& description, FileExtensions const& exts, char const* icon,
                               EmbeddedResources embedded)
    : mType(type), mID(id), mName(name), mDescription(description), mExts(exts), mIcon(icon), mEmbedded(embedded) {}

DecoderFactory::~DecoderFactory() = default;

// Decides by the file extension alone, without opening the content. A null or invalid URI is
// refused.
bool DecoderFactory::canHandleURI(std::shared_ptr<URI> uri) const {
    return uri && uri->isValid() && mExts.contains(uri->getExtension());
}

} // namespace mdrx
