/*
 * Turns an FBX stream into one geometry holding a mesh for each scene instance whose mesh can be
 * resolved. `decode` imports the stream into an SDK scene, converts units and axes, and lets an
 * FBXInterpreter walk the nodes. The SDK objects are then destroyed, and `compileInstances` copies
 * the collected meshes into the geometry. The interpreter carries builders, instances, materials
 * and warnings from one stage to the next. A failed import or walk still yields what was
 * collected, with a warning, whereas running out of memory or failing to initialize throws.
 */
#include "FBXDecoder.h"

#include "FBXInterpreter.h"
#include "FBXStreamReader.h"
#include "FBXUtils.h"

#include "../common/LockedFbxManager.h"
#include "../common/StringUtils.h"

#include "mdrx/GeometryBuilder.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/URI.h"

#include <fbxsdk.h>

#include <boost/filesystem.hpp>

#include <map>
#include <memory>
#include <new>
#include <stdexcept>

std::wstring const FBXDecoder::ID(L"com.talo.mdr.codecs.FBXDecoder");
std::wstring const FBXDecoder::NAME(L"Autodesk FBX Decoder");
std::wstring const FBXDecoder::DESCRIPTION(L"Decodes geometry in the Autodesk Filmbox (FBX) format.");

namespace {

using InfoLog = mdrx::LogFwd<true, mdr::LOG_INFO, mdrx::LogFormatter>;
using WarningLog = mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter>;
using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;

// Destroys an FBX SDK object of the decode while its manager still exists.
struct FbxDestroyer {
    void operator()(fbxsdk::FbxObject* object) const {
        if (object != nullptr)
            object->Destroy();
    }
};
// SDK objects come from `Create` and are freed through `Destroy`, so the default deleter would not
// do.
template <typename T> using FbxPtr = std::unique_ptr<T, FbxDestroyer>;

char const* const INIT_ERROR = "FBXDecoder: An error occurred during file initialization: ";

// A decode that runs out of memory fails: the message says what the memory was for.
[[noreturn]] void outOfMemory(std::string const& what) {
    ErrorLog("FBXDecoder: %s") % what;
    // A type of its own lets `decode` tell this from the exceptions it merely records as warnings.
    throw OutOfMemoryError("FBXDecoder: " + what);
}

// `remaining`: the instances of the mesh not compiled yet, this one included; the last lets go of
// the mesh's builder, so that its arrays pass on to that last copy.
void compileInstance(FBXInterpreter& interpreter, FBXInterpreter::MeshInst const& instance,
                     mdrx::GeometryBuilder& geometryBuilder, size_t& remaining) {
    auto const entry = interpreter.meshBuilders.find(instance.meshId);
    if (entry == interpreter.meshBuilders.end()) {
        WarningLog("Could not resolve mesh reference: %d") % static_cast<unsigned long long>(instance.meshId);
        return;
    }
    FBXInterpreter::MeshBuilderInfo& info = entry->second;
    // What is being copied, for the error when memory runs out; the text is made only then.
    std::wstring name;
    size_t faces = 0, vertices = 0;
    // Set once name and counts are all known; if building the prototype itself runs out of memory,
    // the error names the mesh id instead.
    bool described = false;
    try {
        std::shared_ptr<mdrx::Mesh> prototype = info.builder->createShared();
        name = prototype->getName();
        faces = prototype->getFaceCount();
        // Coordinates lie flat as x, y, z, so 12 values are 4 vertices.
        vertices = prototype->getVertexCoords().size() / 3;
        described = true;
        auto meshBuilder = std::make_shared<mdrx::MeshBuilder>(*prototype, instance.transformation);
        // Dropped before the copy is built below: a reference held here would keep the prototype
        // alive even after the last instance resets the builder.
        prototype.reset();
        // With three instances the count goes 3, 2, 1, 0 and the third call frees the builder.
        // Only the builder goes, not the map entry, because `info` is still read below.
        if (--remaining == 0)
            info.builder.reset();
        // Materials belong to the instance, not to the shared mesh, so the list is rebuilt from
        // this instance's ids.
        meshBuilder->resetMaterials();
        // Each slot gets exactly one material, in order, so that a gap does not shift the later
        // ones: with 3 slots and ids for 0 and 2 only, slot 1 takes the default and slot 2 keeps
        // its place.
        for (int32_t i = 0; i < info.materialCount; ++i) {
            auto const id = instance.materialIds.find(i);
            if (id == instance.materialIds.end()) {
                interpreter.warnings.emplace_back(
                    L"detected face material inconsistency. Expected material id that was not present");
                WarningLog("detected face material inconsistency. Expected material with id %d but none present.") % i;
                meshBuilder->addMaterial(interpreter.defaultMaterial);
                continue;
            }
            // An id that leads to no known material also falls back to the default, here without a
            // warning.
            auto const material = interpreter.materials.find(id->second);
            meshBuilder->addMaterial(material != interpreter.materials.end() ? material->second
                                                                             : interpreter.defaultMaterial);
        }
        // Faces without a material get one extra slot after the counted ones: with `materialCount`
        // 2 it is the third added.
        if (info.hasUnassignedFaces)
            meshBuilder->addMaterial(interpreter.defaultMaterial);
        std::wstring w;
        std::shared_ptr<mdrx::Mesh> const mesh = meshBuilder->createShared(&w);
        if (!w.empty())
            interpreter.warnings.push_back(w);
        geometryBuilder.addMesh(mesh);
    } catch (std::bad_alloc const&) {
        std::string const copying = described ? "mesh '" + util::StringUtils::toUTF8FromUTF16(name) + "' (" +
                                                    std::to_string(faces) + " faces, " + std::to_string(vertices) +
                                                    " vertices)"
                                              : "mesh " + std::to_string(instance.meshId);
        outOfMemory("out of memory making the geometry's copy of " + copying);
    }
}

} // namespace

FBXDecoder::~FBXDecoder() = default;

// Instances are counted over the whole scene before the first is compiled, as only then is the
// last use of a mesh known. Mesh ids 7, 7, 9 give counts of 2 and 1, so the builder of 7 survives
// its first copy.
void FBXDecoder::compileInstances(FBXInterpreter& interpreter, mdrx::GeometryBuilder& geometryBuilder) {
    std::map<uint64_t, size_t> remaining;
    for (FBXInterpreter::MeshInst const& instance : interpreter.meshInstances)
        ++remaining[instance.meshId];
    // The count is passed by reference into the map, so a decrement is seen by the next instance
    // of the same mesh.
    for (FBXInterpreter::MeshInst const& instance : interpreter.meshInstances)
        compileInstance(interpreter, instance, geometryBuilder, remaining[instance.meshId]);
}

// Appends a single geometry to `results`. `warnings` is read as well as written: its incoming text
// is quoted if initialization fails, and it is replaced at the end of a successful decode. The
// stream must be seekable.
void FBXDecoder::decode(std::vector<std::shared_ptr<mdrx::Content>>& results, std::istream& stream, mdr::Cache* cache,
                        std::wstring const& key, mdrx::ResolveMap const* resolveMap, std::wstring& warnings) {
    namespace fs = boost::filesystem;

    // This `uri`, with its query removed, serves only the initialization error; the interpreter
    // gets one resolved separately.
    std::shared_ptr<mdrx::URI> uri = mdrx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
    if (uri && uri->hasQuery()) {
        uri = mdrx::URIUtils::removeQuery(uri);
        WarningLog("FBX decoder removed query from URI prior to decoding.");
    }

    // Declared in the reverse order of their release; the FBX lock is held to the end.
    fbx::LockedFbxManager fbxManager;
    fbxManager.create();
    fbxsdk::FbxManager* const manager = fbxManager.manager;
    if (manager == nullptr) {
        ErrorLog("FBXDecoder: Cannot create the FBX manager object.");
        throw std::runtime_error("FBXDecoder: Cannot create the FBX manager object.");
    }
    FbxPtr<fbxsdk::FbxIOSettings> settings(fbxsdk::FbxIOSettings::Create(manager, IOSROOT));
    settings->SetBoolProp(IMP_FBX_GOBO, false);
    settings->SetBoolProp(IMP_FBX_ANIMATION, false);
    manager->SetIOSettings(settings.get());
    FbxPtr<fbxsdk::FbxScene> scene(fbxsdk::FbxScene::Create(manager, ""));
    // Declared ahead of the importer though filled later: when an exception unwinds, the importer
    // is destroyed first and never outlives the stream it reads.
    std::unique_ptr<FBXStreamReader> reader;
    FbxPtr<fbxsdk::FbxImporter> importer(fbxsdk::FbxImporter::Create(manager, ""));

    // Embedded media other than textures may be written here by the SDK; textures are only named.
    fs::path const extractionFolder = fs::temp_directory_path() / fs::unique_path("%%%%-%%%%-%%%%-%%%%");
    importer->SetEmbeddingExtractionFolder(extractionFolder.string().c_str());

    // The size is found by seeking to the end; the position must return to the start before the
    // import reads.
    stream.seekg(0, std::ios::end);
    std::streampos const size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    reader = std::make_unique<FBXStreamReader>(
        size, &stream, fbxsdk::FbxStream::eClosed,
        manager->GetIOPluginRegistry()->FindReaderIDByDescription(FBXSDK_READER_FBX_DESCRIPTION));

    if (!importer->Initialize(reader.get(), nullptr, -1, manager->GetIOSettings())) {
        std::string const error = importer->GetStatus().GetErrorString();
        ErrorLog("FBXDecoder: An error occurred during file initialization: %s") % error;
        // Each piece appended below first closes the quote that the piece before it left open.
        std::string message = std::string("FBXDecoder exception occurred: '") + INIT_ERROR + error;
        std::string const fbxWarnings = util::StringUtils::toUTF8FromUTF16(warnings);
        if (!fbxWarnings.empty())
            message += "'; fbx warnings: '" + fbxWarnings;
        message += "'; uri = " + (uri ? uri->str() : std::string());
        throw std::runtime_error(message);
    }

    FBXUtils::EmbeddedNameCollector collector;
    FbxPtr<fbxsdk::FbxEmbeddedFileCallback> callback(
        fbxsdk::FbxEmbeddedFileCallback::Create(manager, "EmbeddedFileCallback"));
    // The pointer travels as void*, so the conversion to the base class has to happen here, while
    // the real type is still known.
    callback->RegisterReadFunction(&FBXUtils::CallbackHandler::onEmbeddedFileRead,
                                   static_cast<FBXUtils::CallbackHandler*>(&collector));
    // Must be set before `Import`, during which the collector gathers the names later handed to
    // the interpreter.
    importer->SetEmbeddedFileReadCallback(callback.get());

    std::wstring importFailure;
    // `false` asks for a blocking import, so status and scene are final once the call returns.
    if (!importer->Import(scene.get(), false)) {
        // What was read up to the failure is still built; the failure is told, not hidden. Memory
        // the library could not have fails the decode.
        std::string const error = importer->GetStatus().GetErrorString();
        if (importer->GetStatus().GetCode() == fbxsdk::FbxStatus::eInsufficientMemory)
            outOfMemory(error);
        WarningLog("FBXDecoder: An error occurred during file import: %s") % error;
        importFailure = L"An error occurred during file import: " + util::StringUtils::toUTF16FromUTF8(error);
    }

    // Units and axes are converted before the walk, since the interpreter reads the scene as it
    // stands then.
    if (scene->GetGlobalSettings().GetSystemUnit() != fbxsdk::FbxSystemUnit::m)
        fbxsdk::FbxSystemUnit::m.ConvertScene(scene.get(), fbxsdk::FbxSystemUnit::DefaultConversionOptions);
    fbxsdk::FbxAxisSystem::OpenGL.ConvertScene(scene.get());

    FBXInterpreter interpreter;
    if (!importFailure.empty())
        interpreter.warnings.push_back(importFailure);
    interpreter.key = key;
    interpreter.uri = mdrx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
    interpreter.resolveMap = resolveMap;
    interpreter.cache = cache;
    interpreter.embeddedNames = collector.names;
    interpreter.defaultMaterial = mdrx::MaterialBuilder().createSharedAndReset();
    // Without a root node nothing is collected, and the geometry is built with no meshes.
    if (fbxsdk::FbxNode const* root = scene->GetRootNode()) {
        // The two memory handlers must come before std::exception, which would otherwise catch
        // std::bad_alloc and reduce it to a warning. After other exceptions, the instances
        // gathered so far are still compiled.
        try {
            interpreter.handleNode(root);
        } catch (OutOfMemoryError const& e) {
            outOfMemory(e.what());
        } catch (std::bad_alloc const&) {
            outOfMemory("out of memory while processing the scene");
        } catch (std::exception const& e) {
            std::wstring const what = util::StringUtils::toUTF16FromUTF8(e.what());
            interpreter.warnings.push_back(L"caught exception while processing the scene: " + what);
            WarningLog("FBX decoder: caught exception while processing the scene: '%ls'") % what;
        } catch (...) {
            interpreter.warnings.emplace_back(L"caught unknown exception while processing the scene.");
            WarningLog("FBX decoder: caught unknown exception while processing the scene.");
        }
    }

    // Nothing of the FBX scene is read after the walk: the manager goes now with every object in it,
    // so that the geometry's copies of the meshes take the room the scene held. The FBX lock is
    // kept to the end.
    callback.release();
    // `release`, not `reset`: the manager destroys these objects itself, and a pointer still
    // owning one would destroy it again at the end of the scope.
    importer.release();
    scene.release();
    settings.release();
    fbxManager.manager->Destroy();
    fbxManager.manager = nullptr;
    // The reader goes last, after the importer that was reading through it.
    reader.reset();

    InfoLog("Compiling assets");
    auto geometryBuilder = std::make_shared<mdrx::GeometryBuilder>();
    geometryBuilder->setURI(interpreter.uri);
    compileInstances(interpreter, *geometryBuilder);
    std::wstring geometryWarnings;
    std::shared_ptr<mdrx::Geometry> const geometry = geometryBuilder->createShared(&geometryWarnings);
    results.push_back(geometry);
    if (!geometryWarnings.empty())
        interpreter.warnings.push_back(geometryWarnings);

    // The folder was only named above, so it exists only if something was extracted into it.
    if (fs::exists(extractionFolder))
        fs::remove_all(extractionFolder);

    // Every warning ends with a newline, the last one too; with no warnings the caller's string
    // becomes empty.
    std::wstring joined;
    for (std::wstring const& line : interpreter.warnings)
        joined += line + L'\n';
    warnings = joined;
    InfoLog("FBXDecoder::decode done");
}
