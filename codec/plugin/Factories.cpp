#include "Factories.h"

#include "../common/FbxExtension.h"
#include "../common/Icons.h"

#include "../export/FBXEncoder.h"
#include "../import/FBXAdaptor.h"
#include "../import/FBXDecoder.h"
#include "../import/FBXResolveMapProvider.h"

mdrx::Extension* FBXAdaptorFactory::create() const {
    return new FBXAdaptor();
}
std::wstring const& FBXAdaptorFactory::getID() const {
    return FBXAdaptor::ID;
}
std::wstring const& FBXAdaptorFactory::getName() const {
    return FBXAdaptor::NAME;
}
std::wstring const& FBXAdaptorFactory::getDescription() const {
    return FBXAdaptor::DESCRIPTION;
}

bool FBXAdaptorFactory::canHandleURI(std::shared_ptr<mdrx::URI> uri) const {
    return uri && uri->isValid() && uri->getScheme() == L"fbx";
}

FBXDecoderFactory::FBXDecoderFactory()
    : mdrx::DecoderFactory(mdr::CT_GEOMETRY, FBXDecoder::ID, FBXDecoder::NAME, FBXDecoder::DESCRIPTION,
                           mdrx::FileExtensions(std::wstring(common::FBX_EXTENSION)), Icons::FBX64X64_PNG,
                           mdrx::DecoderFactory::ER_EMBEDDED) {}

mdrx::Extension* FBXDecoderFactory::create() const {
    return new FBXDecoder();
}
std::wstring const& FBXDecoderFactory::getID() const {
    return FBXDecoder::ID;
}
std::wstring const& FBXDecoderFactory::getName() const {
    return FBXDecoder::NAME;
}
std::wstring const& FBXDecoderFactory::getDescription() const {
    return FBXDecoder::DESCRIPTION;
}

mdrx::Extension* FBXResolveMapProviderFactory::create() const {
    return new FBXResolveMapProvider();
}
std::wstring const& FBXResolveMapProviderFactory::getID() const {
    return FBXResolveMapProvider::ID;
}
std::wstring const& FBXResolveMapProviderFactory::getName() const {
    return FBXResolveMapProvider::NAME;
}
std::wstring const& FBXResolveMapProviderFactory::getDescription() const {
    return FBXResolveMapProvider::DESCRIPTION;
}

bool FBXResolveMapProviderFactory::canHandleURI(std::shared_ptr<mdrx::URI> uri) const {
    return uri && common::hasFbxExtension(*uri);
}
