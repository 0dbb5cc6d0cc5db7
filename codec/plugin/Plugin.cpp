// The plug-in's entry points: the host loads the library and calls these.

#include "Factories.h"
#include "OptionRegistration.h"

#include "../export/FBXEncoder.h"
#include "../export/FBXEncoderOptionsValidator.h"
#include "../export/FBXNamePreparator.h"

#include "mdr/AttributeMap.h"
#include "mdrx/EncodeOptionsAnnotator.h"
#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"

#include <memory>

#define FBX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F> F* singleton() {
    if (mdrx::Singleton<F>::mInstance == nullptr)
        mdrx::Singleton<F>::mInstance = new F();
    return mdrx::Singleton<F>::mInstance;
}

FBXEncoderFactory* encoderFactory() {
    if (mdrx::Singleton<FBXEncoderFactory>::mInstance != nullptr)
        return mdrx::Singleton<FBXEncoderFactory>::mInstance;

    mdrx::EncoderInfoBuilder builder;
    builder.setType(mdr::CT_GEOMETRY);
    builder.setID(EncoderBase<FBXEncoder>::ID);
    builder.setName(EncoderBase<FBXEncoder>::NAME);
    builder.setDescription(EncoderBase<FBXEncoder>::DESCRIPTION);
    builder.setExtensions(EncoderBase<FBXEncoder>::EXTS);
    builder.setIcon(EncoderBase<FBXEncoder>::ICON);

    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> defaults(mdr::AttributeMapBuilder::create());
    common::addDefaultOptions(*defaults);
    builder.setDefaultOptions(defaults->createAttributeMap());

    {
        auto validator = std::make_shared<FBXEncoderOptionsValidator>(
            std::unique_ptr<mdrx::NamePreparator>(new FBXNamePreparator(L"_", L"_", false)));
        builder.setValidator(validator);
    }

    mdrx::EncodeOptionsAnnotator annotator(builder);
    common::annotateOptions(annotator);

    std::unique_ptr<mdr::EncoderInfo const, mdrx::MDRUtils::ObjectDestroyer> info(builder.create(nullptr));
    auto* factory = new FBXEncoderFactory(info.get());
    info.release(); // the factory's host base owns the information now
    mdrx::Singleton<FBXEncoderFactory>::mInstance = factory;
    return factory;
}

} // namespace

FBX_PLUGIN_EXPORT void registerExtensionFactories(mdrx::ExtensionManager* manager) {
    try {
        manager->addFactory(singleton<FBXAdaptorFactory>());
        manager->addFactory(singleton<FBXDecoderFactory>());
        manager->addFactory(encoderFactory());
        manager->addFactory(singleton<FBXResolveMapProviderFactory>());
    } catch (std::exception const& e) {
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("caught exception during FBX extension registration: ",
                                                               e);
    } catch (...) {
        mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>(
            "caught unknown exception during FBX extension registration");
    }
}

FBX_PLUGIN_EXPORT void unregisterExtensionFactories(mdrx::ExtensionManager*) {}

FBX_PLUGIN_EXPORT int getVersionMajor() {
    return 3;
}

FBX_PLUGIN_EXPORT int getVersionMinor() {
    return 2;
}
