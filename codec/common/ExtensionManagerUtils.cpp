#include "ExtensionManagerUtils.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/Log.h"
#include "mdrx/StatusException.h"

namespace common {

HostStream ExtensionManagerUtils::createStream(std::shared_ptr<mdrx::URI> const& uri) {
    std::shared_ptr<mdrx::StreamAdaptor> adaptor = mdrx::ExtensionManager::instance().getStreamAdaptor(uri);
    std::shared_ptr<mdrx::URI> copy = uri ? mdrx::URI::create(uri->wstring()) : uri;
    // Owned at once, so a stream that fails the test below still goes back to its adaptor.
    HostStream stream(adaptor->createStream(copy), StreamDestroyer(adaptor));
    if (!stream || !stream->good()) {
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("Could not open stream for %1%") %
            (uri ? uri->str() : std::string());
        throw mdrx::StatusException(mdr::STATUS_COULD_NOT_OPEN_FILE);
    }
    return stream;
}

} // namespace common
