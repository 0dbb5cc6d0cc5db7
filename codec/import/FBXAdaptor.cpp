#include "FBXAdaptor.h"

#include "FBXUtils.h"

#include "../common/ExtensionManagerUtils.h"
#include "../common/StringUtils.h"

#include "mdrx/StatusException.h"

#include <sstream>

std::wstring const FBXAdaptor::ID(L"com.talo.mdr.codecs.FBXAdaptor");
std::wstring const FBXAdaptor::NAME(L"Adaptor for FBX embedded images");
std::wstring const FBXAdaptor::DESCRIPTION(L"Creates a Stream for FBX embedded data.");

namespace {

// Keeps the bytes of the embedded file that the path of an "fbx" URI names.
class EmbeddedFileFinder : public FBXUtils::CallbackHandler {
public:
    explicit EmbeddedFileFinder(std::wstring path) : path(std::move(path)) {}

    bool shouldReadTextureBinary(char const* name) override {
        return FBXUtils::isEmbeddedFileAt(name != nullptr ? name : "", path);
    }
    void handleTexture(char const*, void const* data, size_t size) override {
        content.assign(static_cast<char const*>(data), size);
    }

    std::wstring path;
    std::string content;
};

} // namespace

FBXAdaptor::~FBXAdaptor() = default;

std::istream* FBXAdaptor::createStream(std::shared_ptr<mdrx::URI> uri) const {
    if (!uri || !uri->isValid() || uri->getScheme() != L"fbx")
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
    std::shared_ptr<mdrx::URI> const nested = uri->getNestedURI();
    // An "fbx" URI that names no FBX file is as unusable as one of another scheme.
    if (!nested)
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);

    EmbeddedFileFinder finder(uri->getPath());
    if (nested->isFilePath()) {
        FBXUtils::importToCallback(finder, util::StringUtils::toUTF8FromUTF16(nested->getPath()).c_str());
    } else {
        common::HostStream stream = common::ExtensionManagerUtils::createStream(nested);
        FBXUtils::importToCallback(finder, *stream);
    }
    if (finder.content.empty())
        throw mdrx::StatusException(mdr::STATUS_FILE_NOT_FOUND);
    // The host contract hands the stream out as a raw pointer that destroyStream deletes.
    return new std::istringstream(finder.content, std::ios::in | std::ios::binary);
}

void FBXAdaptor::destroyStream(std::istream* stream) const {
    delete stream;
}
