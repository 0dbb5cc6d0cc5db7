#include "FBXAdaptor.h"

#include "FBXUtils.h"

#include "../common/ExtensionManagerUtils.h"
#include "../common/StringUtils.h"

#include "mdrx/StatusException.h"

#include <algorithm>
#include <sstream>

std::wstring const FBXAdaptor::ID(L"com.talo.mdr.codecs.FBXAdaptor");
std::wstring const FBXAdaptor::NAME(L"Adaptor for FBX embedded images");
std::wstring const FBXAdaptor::DESCRIPTION(L"Creates a Stream for FBX embedded data.");

namespace {

// Keeps the bytes of the embedded file whose name is the path of an "fbx" URI. The resolve-map
// provider puts a '/' before names that lack one when it makes the URI's path, so a name
// without a leading '/' also matches the path with it.
class EmbeddedFileFinder : public FBXUtils::CallbackHandler {
public:
    explicit EmbeddedFileFinder(std::string target) : target(std::move(target)) {}

    bool shouldReadTextureBinary(char const* name) override {
        std::string n(name != nullptr ? name : "");
        std::replace(n.begin(), n.end(), '\\', '/');
        if (n == target)
            return true;
        return (n.empty() || n.front() != '/') && target.size() == n.size() + 1 && target.front() == '/' &&
               target.compare(1, std::string::npos, n) == 0;
    }
    void handleTexture(char const*, void const* data, size_t size) override {
        content.assign(static_cast<char const*>(data), size);
    }

    std::string target;
    std::string content;
};

} // namespace

FBXAdaptor::~FBXAdaptor() = default;

std::istream* FBXAdaptor::createStream(std::shared_ptr<mdrx::URI> uri) const {
    if (!uri || !uri->isValid() || uri->getScheme() != L"fbx")
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
    std::string const name = util::StringUtils::toUTF8FromUTF16(uri->getPath());
    std::shared_ptr<mdrx::URI> const nested = uri->getNestedURI();
    // An "fbx" URI that names no FBX file is as unusable as one of another scheme.
    if (!nested)
        throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);

    EmbeddedFileFinder finder(name);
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
