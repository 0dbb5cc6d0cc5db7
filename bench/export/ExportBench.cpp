// Exports about 5,000,000 polygons of the synthetic city through mdr-host under memory budgets of
// 100 and 20 MB and prints their peak memory above the base that a run under 1 MB needs.
// Then exports the city at about 1,000,000 polygons into one binary FBX file and prints the time
// of the host's preparation, of scene building and of writing; writes the same scene with the FBX
// library alone and the same final geometry with Assimp's FBX exporter, and prints the ratios.
// Each phase is timed in three runs and its best time is kept. Then it checks that time grows
// linearly with the number of start shapes. In between, the whole mdr-host export with default
// options is timed per polygon at 0.2, 2 and 10 M polygons.

#include "../support/FbxFileStream.h"
#include "SceneReader.h"

#include "export/FBXEncoder.h"
#include "export/FBXEncoderContext.h"
#include "export/FBXNamePreparator.h"

#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdrx/EncodePreparator.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/LeafIterator.h"
#include "mdrx/MDRUtils.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <boost/filesystem.hpp>
#include <fbxsdk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = boost::filesystem;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Times the fetch of the encoder's own preparator, so that scene building can be told apart from it.
class TimedPreparator : public mdrx::EncodePreparator {
public:
    explicit TimedPreparator(std::shared_ptr<mdrx::EncodePreparator> inner) : mInner(std::move(inner)) {}
    void add(mdr::Cache* cache, std::shared_ptr<mdrx::Shape> const& shape, mdr::AttributeMap const* attributes,
             std::vector<std::shared_ptr<mdrx::Material>> const& materials) override {
        mInner->add(cache, shape, attributes, materials);
    }
    void addFallback(mdr::Cache* cache, mdrx::InitialShape const* shape, size_t index) override {
        mInner->addFallback(cache, shape, index);
    }
    size_t fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, PreparationFlags const& flags,
                                   mdr::SimpleOutputCallbacks* callbacks) override {
        double t = now();
        size_t n = mInner->fetchFinalizedInstances(instances, flags, callbacks);
        fetchSeconds += now() - t;
        return n;
    }
    void getBoundingBox(mdrx::BoundingBox& box) const override { mInner->getBoundingBox(box); }
    size_t getMemoryUsage(int scope) const override { return mInner->getMemoryUsage(scope); }
    void reset() override { mInner->reset(); }

    double fetchSeconds = 0;

private:
    std::shared_ptr<mdrx::EncodePreparator> mInner;
};

struct Phases {
    size_t startShapes = 0;
    size_t polygons = 0;
    double generate = 0;     // leaves handed to the encode preparator
    double prepare = 0;      // the host's preparation (fetch of finalized instances)
    double build = 0;        // scene building, preparation not included
    double write = 0;        // the encoder's write through the host's callbacks
    double libraryWrite = 0; // the FBX library writing the same scene to a file
    double fileMB = 0;
    std::vector<mdrx::EncodePreparator::FinalizedInstance> instances;
};

mdrx::EncodePreparator::PreparationFlags defaultFlags() {
    mdrx::EncodePreparator::PreparationFlags f;
    std::array<double, 3> zero{{0, 0, 0}};
    f.instancing(true)
        .meshMerging(static_cast<mdrx::MeshMerging::Action>(1))
        .maxAtlasDim(11)
        .atlasAddWrapBorder(true)
        .offset(zero)
        .processVertexNormals(static_cast<mdrx::VertexNormalProcessor::Action>(2))
        .mergeVertices(true)
        .mergeToleranceVertices(0.001f)
        .cleanupVertexNormals(true)
        .mergeToleranceNormals(0.001f)
        .cleanupUVs(true)
        .mergeToleranceUVs(0.0001f)
        .processHoles(static_cast<mdrx::HoleProcessor::Action>(1));
    return f;
}

// The geometry of a generate context after the host's preparation with the default options: its
// polygon count, and into `instances` (when given) the finalized instances.
size_t preparedPolygons(mdrx::GenerateContext& gc, std::vector<mdrx::EncodePreparator::FinalizedInstance>* instances) {
    FBXNamePreparator names(L"_", L"_");
    auto a = names.newNamespace(), b = names.newNamespace();
    auto prep = mdrx::EncodePreparator::create(true, names, b, a, nullptr);
    for (size_t i = 0; i < gc.getInitialShapeCount(); ++i) {
        auto it = mdrx::LeafIterator::create(gc, i);
        for (auto leaf = it->getNext(); leaf; leaf = it->getNext())
            prep->add(gc.getCache(), leaf, gc.getInitialShape(i)->getAttributeMap(), {});
    }
    std::vector<mdrx::EncodePreparator::FinalizedInstance> prepared;
    prep->fetchFinalizedInstances(prepared, defaultFlags(), nullptr);
    size_t polygons = 0;
    for (auto const& inst : prepared)
        for (auto const& m : inst.getGeometry()->getMeshes())
            polygons += m->getFaceCount();
    if (instances != nullptr)
        *instances = std::move(prepared);
    return polygons;
}

// One export of `startShapes` start shapes into `folder` (which must not hold files of an earlier
// run, so that no phase pays for replacing them). With `measureGeometry` the final geometry is
// prepared once more, for the polygon count and for Assimp.
Phases run(size_t startShapes, fs::path const& folder, bool measureGeometry) {
    Phases p;
    p.startShapes = startShapes;
    mdrx::GenerateContext gc;
    mdrhost::buildSyntheticCity(startShapes, gc);
    if (measureGeometry)
        p.polygons = preparedPolygons(gc, &p.instances);

    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> ob(mdr::AttributeMapBuilder::create());
    ob->setString(L"outputPath", folder.wstring().c_str());
    ob->setInt(L"memoryBudget", 0);
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> options(ob->createAttributeMap());
    mdr::Status st = mdr::STATUS_OK;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> callbacks(mdr::FileOutputCallbacks::create(
        folder.wstring().c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE, nullptr, &st));
    FBXEncoder encoder(FBXEncoder::ID, options.get(), callbacks.get());
    encoder.init(gc);
    auto timed = std::make_shared<TimedPreparator>(encoder.getContext()->encodePreparator);
    encoder.getContext()->encodePreparator = timed;
    double t = now();
    for (size_t i = 0; i < gc.getInitialShapeCount(); ++i)
        encoder.encode(gc, i);
    p.generate = now() - t;

    FBXEncoder::Context& c = *encoder.getContext();
    t = now();
    encoder.updateScene(c, gc, nullptr);
    p.prepare = timed->fetchSeconds;
    p.build = now() - t - p.prepare;

    // The library's own write of the same scene to a file, with the encoder's export settings.
    {
        fbxsdk::FbxIOSettings* settings = fbxsdk::FbxIOSettings::Create(c.file->fbxManager.manager, "IOSRoot");
        fbxsdk::FbxExporter* exporter = fbxsdk::FbxExporter::Create(c.file->fbxManager.manager, "");
        bench::FbxFileStream stream("wb");
        std::string path = (folder / "library.fbx").string();
        t = now();
        exporter->Initialize(&stream, path.data(), -1, settings);
        exporter->Export(c.file->scene);
        p.libraryWrite = now() - t;
        exporter->Destroy();
        settings->Destroy();
    }
    t = now();
    encoder.writeScene(c, nullptr);
    p.write = now() - t;
    encoder.finish(gc);
    p.fileMB = fs::file_size(folder / "base_name.fbx") / 1e6;
    return p;
}

// `runs` exports of the same city, each into a folder of its own; every phase keeps its shortest
// time, which is the least disturbed by other work on the machine. The first run also measures the
// final geometry when asked.
Phases bestOf(int runs, size_t startShapes, fs::path const& folder, bool measureGeometry) {
    Phases best;
    for (int r = 0; r < runs; ++r) {
        fs::path const runFolder = folder / ("run_" + std::to_string(startShapes) + "_" + std::to_string(r));
        fs::create_directories(runFolder);
        Phases p = run(startShapes, runFolder, measureGeometry && r == 0);
        if (r == 0) {
            best = std::move(p);
            continue;
        }
        best.generate = std::min(best.generate, p.generate);
        best.prepare = std::min(best.prepare, p.prepare);
        best.build = std::min(best.build, p.build);
        best.write = std::min(best.write, p.write);
        best.libraryWrite = std::min(best.libraryWrite, p.libraryWrite);
    }
    return best;
}

// The final geometry as an Assimp scene: one node per instance, meshes shared where instances share them.
double assimpExport(std::vector<mdrx::EncodePreparator::FinalizedInstance> const& instances, std::string const& path,
                    double& mb) {
    auto scene = std::make_unique<aiScene>();
    std::vector<aiMesh*> meshes;
    std::vector<aiNode*> nodes;
    std::map<mdrx::Mesh const*, unsigned> known;
    std::vector<std::vector<unsigned>> nodeMeshes;
    for (auto const& inst : instances) {
        std::vector<unsigned> ids;
        for (auto const& m : inst.getGeometry()->getMeshes()) {
            auto k = known.find(m.get());
            if (k != known.end()) {
                ids.push_back(k->second);
                continue;
            }
            auto* am = new aiMesh();
            std::vector<double> const& v = m->getVertexCoords();
            am->mNumVertices = static_cast<unsigned>(v.size() / 3);
            am->mVertices = new aiVector3D[am->mNumVertices];
            for (unsigned i = 0; i < am->mNumVertices; ++i)
                am->mVertices[i] = aiVector3D(float(v[3 * i]), float(v[3 * i + 1]), float(v[3 * i + 2]));
            am->mNumFaces = m->getFaceCount();
            am->mFaces = new aiFace[am->mNumFaces];
            for (unsigned f = 0; f < am->mNumFaces; ++f) {
                am->mFaces[f].mNumIndices = m->getFaceVertexCount(f);
                am->mFaces[f].mIndices = new unsigned[am->mFaces[f].mNumIndices];
                for (unsigned i = 0; i < am->mFaces[f].mNumIndices; ++i)
                    am->mFaces[f].mIndices[i] = m->getFaceVertexIndices(f)[i];
            }
            am->mMaterialIndex = 0;
            known[m.get()] = static_cast<unsigned>(meshes.size());
            ids.push_back(static_cast<unsigned>(meshes.size()));
            meshes.push_back(am);
        }
        nodeMeshes.push_back(ids);
    }
    scene->mRootNode = new aiNode("root");
    scene->mRootNode->mNumChildren = static_cast<unsigned>(instances.size());
    scene->mRootNode->mChildren = new aiNode*[instances.size()];
    for (size_t i = 0; i < instances.size(); ++i) {
        auto* n = new aiNode("instance" + std::to_string(i));
        auto const& m = instances[i].getTransformation();
        n->mTransformation =
            aiMatrix4x4(float(m[0]), float(m[4]), float(m[8]), float(m[12]), float(m[1]), float(m[5]), float(m[9]),
                        float(m[13]), float(m[2]), float(m[6]), float(m[10]), float(m[14]), 0, 0, 0, 1);
        n->mNumMeshes = static_cast<unsigned>(nodeMeshes[i].size());
        n->mMeshes = new unsigned[n->mNumMeshes];
        std::copy(nodeMeshes[i].begin(), nodeMeshes[i].end(), n->mMeshes);
        n->mParent = scene->mRootNode;
        scene->mRootNode->mChildren[i] = n;
    }
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial() };
    Assimp::Exporter exporter;
    double t = now();
    exporter.Export(scene.get(), "fbx", path);
    double const seconds = now() - t;
    mb = fs::exists(path) ? fs::file_size(path) / 1e6 : 0.0;
    return seconds;
}

// Polygons per start shape after the host's preparation with the default options.
double polygonsPerLot() {
    mdrx::GenerateContext gc;
    size_t const lots = 500;
    mdrhost::buildSyntheticCity(lots, gc);
    return static_cast<double>(preparedPolygons(gc, nullptr)) / lots;
}

double total(Phases const& p) {
    return p.generate + p.prepare + p.build + p.write;
}

// One mdr-host export of the synthetic city under a memory budget, in a folder of its own.
struct BudgetRun {
    size_t files = 0;
    double seconds = 0;
    double peakMB = 0;
};

// budget < 0: the encoder's default options.
BudgetRun hostRun(size_t lots, int budget, fs::path const& folder) {
    BudgetRun r;
    fs::path const out = folder / ("budget_" + std::to_string(budget));
    fs::create_directories(out);
    std::string const count = std::to_string(lots);
    std::string const outArg = out.string();
    std::string const option = "memoryBudget=" + std::to_string(budget);
    char const* argv[] = {MDR_HOST_PATH,  "export", "--synthetic",  count.c_str(), "--output",
                          outArg.c_str(), "-o",     option.c_str(), nullptr};
    if (budget < 0)
        argv[6] = nullptr;
    // The host's listing of what it wrote goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    double const t = now();
    int status = -1;
    if (posix_spawn(&pid, MDR_HOST_PATH, &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        r.seconds = now() - t;
        r.peakMB = usage.ru_maxrss / 1024.0;
        for (fs::directory_iterator it(out), end; it != end; ++it)
            r.files += it->path().extension() == ".fbx";
    }
    posix_spawn_file_actions_destroy(&actions);
    if (budget >= 0)
        std::printf("  memory budget %3d MB: %zu files, %.2f s, peak memory %.0f MB (exit %d)\n", budget, r.files,
                    r.seconds, r.peakMB, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        std::printf("  mdr-host failed (status %d)\n", status);
    boost::system::error_code ec;
    fs::remove_all(out, ec);
    return r;
}

} // namespace

int main() {
    mdrx::ExtensionManager::instance(); // the host's own texture encoders
    fs::path const folder = fs::temp_directory_path() / fs::unique_path("mdr-export-bench-%%%%-%%%%");
    fs::create_directories(folder);
    double const perLot = std::max(polygonsPerLot(), 1.0);
    auto lotsFor = [perLot](double polygons) { return static_cast<size_t>(std::ceil(polygons / perLot)); };
    size_t const lots = lotsFor(1e6);
    std::printf("synthetic city: about %.1f polygons per start shape after preparation; %zu start shapes\n", perLot,
                lots);

    // 5,000,000 polygons under memory budgets of 100 and 20 MB, as mdr-host runs it; the run under
    // 1 MB, whose files hold little more than one start shape each, gives the fixed base. These
    // runs come first: a process started from this one begins with the peak this one has reached.
    size_t const lots5 = lotsFor(5e6);
    std::printf("\nmdr-host export of %zu start shapes (~5,000,000 polygons) under a memory budget:\n", lots5);
    BudgetRun const base = hostRun(lots5, 1, folder);
    for (int budget : {100, 20}) {
        BudgetRun const r = hostRun(lots5, budget, folder);
        std::printf("  budget %3d MB: peak - base = %.0f MB = %.2f x budget (goal <= 2.3)\n", budget,
                    r.peakMB - base.peakMB, (r.peakMB - base.peakMB) / budget);
    }

    // The whole mdr-host export with the encoder's default options, per polygon, at three sizes;
    // each size runs three times, interleaved, and keeps its median.
    std::printf("\nmdr-host export --synthetic N, default options (median of 3 interleaved runs):\n");
    double const sizes[] = {0.2e6, 2e6, 10e6};
    std::vector<std::vector<BudgetRun>> hostRuns(3);
    for (int r = 0; r < 3; ++r)
        for (size_t k = 0; k < 3; ++k)
            hostRuns[k].push_back(hostRun(lotsFor(sizes[k]), -1, folder));
    double perPolygon[3];
    for (size_t k = 0; k < 3; ++k) {
        auto& v = hostRuns[k];
        std::sort(v.begin(), v.end(), [](BudgetRun const& a, BudgetRun const& b) { return a.seconds < b.seconds; });
        double const polygons = lotsFor(sizes[k]) * perLot;
        perPolygon[k] = v[1].seconds / polygons * 1e6;
        std::printf(
            "  %5.1f M polygons (%6zu start shapes): %6.2f s (%.2f .. %.2f), %.3f us per polygon (goal <= 1.0), "
            "%zu files, peak memory %.0f MB\n",
            polygons / 1e6, lotsFor(sizes[k]), v[1].seconds, v[0].seconds, v[2].seconds, perPolygon[k], v[1].files,
            v[1].peakMB);
    }
    std::printf("  per polygon, 10 M / 0.2 M = %.2f (linear: about 1)\n", perPolygon[2] / perPolygon[0]);

    int const runs = 3;
    Phases const big = bestOf(runs, lots, folder, true);
    std::printf("\nexport of %zu start shapes, %zu polygons after preparation, one binary file of %.1f MB "
                "(each phase the best of %d runs)\n",
                big.startShapes, big.polygons, big.fileMB, runs);
    std::printf("  leaves into the encode preparator  %7.3f s\n", big.generate);
    std::printf("  host preparation (fetch)           %7.3f s\n", big.prepare);
    std::printf("  scene building                     %7.3f s\n", big.build);
    std::printf("  writing through the host callbacks %7.3f s\n", big.write);
    std::printf("  FBX library's own write, same scene %6.3f s\n", big.libraryWrite);
    double const ratio = (big.build + big.write) / big.libraryWrite;
    std::printf("  (scene building + writing) / library write = %.2f (goal <= 1.5)\n", ratio);
    std::printf("  host preparation / (scene building + writing) = %.2f (goal <= 1)\n",
                big.prepare / (big.build + big.write));

    double assimpMB = 0;
    double const assimp = assimpExport(big.instances, (folder / "assimp.fbx").string(), assimpMB);
    std::printf("\nAssimp FBX exporter, same final geometry: %.3f s, %.1f MB\n", assimp, assimpMB);
    std::printf(
        "  Assimp / our write = %.2f; Assimp / (scene building + writing) = %.2f; size ratio ours/Assimp = %.2f\n",
        assimp / big.write, assimp / (big.build + big.write), big.fileMB / assimpMB);

    Phases const small = bestOf(runs, lots / 10, folder, false);
    std::printf("\nlinearity: %zu start shapes %.3f s, %zu start shapes %.3f s, ratio %.2f (goal <= 11)\n",
                small.startShapes, total(small), big.startShapes, total(big), total(big) / total(small));

    boost::system::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
