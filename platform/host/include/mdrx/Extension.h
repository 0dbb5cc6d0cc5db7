#pragma once

#include "mdr/Types.h"
#include "mdrx/URI.h"

#include <memory>
#include <string>

namespace mdrx {

class Extension {
public:
    enum ExtensionType : int {
        ET_UNDEFINED = 0,
        ET_STREAM_ADAPTOR = 1,
        ET_RESOLVEMAP_PROVIDER = 2,
        ET_ENCODER = 3,
        ET_DECODER = 4
    };

    virtual ~Extension();
    virtual ExtensionType getExtensionType() const = 0;
    virtual mdr::ContentType getContentType() const = 0;
};

// Creates extensions of one kind and tells the host what they are.
class ExtensionFactory {
public:
    virtual ~ExtensionFactory();
    virtual Extension* create() const = 0;
    virtual std::wstring const& getID() const = 0;
    virtual std::wstring const& getName() const = 0;
    virtual std::wstring const& getDescription() const = 0;
    virtual mdr::ContentType getContentType() const = 0;
    virtual Extension::ExtensionType getExtensionType() const = 0;
    virtual double getMerit() const { return getDefaultMerit(); }
    virtual bool canHandleURI(std::shared_ptr<URI> uri) const = 0;

    // The merit of extensions that state none of their own.
    static double getDefaultMerit();
};

// Gives a factory class one process-wide instance pointer.
template <typename T> class Singleton {
public:
    static T* mInstance;
};
template <typename T> T* Singleton<T>::mInstance = nullptr;

} // namespace mdrx
