#include "mdrx/ExtensionManager.h"
#include "mdrx/HostHooks.h"
#include "mdrx/Log.h"
#include "mdrx/StatusException.h"

#include "Internal.h"
#include "codecs/TextureEncoders.h"
#include "resolve/FileStreamAdaptor.h"

#include <dlfcn.h>

#include <algorithm>
#include <boost/filesystem.hpp>

namespace mdrx {
namespace {

using RegisterFn = void (*)(ExtensionManager*);
using VersionFn = int (*)();

} // namespace

// Created at the first call; the language makes this initialization run once even when several
// threads arrive together.
ExtensionManager& ExtensionManager::instance() {
    static ExtensionManager manager;
    return manager;
}

ExtensionManager::ExtensionManager() {
    mFactories.push_back(detail::fileStreamAdaptorFactory());
    hooks::Suspension unsteered;
    for (ExtensionFactory* f : detail::hostTextureEncoderFactories())
        mFactories.push_back(f);
}

// Adding the same pointer twice leaves one entry and still returns STATUS_OK. Two different
// factories with the same id are both kept.
mdr::Status ExtensionManager::addFactory(ExtensionFactory* factory) {
    hooks::checkCall("ExtensionManager::addFactory");
    if (factory == nullptr)
        return mdr::STATUS_INVALID_ARGUMENT;
    // Called before the lock is taken, so the hook does not run under it, and called for a factory
    // already in the list as well.
    hooks::notifyAddFactory(factory);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (std::find(mFactories.begin(), mFactories.end(), factory) == mFactories.end())
        mFactories.push_back(factory);
    return mdr::STATUS_OK;
}

// Takes the pointer off the list without deleting the factory. A factory that is not listed is
// ignored.
void ExtensionManager::removeFactory(ExtensionFactory const* factory) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mFactories.erase(std::remove(mFactories.begin(), mFactories.end(), factory), mFactories.end());
}

// Returns a copy, so a caller can walk the list without the lock while others add or remove
// factories.
std::vector<ExtensionFactory*> ExtensionManager::getFactories() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mFactories;
}

// If several factories share an id, the one registered first is found. The lock covers the search
// only, not later use of the returned pointer.
ExtensionFactory* ExtensionManager::findFactory(std::wstring const& id) const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (ExtensionFactory* f : mFactories)
        if (f->getID() == id)
            return f;
    return nullptr;
}

std::vector<std::wstring> ExtensionManager::listEncoderIds() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    std::vector<std::wstring> ids;
    for (ExtensionFactory* f : mFactories)
        if (f->getExtensionType() == Extension::ET_ENCODER)
            ids.push_back(f->getID());
    return ids;
}

// Returns a clone because the factory destroys its own info; the caller owns the clone. Null means
// that the id is unknown, that it belongs to something other than an encoder, or that its info
// cannot be cloned.
mdr::EncoderInfo const* ExtensionManager::getEncoderInfo(std::wstring const& id) const {
    hooks::checkCall("ExtensionManager::getEncoderInfo");
    auto* f = dynamic_cast<EncoderFactory*>(findFactory(id));
    return f != nullptr ? detail::cloneEncoderInfo(f->getEncoderInfo()) : nullptr;
}

std::shared_ptr<Encoder> ExtensionManager::createEncoder(std::wstring const& id, mdr::AttributeMap const* options,
                                                         mdr::Callbacks* callbacks) const {
    // Casting a null pointer gives null, so an unknown id and a factory of another kind end in the
    // same exception.
    auto* f = dynamic_cast<EncoderFactory*>(findFactory(id));
    if (f == nullptr)
        throw StatusException(mdr::STATUS_ENCODER_NOT_FOUND);
    std::shared_ptr<Encoder> encoder(f->create(options, callbacks));
    if (!encoder)
        throw StatusException(mdr::STATUS_ENCODER_NOT_FOUND);
    return encoder;
}

std::shared_ptr<Extension> ExtensionManager::createExtension(std::wstring const& id) const {
    ExtensionFactory* f = findFactory(id);
    if (f == nullptr)
        throw StatusException(mdr::STATUS_EXTENSION_NOT_FOUND);
    std::shared_ptr<Extension> ext(f->create());
    if (!ext)
        throw StatusException(mdr::STATUS_EXTENSION_NOT_FOUND);
    return ext;
}

// Picks the factory of the given type with the highest merit among those that accept the URI. The
// comparison is strict, so the earlier one wins a tie: merits 1.0, 2.0, 2.0 select the second.
// Factories are called with the mutex held; being recursive, it lets them call back into the
// manager on the same thread.
ExtensionFactory* ExtensionManager::findFactoryFor(Extension::ExtensionType type,
                                                   std::shared_ptr<URI> const& uri) const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    ExtensionFactory* best = nullptr;
    for (ExtensionFactory* f : mFactories) {
        if (f->getExtensionType() != type || !f->canHandleURI(uri))
            continue;
        if (best == nullptr || f->getMerit() > best->getMerit())
            best = f;
    }
    return best;
}

std::shared_ptr<StreamAdaptor> ExtensionManager::getStreamAdaptor(std::shared_ptr<URI> const& uri) const {
    ExtensionFactory* f = findFactoryFor(Extension::ET_STREAM_ADAPTOR, uri);
    if (f == nullptr)
        throw StatusException(mdr::STATUS_ADAPTOR_NOT_FOUND);
    std::shared_ptr<Extension> ext(f->create());
    // The cast gives null both for a null extension and for one that is no StreamAdaptor, so one
    // check covers both.
    auto adaptor = std::dynamic_pointer_cast<StreamAdaptor>(ext);
    if (!adaptor)
        throw StatusException(mdr::STATUS_ADAPTOR_NOT_FOUND);
    return adaptor;
}

void ExtensionManager::loadPlugin(std::string const& path) {
    // Plug-ins stay loaded: their factories live until the process ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        char const* err = dlerror();
        throw StatusException(mdr::STATUS_PLUGIN_LOAD_FAILED, err != nullptr ? err : path);
    }
    auto reg = reinterpret_cast<RegisterFn>(dlsym(handle, "registerExtensionFactories"));
    if (reg == nullptr)
        throw StatusException(mdr::STATUS_PLUGIN_LOAD_FAILED, path + ": no registerExtensionFactories");
    auto major = reinterpret_cast<VersionFn>(dlsym(handle, "getVersionMajor"));
    auto minor = reinterpret_cast<VersionFn>(dlsym(handle, "getVersionMinor"));
    // A plug-in without version functions is still accepted and recorded with -1 for the missing
    // number.
    PluginInfo info{path, major != nullptr ? major() : -1, minor != nullptr ? minor() : -1};
    // Runs without the lock, which addFactory() takes for itself. The plug-in is recorded
    // afterwards, so one whose registration throws does not appear in getPlugins().
    reg(this);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mPlugins.push_back(info);
}

// Loads the matching libraries directly inside folder, not those in subfolders, and returns how
// many succeeded. One that fails is logged and does not stop the others.
size_t ExtensionManager::loadPlugins(std::string const& folder) {
    namespace fs = boost::filesystem;
    std::vector<std::string> libs;
    boost::system::error_code ec;
    // With ec, listing errors end the loop instead of throwing. A missing folder is logged and
    // gives 0; after an error halfway, the libraries found so far are still loaded.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // "lib" and ".so" take six characters, so a longer name has something between them:
        // "libx.so" passes, "lib.so" and "libx.so.1" do not. The core library fits the pattern and
        // is excluded by name.
        if (name.size() > 6 && name.compare(0, 3, "lib") == 0 && name.compare(name.size() - 3, 3, ".so") == 0 &&
            name != "libcom.talo.mdr.core.so")
            libs.push_back(it->path().string());
    }
    if (ec)
        LogFormatter(mdr::LOG_ERROR, "cannot list plug-in folder %s: %s") % folder % ec.message();
    // Folder listings come in no fixed order. Sorting makes the registration order repeatable, and
    // that order decides between factories with equal merit or the same id.
    std::sort(libs.begin(), libs.end());
    size_t loaded = 0;
    for (auto const& lib : libs) {
        try {
            loadPlugin(lib);
            ++loaded;
        } catch (std::exception const& e) {
            LogFormatter(mdr::LOG_ERROR, "cannot load plug-in %s: %s") % lib % e.what();
        }
    }
    return loaded;
}

std::vector<ExtensionManager::PluginInfo> ExtensionManager::getPlugins() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mPlugins;
}

} // namespace mdrx
