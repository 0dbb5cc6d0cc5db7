#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdr/Status.h"
#include "mdrx/Encoder.h"
#include "mdrx/Extension.h"
#include "mdrx/StreamAdaptor.h"
#include "mdrx/URI.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mdrx {

// The process-wide registry of extension factories. Factories are never
// deleted by the manager: plug-ins keep them alive for the whole process.
class ExtensionManager {
public:
    static ExtensionManager& instance();

    // Adds a factory; adding one that is registered already keeps its place and answers 0 too.
    mdr::Status addFactory(ExtensionFactory* factory);
    // Forgets a factory (for tests and plug-in reloads); the object is not deleted.
    void removeFactory(ExtensionFactory const* factory);
    // Factories in registration order.
    std::vector<ExtensionFactory*> getFactories() const;
    ExtensionFactory* findFactory(std::wstring const& id) const;

    // Identifiers of every registered encoder, in registration order.
    std::vector<std::wstring> listEncoderIds() const;
    // A new encoder information (release with destroy()), or null for an unknown id.
    mdr::EncoderInfo const* getEncoderInfo(std::wstring const& id) const;
    // Throws StatusException 16 for an unknown id.
    std::shared_ptr<Encoder> createEncoder(std::wstring const& id, mdr::AttributeMap const* options,
                                           mdr::Callbacks* callbacks) const;
    // A new extension of the factory with that id; throws StatusException 15 for an unknown id.
    std::shared_ptr<Extension> createExtension(std::wstring const& id) const;
    // The adaptor of highest merit that handles the URI (the first registered among equals);
    // throws StatusException 18 when none does.
    std::shared_ptr<StreamAdaptor> getStreamAdaptor(std::shared_ptr<URI> const& uri) const;
    // The factory of highest merit of one extension type that handles the URI, or null.
    ExtensionFactory* findFactoryFor(Extension::ExtensionType type, std::shared_ptr<URI> const& uri) const;

    // Loads one plug-in and calls its registerExtensionFactories; throws StatusException 19 when
    // the library cannot be loaded or lacks the entry point.
    void loadPlugin(std::string const& path);
    // Loads every shared library "lib*.so" of a folder but the host itself, in name order;
    // answers the number loaded. Failures are logged at level 4 and skipped.
    size_t loadPlugins(std::string const& folder);

    struct PluginInfo {
        std::string path;
        int versionMajor;
        int versionMinor;
    };
    std::vector<PluginInfo> getPlugins() const;

private:
    ExtensionManager();
    mutable std::recursive_mutex mMutex;
    std::vector<ExtensionFactory*> mFactories;
    std::vector<PluginInfo> mPlugins;
};

} // namespace mdrx
