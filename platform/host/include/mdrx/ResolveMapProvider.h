#pragma once

#include "mdr/ResolveMap.h"
#include "mdrx/Extension.h"

namespace mdrx {

// Lists the assets inside a container file as a resolve map.
class ResolveMapProvider : public Extension {
public:
    ExtensionType getExtensionType() const override { return ET_RESOLVEMAP_PROVIDER; }
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    // A new map (released with destroy()), or null for a URI the provider does not take.
    virtual mdr::ResolveMap const* createResolveMap(std::shared_ptr<URI> uri) const = 0;
};

class ResolveMapProviderFactory : public ExtensionFactory {
public:
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    Extension::ExtensionType getExtensionType() const override { return Extension::ET_RESOLVEMAP_PROVIDER; }
};

} // namespace mdrx
