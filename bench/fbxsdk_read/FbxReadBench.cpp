// Writes a binary FBX file of 1,000,000 quads (normals per corner, one indexed UV set) with the
// library's writer, then reads it with FbxImporter (Initialize and Import through an FbxStream on
// the file) and with Assimp (ReadFile, no post-processing), and prints time, peak memory and the
// two ratios. Each read runs in a fresh process (this program started again), so that neither
// reader finds memory the other (or an earlier read) left behind; its peak memory is that
// process's peak resident size. The file is read once before, so both find it in the page cache.
// The readers take turns for a number of runs (argument 1, default 5), and the figures are the
// medians, so that one disturbed run does not decide them.

#include "../support/ChildRun.h"
#include "../support/FbxFileStream.h"
#include "../support/GridFile.h"

#include <fbxsdk.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace fbxsdk;

namespace {

// These count quads; there is one more point than quads in each direction, so 1001 x 1001 =
// 1,002,001 control points.
constexpr int kColumns = 1000, kRows = 1000; // 1,000,000 quads
const char* kPath = "/tmp/fbxsdk_read_bench.fbx";

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool WriteFile() {
    return bench::WriteGridFile(kPath, kColumns, kRows);
}

// What one child reports. The defaults, with ok false, are what Measure returns when no child
// could be started; corners serves as a cheap checksum between the two readers.
struct Result {
    double seconds = 0, peakMB = 0;
    double initialize = 0, import = 0; // ours only: the two phases
    bool ok = false;
    long long corners = 0;
};

// In the child: reads the file and prints "seconds corners initialize import".
int ReadOurs() {
    // The clock starts before the manager exists, so the total also holds the library's setup and
    // is a little more than initialize plus import.
    const double t0 = Now();
    FbxManager* m = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(m, "");
    FbxImporter* importer = FbxImporter::Create(m, "");
    bench::FbxFileStream stream("rb");
    const double t1 = Now();
    // A format of -1 leaves it to the library to detect the file's format.
    bool ok = importer->Initialize(&stream, const_cast<char*>(kPath), -1, nullptr);
    const double t2 = Now();
    ok = ok && importer->Import(scene);
    const double seconds = Now() - t0, initialize = t2 - t1, import = Now() - t2;
    // Sums polygon corners and stored normals: 4,000,000 + 4,000,000 = 8,000,000 for the file
    // written above. It is counted after the clock has stopped.
    long long corners = 0;
    if (!ok)
        std::fprintf(stderr, "FbxImporter failed: %s\n", importer->GetStatus().GetErrorString());
    else if (FbxNode* node = scene->GetRootNode()->FindChild("gridNode"))
        if (FbxMesh* mesh = node->GetMesh())
            corners = mesh->GetPolygonVertexCount() + mesh->GetElementNormal(0)->GetDirectArray().GetCount();
    std::printf("%.6f %lld %.6f %.6f\n", seconds, corners, initialize, import);
    m->Destroy();
    return ok ? 0 : 1;
}

int ReadAssimp() {
    const double t0 = Now();
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(kPath, 0);
    const double seconds = Now() - t0;
    if (!scene) {
        std::fprintf(stderr, "Assimp failed: %s\n", importer.GetErrorString());
        return 1;
    }
    // Each vertex counts twice, for its position and its normal, to be comparable with the sum in
    // ReadOurs: 4,000,000 vertices, one per corner, give 8,000,000. Just two numbers are printed,
    // as there are no separate phases here.
    std::printf("%.6f %lld\n", seconds, scene->mNumMeshes > 0 ? 2LL * scene->mMeshes[0]->mNumVertices : 0LL);
    return 0;
}

// Runs this program again for one reader; its peak memory is the child's peak resident size.
Result Measure(const char* self, const char* reader) {
    Result r;
    const bench::ChildResult child = bench::RunChild({self, reader});
    r.ok = child.ok &&
           std::sscanf(child.out.c_str(), "%lf %lld %lf %lf", &r.seconds, &r.corners, &r.initialize, &r.import) >= 2;
    r.peakMB = child.peakMB;
    return r;
}

template <class Get> bench::Spread Over(const std::vector<Result>& runs, Get get) {
    return bench::SpreadOf(runs, get);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "ours") == 0 || std::strcmp(argv[1], "assimp") == 0))
        return std::strcmp(argv[1], "ours") == 0 ? ReadOurs() : ReadAssimp();
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    if (!WriteFile())
        return 1;
    struct stat st {};
    stat(kPath, &st);
    std::printf("file: %s, %.1f MB, %d quads; %d runs of each reader, medians [lowest, highest]\n", kPath,
                st.st_size / 1e6, kColumns * kRows, runs);
    const std::string selfPath = bench::SelfPath();
    const char* self = selfPath.c_str();
    Measure(self, "ours"); // brings the file into the page cache
    std::vector<Result> ours, assimp;
    bool ok = true;
    for (int k = 0; k < runs; ++k) {
        ours.push_back(Measure(self, "ours"));
        assimp.push_back(Measure(self, "assimp"));
        ok = ok && ours.back().ok && assimp.back().ok && ours.back().corners == assimp.back().corners;
    }
    const bench::Spread ourTime = Over(ours, [](const Result& r) { return r.seconds; });
    const bench::Spread ourPeak = Over(ours, [](const Result& r) { return r.peakMB; });
    const bench::Spread initialize = Over(ours, [](const Result& r) { return r.initialize; });
    const bench::Spread import = Over(ours, [](const Result& r) { return r.import; });
    const bench::Spread theirTime = Over(assimp, [](const Result& r) { return r.seconds; });
    const bench::Spread theirPeak = Over(assimp, [](const Result& r) { return r.peakMB; });
    std::vector<Result> ratios(ours.size());
    for (size_t k = 0; k < ours.size(); ++k)
        ratios[k].seconds = assimp[k].seconds / ours[k].seconds;
    const bench::Spread ratio = Over(ratios, [](const Result& r) { return r.seconds; });
    std::printf("%-22s %25s %26s\n", "reader", "seconds", "peak MB");
    auto row = [](const char* name, const bench::Spread& t, const bench::Spread* peak) {
        std::printf("%-22s %8.3f [%6.3f, %6.3f]", name, t.median, t.low, t.high);
        if (peak)
            std::printf(" %8.1f [%6.1f, %6.1f]", peak->median, peak->low, peak->high);
        std::printf("\n");
    };
    row("FbxImporter", ourTime, &ourPeak);
    row("  Initialize (read)", initialize, nullptr);
    row("  Import (decode)", import, nullptr);
    row("Assimp ReadFile", theirTime, &theirPeak);
    std::printf("speed ratio (Assimp time / ours): %.2f (per run: %.2f to %.2f)\n", theirTime.median / ourTime.median,
                ratio.low, ratio.high);
    std::printf("memory ratio (our peak / Assimp's): %.2f\n", ourPeak.median / theirPeak.median);
    if (!ok)
        std::printf("a read failed, or the readers disagree on the corner count\n");
    if (!getenv("FBXSDK_READ_BENCH_KEEP"))
        std::remove(kPath);
    return ok ? 0 : 1;
}
