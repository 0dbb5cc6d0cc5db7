#pragma once

#include "mdrx/Extension.h"

#include <istream>
#include <memory>

namespace mdrx {

// Opens URIs of some scheme as byte streams.
class StreamAdaptor : public Extension {
public:
    ExtensionType getExtensionType() const override { return ET_STREAM_ADAPTOR; }
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    // The URI under which the adaptor finds the content; the host's default is the URI itself.
    virtual std::shared_ptr<URI> resolve(std::shared_ptr<URI> uri) const { return uri; }
    // A stream that only destroyStream of the same adaptor may release.
    virtual std::istream* createStream(std::shared_ptr<URI> uri) const = 0;
    virtual void destroyStream(std::istream* stream) const = 0;
};

class StreamAdaptorFactory : public ExtensionFactory {
public:
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    Extension::ExtensionType getExtensionType() const override { return Extension::ET_STREAM_ADAPTOR; }
};

} // namespace mdrx
