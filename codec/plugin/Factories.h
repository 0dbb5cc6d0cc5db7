#pragma once

#include "../export/FBXEncoder.h"
#include "../export/FBXEncoderOptionsValidator.h"

#include "mdrx/Decoder.h"
#include "mdrx/Encoder.h"
#include "mdrx/Extension.h"
#include "mdrx/ResolveMapProvider.h"
#include "mdrx/StreamAdaptor.h"

class FBXAdaptorFactory : public mdrx::StreamAdaptorFactory, public mdrx::Singleton<FBXAdaptorFactory> {
public:
    ~FBXAdaptorFactory() override = default;
    mdrx::Extension* create() const override;
    std::wstring const& getID() const override;
    std::wstring const& getName() const override;
    std::wstring const& getDescription() const override;
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    mdrx::Extension::ExtensionType getExtensionType() const override { return mdrx::Extension::ET_STREAM_ADAPTOR; }
    double getMerit() const override { return mdrx::ExtensionFactory::getMerit(); }
    // Exactly the scheme "fbx"; a URI that is not valid is refused before its scheme is looked at.
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override;
};

class FBXDecoderFactory : public mdrx::DecoderFactory, public mdrx::Singleton<FBXDecoderFactory> {
public:
    FBXDecoderFactory();
    ~FBXDecoderFactory() override = default;
    mdrx::Extension* create() const override;
    std::wstring const& getID() const override;
    std::wstring const& getName() const override;
    std::wstring const& getDescription() const override;
    mdr::ContentType getContentType() const override { return mdr::CT_GEOMETRY; }
    mdrx::Extension::ExtensionType getExtensionType() const override { return mdrx::Extension::ET_DECODER; }
    double getMerit() const override { return mdrx::ExtensionFactory::getMerit(); }
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override { return mdrx::DecoderFactory::canHandleURI(uri); }
};

// An encoder factory that is a process-wide singleton and makes encoders of class E.
template <typename F, typename E, typename V>
class EncoderFactorySingleton : public mdrx::EncoderFactory, public mdrx::Singleton<F> {
public:
    explicit EncoderFactorySingleton(mdr::EncoderInfo const* info) : mdrx::EncoderFactory(info) {}
    ~EncoderFactorySingleton() override = default;

    double getMerit() const override { return mdrx::ExtensionFactory::getMerit(); }
    mdrx::Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const override {
        return new E(mdrx::EncoderFactory::getID(), options, callbacks);
    }
    using mdrx::EncoderFactory::create;
};

class FBXEncoderFactory : public EncoderFactorySingleton<FBXEncoderFactory, FBXEncoder, FBXEncoderOptionsValidator> {
public:
    explicit FBXEncoderFactory(mdr::EncoderInfo const* info) : EncoderFactorySingleton(info) {}
    ~FBXEncoderFactory() override = default;
};

class FBXResolveMapProviderFactory : public mdrx::ResolveMapProviderFactory,
                                     public mdrx::Singleton<FBXResolveMapProviderFactory> {
public:
    ~FBXResolveMapProviderFactory() override = default;
    mdrx::Extension* create() const override;
    std::wstring const& getID() const override;
    std::wstring const& getName() const override;
    std::wstring const& getDescription() const override;
    mdr::ContentType getContentType() const override { return mdr::CT_UNDEFINED; }
    mdrx::Extension::ExtensionType getExtensionType() const override { return mdrx::Extension::ET_RESOLVEMAP_PROVIDER; }
    double getMerit() const override { return mdrx::ExtensionFactory::getMerit(); }
    // URIs whose extension, lower-cased, is ".fbx".
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override;
};
