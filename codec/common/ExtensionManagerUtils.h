#pragma once

#include "mdrx/StreamAdaptor.h"
#include "mdrx/URI.h"

#include <istream>
#include <memory>

namespace common {

// Hands a stream back to the adaptor that made it.
class StreamDestroyer {
public:
    StreamDestroyer() = default;
    explicit StreamDestroyer(std::shared_ptr<mdrx::StreamAdaptor> adaptor) : mAdaptor(std::move(adaptor)) {}
    void operator()(std::istream* stream) const {
        if (stream != nullptr && mAdaptor)
            mAdaptor->destroyStream(stream);
    }

private:
    std::shared_ptr<mdrx::StreamAdaptor> mAdaptor;
};

using HostStream = std::unique_ptr<std::istream, StreamDestroyer>;

class ExtensionManagerUtils {
public:
    // An open stream for the URI from the host's stream adaptors; status 8 when it cannot be opened.
    static HostStream createStream(std::shared_ptr<mdrx::URI> const& uri);
};

} // namespace common
