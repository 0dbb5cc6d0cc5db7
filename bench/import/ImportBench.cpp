// The import of two large files, each read three ways in fresh processes: the FBX library alone
// (FbxImporter Initialize and Import through an FbxStream on the file), the whole decode through
// the host (DataBackend::resolveGeometry with the FBX plug-in loaded, the path of `mdr-host
// import` without the printing), and Assimp's ReadFile without post-processing. The files:
//  - grid: 1,000,000 quads in one mesh, normals per corner and one indexed UV set, written with
//    the FBX library (as in the read benchmark);
//  - city: the host's synthetic city of 1750 lots (about 1.05 M polygons in 10,500 mesh nodes
//    that share 3,500 meshes), written by `mdr-host export --synthetic 1750`.
// The three take turns for a number of runs (argument 1, default 5); the figures are medians with
// their range. Each child's peak memory is its own peak resident size. A spawned child's peak starts
// from the size of the process it was spawned from, so the files are written by children too and
// this process stays small.
//
// `import_bench --scaling [RUNS [LARGEST]]` decodes the city at about 0.2, 2 and 10 M polygons (or
// up to LARGEST millions) and prints time and memory per polygon. A size is skipped when the
// memory it would need (judged from the size before) is not available.

#include "../support/ChildRun.h"
#include "../support/FbxFileStream.h"
#include "../support/GridFile.h"

#include "mdr/Cache.h"
#include "mdrx/DataBackend.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/Geometry.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/URI.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <boost/filesystem.hpp>
#include <fbxsdk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const char* const kFolder = "/tmp/import_bench";
constexpr int kGridSide = 1000; // 1,000,000 quads
constexpr int kCityLots = 1750; // about 1.05 M polygons
constexpr double kLotPolygons = 599.3;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- the children: each reads one file and prints "seconds polygons" ----

long long LibraryPolygons(fbxsdk::FbxNode* node) {
    long long n = 0;
    if (fbxsdk::FbxMesh* mesh = node->GetMesh())
        n += mesh->GetPolygonCount();
    for (int i = 0; i < node->GetChildCount(); ++i)
        n += LibraryPolygons(node->GetChild(i));
    return n;
}

int ReadLibrary(const char* path) {
    const double t0 = Now();
    fbxsdk::FbxManager* m = fbxsdk::FbxManager::Create();
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(m, "");
    fbxsdk::FbxImporter* importer = fbxsdk::FbxImporter::Create(m, "");
    bench::FbxFileStream stream("rb");
    const bool ok = importer->Initialize(&stream, const_cast<char*>(path), -1, nullptr) && importer->Import(scene);
    const double seconds = Now() - t0;
    if (!ok) {
        std::fprintf(stderr, "FbxImporter failed: %s\n", importer->GetStatus().GetErrorString());
        return 1;
    }
    std::printf("%.6f %lld\n", seconds, LibraryPolygons(scene->GetRootNode()));
    return 0;
}

int ReadHost(const char* path) {
    mdrx::ExtensionManager::instance().loadPlugin(MDR_FBX_PLUGIN);
    auto const uri =
        mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(fs::absolute(path).lexically_normal().wstring()));
    mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache(mdr::Cache::create());
    std::wstring warnings;
    const double t0 = Now();
    std::shared_ptr<mdrx::Geometry> geometry;
    try {
        geometry = mdrx::DataBackend::resolveGeometry(cache.get(), uri->wstring(), nullptr, &warnings);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "decode failed: %s\n", e.what());
        return 1;
    }
    const double seconds = Now() - t0;
    long long polygons = 0;
    for (auto const& mesh : geometry->getMeshes())
        polygons += mesh->getFaceCount();
    std::printf("%.6f %lld\n", seconds, polygons);
    return 0;
}

long long AssimpPolygons(const aiScene* scene, const aiNode* node) {
    long long n = 0;
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
        n += scene->mMeshes[node->mMeshes[i]]->mNumFaces;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        n += AssimpPolygons(scene, node->mChildren[i]);
    return n;
}

int ReadAssimp(const char* path) {
    const double t0 = Now();
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    const double seconds = Now() - t0;
    if (!scene) {
        std::fprintf(stderr, "Assimp failed: %s\n", importer.GetErrorString());
        return 1;
    }
    std::printf("%.6f %lld\n", seconds, AssimpPolygons(scene, scene->mRootNode));
    return 0;
}

// ---- the parent ----

struct Run {
    bool ok = false;
    double seconds = 0, peakMB = 0;
    long long polygons = 0;
};

Run Measure(const std::string& self, const char* reader, const std::string& file) {
    const bench::ChildResult child = bench::RunChild({self, reader, file});
    Run r;
    r.ok = child.ok && std::sscanf(child.out.c_str(), "%lf %lld", &r.seconds, &r.polygons) == 2;
    r.peakMB = child.peakMB;
    return r;
}

// The city of `lots` lots written by the host; answers the file's path (empty on failure).
std::string WriteCity(int lots) {
    const fs::path folder = fs::path(kFolder) / ("city" + std::to_string(lots));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bench::ChildResult r =
        bench::RunChild({MDR_HOST_PATH, "--log-level", "5", "export", "--synthetic", std::to_string(lots), "--output",
                         folder.string(), "-o", "baseName=city"});
    if (!r.ok)
        return {};
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".fbx")
            return e.path().string();
    return {};
}

double MemAvailableMB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    double kb = 0;
    while (in >> key >> kb) {
        if (key == "MemAvailable:")
            return kb / 1024;
        in.ignore(256, '\n');
    }
    return 0;
}

struct Figures {
    bench::Spread seconds, peak;
    long long polygons = 0;
    bool ok = true;
};

Figures Summarize(const std::vector<Run>& runs) {
    Figures f;
    f.seconds = bench::SpreadOf(runs, [](const Run& r) { return r.seconds; });
    f.peak = bench::SpreadOf(runs, [](const Run& r) { return r.peakMB; });
    for (const Run& r : runs) {
        f.ok = f.ok && r.ok;
        f.polygons = r.polygons;
    }
    return f;
}

// The per-run ratio a / b of one figure, as median and range.
template <class Get> bench::Spread Ratio(const std::vector<Run>& a, const std::vector<Run>& b, Get get) {
    std::vector<double> v;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (get(b[i]) > 0)
            v.push_back(get(a[i]) / get(b[i]));
    return bench::SpreadOf(std::move(v));
}

void Row(const char* name, const Figures& f) {
    std::printf("  %-22s %7.3f s [%6.3f, %6.3f]   %8.1f MB [%7.1f, %7.1f]   %lld polygons%s\n", name, f.seconds.median,
                f.seconds.low, f.seconds.high, f.peak.median, f.peak.low, f.peak.high, f.polygons,
                f.ok ? "" : "   (a run failed)");
}

void Goal(const char* what, const bench::Spread& value, bool atMost, double limit, bool& all) {
    const bool met = atMost ? value.median <= limit : value.median >= limit;
    all = all && met;
    std::printf("  %-58s %6.2f [%5.2f, %5.2f]  goal %s %.1f: %s\n", what, value.median, value.low, value.high,
                atMost ? "<=" : ">=", limit, met ? "met" : "NOT met");
}

// One file read the three ways, `runs` times in turn; prints the figures and the goals.
bool Compare(const std::string& self, const char* title, const std::string& file, int runs, double libraryOverAssimp) {
    Measure(self, "library", file); // the file into the page cache
    std::vector<Run> library, host, assimp;
    for (int k = 0; k < runs; ++k) {
        library.push_back(Measure(self, "library", file));
        host.push_back(Measure(self, "host", file));
        assimp.push_back(Measure(self, "assimp", file));
    }
    const Figures l = Summarize(library), h = Summarize(host), a = Summarize(assimp);
    std::printf("%s: %s, %.1f MB\n", title, file.c_str(), fs::file_size(file) / 1e6);
    Row("library read", l);
    Row("end to end (host)", h);
    Row("Assimp ReadFile", a);
    auto seconds = [](const Run& r) { return r.seconds; };
    auto peak = [](const Run& r) { return r.peakMB; };
    bool all = l.ok && h.ok && a.ok;
    Goal("end-to-end time / library read time", Ratio(host, library, seconds), true, 1.5, all);
    Goal("end-to-end peak / library read peak", Ratio(host, library, peak), true, 2.0, all);
    Goal("Assimp time / end-to-end time", Ratio(assimp, host, seconds), false, 1.5, all);
    Goal("Assimp time / library read time", Ratio(assimp, library, seconds), false, libraryOverAssimp, all);
    std::printf("  memory: Assimp peak / end-to-end peak %.2f, Assimp peak / library read peak %.2f\n",
                a.peak.median / h.peak.median, a.peak.median / l.peak.median);
    if (l.polygons != h.polygons || h.polygons != a.polygons) {
        std::printf("  the readers disagree on the polygon count\n");
        all = false;
    }
    return all;
}

int Scaling(const std::string& self, int runs, double largest) {
    std::printf("the city at three sizes, %d runs each, medians [lowest, highest]\n", runs);
    std::printf("  %-10s %12s %10s %10s %12s %12s %12s\n", "polygons", "decode s", "peak MB", "us/polygon",
                "KB/polygon", "library s", "library MB");
    double firstPerPolygon = 0, lastKB = 0;
    bool all = true;
    for (double millions : {0.2, 2.0, 10.0}) {
        if (millions > largest)
            break;
        const int lots = static_cast<int>(millions * 1e6 / kLotPolygons + 0.5);
        const double need = lastKB * millions * 1e6 / 1024 * 1.3 + 500;
        if (lastKB > 0 && MemAvailableMB() < need) {
            std::printf("  %-10.1fM skipped: it would need about %.0f MB, %.0f MB are available\n", millions, need,
                        MemAvailableMB());
            all = false;
            continue;
        }
        const std::string file = WriteCity(lots);
        if (file.empty()) {
            std::printf("  %.1f M: the city could not be written\n", millions);
            return 1;
        }
        Measure(self, "library", file);
        std::vector<Run> host, library;
        for (int k = 0; k < runs; ++k) {
            library.push_back(Measure(self, "library", file));
            host.push_back(Measure(self, "host", file));
        }
        const Figures h = Summarize(host), l = Summarize(library);
        const double polygons = static_cast<double>(h.polygons);
        const double perPolygon = h.seconds.median / polygons * 1e6;
        lastKB = h.peak.median * 1024 / polygons;
        if (firstPerPolygon == 0)
            firstPerPolygon = perPolygon;
        std::printf("  %-10lld %12.3f %10.1f %10.3f %12.3f %12.3f %12.1f   time per polygon %.2fx the first%s\n",
                    h.polygons, h.seconds.median, h.peak.median, perPolygon, lastKB, l.seconds.median, l.peak.median,
                    perPolygon / firstPerPolygon, h.ok && l.ok ? "" : "  (a run failed)");
        all = all && h.ok && l.ok;
        if (millions == 10.0) {
            std::printf("  goal: time per polygon within 15 %% of the first: %s; memory <= 0.3 KB per polygon: %s\n",
                        perPolygon <= firstPerPolygon * 1.15 ? "met" : "NOT met", lastKB <= 0.3 ? "met" : "NOT met");
        }
        if (!getenv("IMPORT_BENCH_KEEP"))
            fs::remove_all(fs::path(file).parent_path());
    }
    return all ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "grid") == 0)
        return bench::WriteGridFile(argv[2], kGridSide, kGridSide) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "library") == 0)
        return ReadLibrary(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "host") == 0)
        return ReadHost(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "assimp") == 0)
        return ReadAssimp(argv[2]);
    const std::string self = bench::SelfPath();
    fs::create_directories(kFolder);
    if (argc > 1 && std::strcmp(argv[1], "--scaling") == 0)
        return Scaling(self, std::max(1, argc > 2 ? std::atoi(argv[2]) : 3), argc > 3 ? std::atof(argv[3]) : 10.0);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);

    const std::string grid = (fs::path(kFolder) / "grid.fbx").string();
    if (!bench::RunChild({self, "grid", grid}).ok) {
        std::printf("the grid could not be written\n");
        return 1;
    }
    const std::string city = WriteCity(kCityLots);
    if (city.empty()) {
        std::printf("the city could not be written\n");
        return 1;
    }
    std::printf("%d runs of each reader per file, taking turns; medians [lowest, highest]\n", runs);
    // The library read goals against Assimp: no loss on the grid (2.3x before), 4x on the city.
    bool ok = Compare(self, "grid", grid, runs, 2.3);
    ok = Compare(self, "city", city, runs, 4.0) && ok;
    if (!getenv("IMPORT_BENCH_KEEP"))
        fs::remove_all(kFolder);
    return ok ? 0 : 1;
}
