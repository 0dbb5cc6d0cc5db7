#include "FBXEncoder.h"

#include "FBXEncoderContext.h"

#include "../common/EncoderOptions.h"
#include "../common/ExceptionHandling.h"
#include "../common/FbxExtension.h"
#include "../common/Icons.h"
#include "../common/OptionUtils.h"
#include "../common/StringUtils.h"

#include "mdr/Callbacks.h"
#include "mdrx/BoundingBox.h"
#include "mdrx/LeafIterator.h"
#include "mdrx/StatusException.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fbxsdk.h>
#include <type_traits>

template <> std::wstring const EncoderBase<FBXEncoder>::ID(L"com.talo.mdr.codecs.FBXEncoder");
template <> std::wstring const EncoderBase<FBXEncoder>::NAME(L"Autodesk FBX");
template <>
std::wstring const EncoderBase<FBXEncoder>::DESCRIPTION(L"Encodes geometry into the Autodesk Filmbox (FBX) format.");
template <> mdrx::FileExtensions const EncoderBase<FBXEncoder>::EXTS{std::wstring(common::FBX_EXTENSION)};
template <> char const* const EncoderBase<FBXEncoder>::ICON = Icons::FBX64X64_PNG;

char const* const FBXEncoder::MATERIAL_NAME_SUFFIX = "_mat";

namespace {

namespace EO = EncoderOptions::FBXEncoder;
namespace EC = EncoderOptions::Common;
namespace V = EncoderOptions::Values;

std::wstring readString(mdr::AttributeMap const* map, std::wstring const& key, std::wstring const& fallback) {
    std::wstring v;
    return common::readString(map, key, v) ? v : fallback;
}

// A read value is kept inside the option's range; an unreadable one gives the default.
template <typename T> auto readRanged(mdr::AttributeMap const* map) -> std::decay_t<decltype(T::DEFAULT_VALUE())> {
    using V = std::decay_t<decltype(T::DEFAULT_VALUE())>;
    V v = T::DEFAULT_VALUE();
    // The stored type has to match exactly: a whole number given for a double option is not
    // converted but yields the default.
    bool const readable = std::is_same<V, double>::value
                              ? map != nullptr && map->getType(T::KEY().c_str()) == mdr::Attributable::PT_FLOAT
                              : map != nullptr && map->getType(T::KEY().c_str()) == mdr::Attributable::PT_INT;
    if (!readable)
        return v;
    // Both branches are compiled for either V, hence the casts, but only the getter that fits V
    // runs.
    v = std::is_same<V, double>::value ? static_cast<V>(map->getFloat(T::KEY().c_str()))
                                       : static_cast<V>(map->getInt(T::KEY().c_str()));
    return std::min(std::max(v, T::MIN_VALUE()), T::MAX_VALUE());
}

template <typename T> std::string readUtf8(mdr::AttributeMap const* map) {
    std::string out;
    if (map == nullptr || !common::getStringOption(map, T::KEY(), out))
        out = util::StringUtils::toUTF8FromUTF16(T::DEFAULT_VALUE());
    return out;
}

void readOptions(mdr::AttributeMap const* map, FBXEncoder::Context::Options& o) {
    o.applicationName = readUtf8<EC::ApplicationName>(map);
    o.applicationVersion = readUtf8<EC::ApplicationVersion>(map);
    o.applicationString = readUtf8<EC::ApplicationString>(map);
    o.applicationVendor = readUtf8<EC::ApplicationVendor>(map);
    o.author = readUtf8<EC::Author>(map);
    // Paths hold the UTF-8 bytes of the names, whatever the locale: Boost.Filesystem's own conversion of wide
    // text follows the locale and refuses surrogate pairs and, under "C", anything beyond ASCII.
    o.outputPath =
        util::StringUtils::toUTF8FromUTF16(readString(map, EC::OutputPath::KEY(), EC::OutputPath::DEFAULT_VALUE()));
    o.tempPath =
        util::StringUtils::toUTF8FromUTF16(readString(map, EO::TempPath::KEY(), EO::TempPath::DEFAULT_VALUE()));
    o.baseName = readString(map, EO::BaseName::KEY(), EO::BaseName::DEFAULT_VALUE());
    o.fileGranularity = common::readEnum<EO::FileGranularity>(map);
    o.memoryBudget = common::readInt(map, EO::MemoryBudget::KEY(), EO::MemoryBudget::DEFAULT_VALUE());
    o.existingFiles = common::readEnum<EO::ExistingFiles>(map);
    o.createShapeGroups = common::readBoolOption<EO::InitialshapeGroups>(map);
    o.meshGranularity = common::readEnum<EO::MeshGranularity>(map);
    o.writeLog = common::readBoolOption<EO::WriteLog>(map);
    o.includeMaterials = common::readBoolOption<EO::Materials>(map);
    o.collectTextures = common::readBoolOption<EO::CollectTextures>(map);
    o.createTextureAtlases = common::readBoolOption<EO::CreateTextureAtlases>(map);
    o.maxAtlasDim = readRanged<EO::MaxAtlasDim>(map);
    o.atlasAddWrapBorder = common::readBoolOption<EO::AtlasAddWrapBorder>(map);
    o.vertexNormals = common::readEnum<EO::VertexNormalAction>(map);
    o.normalsIndexing = common::readEnum<EO::NormalsBehavior>(map);
    o.textureCoordinates = common::readEnum<EO::Texcoords>(map);
    o.localOffset = common::readEnum<EO::LocalOffset>(map);
    {
        o.globalOffset = EO::GlobalOffset::DEFAULT_VALUE();
        mdr::Status st = mdr::STATUS_OK;
        size_t count = 0;
        double const* v = map != nullptr ? map->getFloatArray(EO::GlobalOffset::KEY().c_str(), &count, &st) : nullptr;
        if (map != nullptr && st == mdr::STATUS_OK && count == 3 && v != nullptr)
            o.globalOffset = {{v[0], v[1], v[2]}};
    }
    o.fileType = common::readEnum<EO::FileType>(map);
    o.embedTextures = common::readBoolOption<EO::EmbedTextures>(map);
    o.shapeNameDelimiter = readString(map, EO::NameDelimiter::KEY(), EO::NameDelimiter::DEFAULT_VALUE());
    o.mergeVertices = common::readBoolOption<EO::MergeVertices>(map);
    o.mergeNormals = common::readBoolOption<EO::MergeNormals>(map);
    o.mergeTexcoords = common::readBoolOption<EO::MergeTexcoords>(map);
    o.vertexPrecision = readRanged<EO::VertexPrecision>(map);
    o.normalPrecision = readRanged<EO::NormalPrecision>(map);
    o.texcoordPrecision = readRanged<EO::TexcoordPrecision>(map);
    o.triangulateMeshes = common::readBoolOption<EO::Triangulate>(map);
    o.facesWithHoles = common::readEnum<EO::FacesWithHoles>(map);
}

} // namespace

FBXEncoder::Context::File::File(FBXNamePreparator& namePreparator)
    : shapeNames(namePreparator.newNamespace()), nodeNames(namePreparator.newNamespace()) {}
FBXEncoder::Context::File::~File() = default;

fbxsdk::FbxSurfaceMaterial* FBXEncoder::Context::File::findMaterial(std::shared_ptr<mdrx::Material> const& material) {
    auto known = materialsByAddress.find(material.get());
    if (known != materialsByAddress.end() && !known->second.material.owner_before(material) &&
        !material.owner_before(known->second.material))
        return known->second.fbxMaterial;
    auto it = materialMap.find(material);
    if (it == materialMap.end())
        return nullptr;
    materialsByAddress[material.get()] = {material, it->second};
    return it->second;
}

void FBXEncoder::Context::File::addMaterial(std::shared_ptr<mdrx::Material> const& material,
                                            fbxsdk::FbxSurfaceMaterial* fbxMaterial) {
    materialMap.emplace(material, fbxMaterial);
    materialsByAddress[material.get()] = {material, fbxMaterial};
}

FBXEncoder::Context::Context(Options o) : options(std::move(o)), namePreparator(L"_", L"_", false) {
    namePreparator.setDelimiter(options.shapeNameDelimiter);
    namePreparator.textMode = options.fileType == V::FileType::TEXT;
    preparatorShapeNames = namePreparator.newNamespace();
    preparatorMeshNames = namePreparator.newNamespace();
    textureFileNames = namePreparator.newNamespace();
    fbxFileNames = namePreparator.newNamespace();
    encodePreparator =
        mdrx::EncodePreparator::create(true, namePreparator, preparatorShapeNames, preparatorMeshNames, nullptr);
    startFile();
}

FBXEncoder::Context::~Context() = default;

void FBXEncoder::Context::startFile() {
    // The old file goes first, and with it the FBX lock it may hold.
    file.reset();
    file.reset(new File(namePreparator));
}

FBXEncoder::FBXEncoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
    : EncoderBase<FBXEncoder>(id, options, callbacks) {}

// Defined here because the unique_ptr member needs the complete Context to delete it, and the
// header only declares that type.
FBXEncoder::~FBXEncoder() = default;

void FBXEncoder::init(mdrx::GenerateContext&) {
    auto* callbacks = common::getCastCallbacks<mdr::SimpleOutputCallbacks>(getCallbacks());
    if (!callbacks->canWriteBinary()) {
        // Only text output is possible: anything that does not read as TEXT fails here.
        if (common::readEnum<EO::FileType>(getOptions()) != V::FileType::TEXT)
            throw mdrx::StatusException(mdr::STATUS_INVALID_CALLBACKS);
    }

    context.reset(); // a file still being built goes with its context
    Context::Options options;
    readOptions(getOptions(), options);
    if (options.fileType == V::FileType::TEXT)
        options.embedTextures = false;
    context.reset(new Context(std::move(options)));
    Context& c = *context;

    boost::filesystem::file_type const t = boost::filesystem::status(c.options.tempPath).type();
    if (t == boost::filesystem::file_not_found || t == boost::filesystem::status_error)
        c.options.tempPath = c.options.outputPath;
}

FBXEncoder::Context& FBXEncoder::runContext() {
    // Without init there is no run to add to.
    if (!context)
        throw mdrx::StatusException(mdr::STATUS_INVALID_STATE);
    return *context;
}

void FBXEncoder::encode(mdrx::GenerateContext& generateContext, size_t initialShapeIndex) {
    Context& c = runContext();
    mdrx::InitialShape const* shape = generateContext.getInitialShape(initialShapeIndex);

    // Leaf phase: a failing start shape falls back to its own geometry when asked to.
    try {
        std::shared_ptr<mdrx::LeafIterator> leaves = mdrx::LeafIterator::create(generateContext, initialShapeIndex);
        std::shared_ptr<mdrx::Shape> leaf = leaves->getNext();
        if (!leaf)
            return;
        for (; leaf; leaf = leaves->getNext())
            c.encodePreparator->add(generateContext.getCache(), leaf, shape->getAttributeMap(), {});
    } catch (...) {
        if (!common::readBoolOption<EC::ErrorFallback>(getOptions()))
            throw;
        auto* callbacks = common::getCastCallbacks<mdr::SimpleOutputCallbacks>(getCallbacks());
        mdr::Status status = mdr::STATUS_OK;
        std::wstring message;
        common::handleExceptions("encode", &status, &message);
        callbacks->reportFailedStartShape(initialShapeIndex, status, message.c_str());
        c.encodePreparator->addFallback(generateContext.getCache(), shape, initialShapeIndex);
    }

    c.file->initialShapeIndices.push_back(initialShapeIndex);
    c.upToDate = false;

    switch (c.options.localOffset) {
    case V::LocalOffset::MODEL_CENTROID:
    case V::LocalOffset::MODEL_CENTROID_BOTTOM: {
        mdrx::BoundingBox box;
        c.encodePreparator->getBoundingBox(box);
        c.localOffsetVector =
            c.options.localOffset == V::LocalOffset::MODEL_CENTROID ? box.getCenter() : box.getCenterBottom();
        break;
    }
    case V::LocalOffset::SHAPE_CENTROID:
    case V::LocalOffset::SHAPE_CENTROID_BOTTOM: {
        mdrx::BoundingBox box;
        if (shape->getGeometry())
            box = shape->getGeometry()->getBoundingBox();
        c.localOffsetVector =
            c.options.localOffset == V::LocalOffset::SHAPE_CENTROID ? box.getCenter() : box.getCenterBottom();
        break;
    }
    case V::LocalOffset::NONE:
        c.localOffsetVector = {{0.0, 0.0, 0.0}};
    }

    // The memory query counts what the preparator holds. With shape groups every start shape is
    // fetched into the scene at once, so what earlier start shapes of this file held is added.
    bool const perStartShape = c.options.fileGranularity == V::FileGranularity::START_SHAPE;
    bool const budgeted = !perStartShape && c.options.memoryBudget > 0;
    uint64_t const held = budgeted ? static_cast<uint64_t>(c.encodePreparator->getMemoryUsage(0)) : 0;
    try {
        if (perStartShape) {
            updateScene(c, generateContext, shape);
            writeScene(c, shape->getName());
        } else if (budgeted && c.file->fetchedBytes + held >= (static_cast<uint64_t>(c.options.memoryBudget) << 20)) {
            updateScene(c, generateContext, shape);
            writeScene(c, shape->getName());
        } else if (c.options.createShapeGroups) {
            updateScene(c, generateContext, shape);
            c.file->fetchedBytes += held;
        }
    } catch (...) {
        // The file being built is lost; the run goes on with a fresh one.
        c.encodePreparator->reset();
        c.startFile();
        throw;
    }
}

void FBXEncoder::finish(mdrx::GenerateContext& generateContext) {
    Context& c = runContext();
    if (!c.upToDate)
        updateScene(c, generateContext, nullptr);
    if (c.file->scene != nullptr)
        writeScene(c, nullptr);
    context.reset();
}
