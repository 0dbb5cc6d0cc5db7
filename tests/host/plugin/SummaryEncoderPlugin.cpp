// A plug-in for the host's tests: an encoder that runs a generate run through the host's
// encode preparator and writes what it got as a text summary through the callbacks, with
// each colour map written by the host's texture encoders; and the test container's decoder,
// resolve-map provider and stream adaptor.

#include "TestContainer.h"

#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdrx/EncodeOptionsAnnotator.h"
#include "mdrx/EncodePreparator.h"
#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/LeafIterator.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/NamePreparator.h"
#include "mdrx/StatusException.h"
#include "mdrx/StringEnum.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

std::wstring const ID(L"com.talo.mdr.test.SummaryEncoder");

// Keeps ASCII and writes one '?' for each other wide character, so the summary is plain ASCII and
// expected texts are easy to state.
std::string utf8(std::wstring const& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

using mdrx::MDRUtils::ObjectPtr;

// Options of the summary's header line, normalised by the validator below as an encoder's own
// validator would: an enumerant, a ranged number and a flag that one enumerant rules out.
mdrx::StringEnum const& styles() {
    static mdrx::StringEnum const e = [] {
        mdrx::StringEnum s;
        s.addItem(0, L"PLAIN", L"Plain text");
        s.addItem(1, L"FANCY", L"Decorated text");
        return s;
    }();
    return e;
}

class SummaryValidator : public mdrx::EncodeOptionsValidator {
public:
    void validate(ObjectPtr<mdr::AttributeMap const> const& options, ObjectPtr<mdr::AttributeMapBuilder> const& values,
                  std::shared_ptr<mdrx::OptionStates> const& states) override {
        mdr::Status st = mdr::STATUS_OK;
        wchar_t const* style = options->getString(L"style", &st);
        bool const fancy = st == mdr::STATUS_OK && style != nullptr && styles().getIdByValue(style) == 1;
        values->setString(L"style", styles().getCValueById(fancy ? 1 : 0));
        st = mdr::STATUS_OK;
        double precision = options->getFloat(L"precision", &st);
        values->setFloat(L"precision", st == mdr::STATUS_OK ? std::min(std::max(precision, 0.001), 1.0) : 0.01);
        if (!fancy)
            values->setBool(L"framed", false);
        states->setNotApplicable(L"framed", !fancy);
    }
};

class SummaryEncoder : public mdrx::GeometryEncoder {
public:
    using GeometryEncoder::GeometryEncoder;

    void init(mdrx::GenerateContext&) override {
        // The summary needs open, write and close, so callbacks of another kind are refused here,
        // before any shape is processed.
        mCallbacks = dynamic_cast<mdr::SimpleOutputCallbacks*>(getCallbacks());
        if (mCallbacks == nullptr)
            throw mdrx::StatusException(mdr::STATUS_INVALID_CALLBACKS);
        mPreparator =
            mdrx::EncodePreparator::create(true, mNames, mNames.newNamespace(), mNames.newNamespace(), nullptr);
        // Drops the indices of an earlier run, so that finish reports only the shapes of this one.
        mShapes.clear();
    }

    // A shape passes only if it has attributes and "height" among them is a float; a height of
    // another type is refused like a missing one.
    bool validate(mdrx::GenerateContext& ctx, size_t index) const override {
        mdr::AttributeMap const* a = ctx.getInitialShape(index)->getAttributeMap();
        return a != nullptr && a->hasKey(L"height") && a->getType(L"height") == mdr::Attributable::PT_FLOAT;
    }

    void encode(mdrx::GenerateContext& ctx, size_t index) override {
        mdrx::InitialShape const* shape = ctx.getInitialShape(index);
        try {
            auto it = mdrx::LeafIterator::create(ctx, index);
            while (auto leaf = it->getNext())
                mPreparator->add(ctx.getCache(), leaf, shape->getAttributeMap());
        } catch (mdrx::StatusException const& e) {
            mdr::Status st = mdr::STATUS_OK;
            bool fallback = getOptions() == nullptr || getOptions()->getBool(L"errorFallback", &st) || st != 0;
            if (!fallback)
                throw;
            std::string msg = std::string("encode failed: ") + e.what();
            // As a codec's own error handling would, the failure is logged where it happens.
            mdrx::LogFormatter(mdr::LOG_ERROR, "%s") % msg;
            mCallbacks->reportFailedStartShape(index, e.getStatus(), std::wstring(msg.begin(), msg.end()).c_str());
            mPreparator->addFallback(ctx.getCache(), shape, index);
        }
        mShapes.push_back(index);
    }

    void finish(mdrx::GenerateContext&) override {
        bool instancing = getOptions()->getBool(L"instancing");
        mdrx::EncodePreparator::PreparationFlags flags;
        flags.instancing(instancing)
            .meshMerging(instancing ? mdrx::MeshMerging::MERGE_BY_MATERIAL : mdrx::MeshMerging::NONE)
            .triangulate(getOptions()->getBool(L"triangulate"))
            .processHoles(mdrx::HoleProcessor::PASS);
        std::vector<mdrx::EncodePreparator::FinalizedInstance> instances;
        mPreparator->fetchFinalizedInstances(instances, flags, mCallbacks);

        std::ostringstream out;
        out << "options style " << utf8(getOptions()->getString(L"style")) << " precision "
            << getOptions()->getFloat(L"precision") << " framed " << getOptions()->getBool(L"framed") << "\n";
        int faces = 0;
        std::set<mdrx::Geometry const*> geometries;
        std::map<std::shared_ptr<mdrx::Texture>, std::wstring> textures;
        for (auto const& inst : instances) {
            int f = 0;
            for (auto const& m : inst.getGeometry()->getMeshes())
                f += static_cast<int>(m->getFaceCount());
            faces += f;
            geometries.insert(inst.getGeometry().get());
            out << "instance " << utf8(inst.getShapeName()) << " shape " << inst.getInitialShapeIndex() << " proto "
                << inst.getPrototypeIndex() << " meshes " << inst.getGeometry()->getMeshes().size() << " faces " << f
                << " material " << utf8(inst.getMaterials().front()->getName()) << "\n";
            for (auto const& mat : inst.getMaterials())
                for (auto const& t : mat->getColorMaps())
                    if (t && t->isValid() && !textures.count(t))
                        textures[t] = writeTexture(t);
        }
        out << "geometries " << geometries.size() << "\n";
        for (auto const& t : textures)
            out << "texture " << utf8(t.second) << "\n";

        std::wstring name = std::wstring(getOptions()->getString(L"baseName")) + L".txt";
        mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
        uint64_t h = mCallbacks->open(ID.c_str(), mdr::CT_GEOMETRY, name.c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE,
                                      mdr::SimpleOutputCallbacks::OPENMODE_ALWAYS, &st);
        if (st != mdr::STATUS_OK)
            throw mdrx::StatusException(st, "cannot open the summary");
        std::string text = out.str();
        mCallbacks->write(h, text.data(), text.size());
        ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        b->setInt(L"Instances", static_cast<int32_t>(instances.size()));
        b->setInt(L"Faces", faces);
        ObjectPtr<mdr::AttributeMap const> record(b->createAttributeMap());
        mCallbacks->logStats(h, mShapes.data(), mShapes.size(), 1, record.get());
        st = mCallbacks->close(h, mShapes.data(), mShapes.size());
        if (st != mdr::STATUS_OK)
            throw mdrx::StatusException(st, "cannot close the summary");
    }

private:
    // Through the host's texture encoders, as a codec would: PNG unless the URI says .jpg.
    std::wstring writeTexture(std::shared_ptr<mdrx::Texture> const& t) {
        // Only ".jpg" selects the JPEG encoder; every other extension, ".jpeg" included, is
        // written as PNG.
        std::wstring ext = t->getURI()->getExtension();
        std::wstring id = ext == L".jpg" ? L"com.talo.mdr.codecs.JPGEncoder" : L"com.talo.mdr.codecs.PNGEncoder";
        auto& manager = mdrx::ExtensionManager::instance();
        ObjectPtr<mdr::EncoderInfo const> info(manager.getEncoderInfo(id));
        ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        b->setString(L"textureName", (L"tex_" + t->getURI()->getBaseName()).c_str());
        b->setBool(L"textureFlipH", true);
        b->setString(L"existingFiles", L"OVERWRITE");
        ObjectPtr<mdr::AttributeMap const> user(b->createAttributeMap());
        ObjectPtr<mdr::AttributeMap const> options(info->createValidatedOptions(user.get()));
        // Handing on this encoder's own callbacks sends the textures to the same output as the
        // summary.
        manager.createEncoder(id, options.get(), getCallbacks())->encode({t});
        // The validator may have changed the name or added an extension, so the summary lists the
        // name from the validated options and not the requested one.
        return options->getString(L"textureName");
    }

    // The same object as getCallbacks(), seen as the type that can write files; null until init
    // has run.
    mdr::SimpleOutputCallbacks* mCallbacks = nullptr;
    // Declared before mPreparator, which is created with it, so it is destroyed after it.
    mdrx::DefaultNamePreparator mNames;
    std::shared_ptr<mdrx::EncodePreparator> mPreparator;
    // Indices of the encoded initial shapes in the order of the encode calls, passed to logStats
    // and close.
    std::vector<size_t> mShapes;
};

class SummaryEncoderFactory : public mdrx::EncoderFactory {
public:
    using EncoderFactory::EncoderFactory;
    // Each call makes a new encoder and the factory keeps no pointer to it.
    mdrx::Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const override {
        return new SummaryEncoder(ID, options, callbacks);
    }
};

} // namespace

extern "C" {

// C linkage and default visibility keep the plain name in the library's symbol table, so a host
// can look the function up by name after loading.
__attribute__((visibility("default"))) int getVersionMajor() {
    return 1;
}
__attribute__((visibility("default"))) int getVersionMinor() {
    return 0;
}

__attribute__((visibility("default"))) void registerExtensionFactories(mdrx::ExtensionManager* manager) {
    static SummaryEncoderFactory* factory = [] {
        mdrx::EncoderInfoBuilder b;
        b.setType(mdr::CT_GEOMETRY);
        b.setID(ID);
        b.setName(L"Summary");
        b.setDescription(L"Writes a text summary of the prepared geometry.");
        b.setExtensions(mdrx::FileExtensions(L".txt"));
        ObjectPtr<mdr::AttributeMapBuilder> defaults(mdr::AttributeMapBuilder::create());
        defaults->setString(L"baseName", L"summary");
        defaults->setBool(L"instancing", true);
        defaults->setBool(L"triangulate", false);
        defaults->setBool(L"errorFallback", true);
        defaults->setString(L"style", L"PLAIN");
        defaults->setFloat(L"precision", 0.01);
        defaults->setBool(L"framed", false);
        b.setDefaultOptions(defaults->createAttributeMap());
        b.setValidator(std::make_shared<SummaryValidator>());
        mdrx::EncodeOptionsAnnotator(b).setEnumerants(L"style", styles()).setRange(L"precision", 0.001, 1.0);
        b.addInitialShapeAttribute(L"height", mdr::Attributable::PT_FLOAT, true);
        static SummaryEncoderFactory f(b.create());
        return &f;
    }();
    manager->addFactory(factory);
    for (mdrx::ExtensionFactory* f : testcontainer::factories())
        manager->addFactory(f);
}

// Nothing is freed here, as the encoder factory is a static object and not allocated with new.
__attribute__((visibility("default"))) void unregisterExtensionFactories(mdrx::ExtensionManager*) {}
}
