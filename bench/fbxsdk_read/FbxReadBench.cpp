// Writes a binary FBX file of 1,000,000 quads (normals per corner, one indexed UV set) with the
// library's writer, then reads it with FbxImporter (Initialize and Import through an FbxStream on
// the file) and with Assimp (ReadFile, no post-processing), and prints time, peak memory and the
// two ratios. Each read runs in a fresh process (this program started again), so that neither
// reader finds memory the other (or an earlier read) left behind; its peak memory is that
// process's peak resident size. The file is read once before, so both find it in the page cache.
// The readers take turns for a number of runs (argument 1, default 5), and the figures are the
// medians, so that one disturbed run does not decide them.

#include "../support/FbxFileStream.h"

#include <fbxsdk.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One executable plays two roles, chosen in main by its first argument: the parent writes the grid
// file and collects figures, while a child started with "ours" or "assimp" reads the file once and
// prints a line of numbers. Measure ties them together by starting the child with its standard
// output on a pipe and parsing that line into a Result. The print formats of ReadOurs and
// ReadAssimp must therefore match the sscanf in Measure. The collected Results are reduced by Over
// to a median with its range, and the corner counts show whether both readers saw the same mesh.
extern char** environ;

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

// A formula rather than a table, so it also has values just outside the grid; the normals at the
// border ask for x = -1 and x = 1001.
double Height(int x, int y) {
    return std::sin(x * 0.05) * std::cos(y * 0.07) * 3.0;
}

bool WriteFile() {
    FbxManager* m = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(m, "read_bench");
    FbxMesh* mesh = FbxMesh::Create(m, "grid");
    mesh->CreateLayer();
    FbxLayerElementMaterial* material = FbxLayerElementMaterial::Create(mesh, "");
    // With eAllSame the single index 0 covers the whole mesh and refers to the first material of
    // the node, which is added further down.
    material->SetMappingMode(FbxLayerElement::eAllSame);
    material->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    material->GetIndexArray().Add(0);
    mesh->GetLayer(0)->SetMaterials(material);
    // Points per row, 1001. A point's index is y * width + x, and the corner code below reverses
    // that formula.
    const int width = kColumns + 1;
    mesh->InitControlPoints(width * (kRows + 1));
    FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, "uvSet0");
    uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            // Control points and UVs are added in the same order, so one index v serves both. The
            // index array of the UVs can then simply repeat the corner indices.
            mesh->GetControlPoints()[y * width + x] = FbxVector4(x * 0.1, y * 0.1, Height(x, y));
            uv->GetDirectArray().Add(FbxVector2(x / double(kColumns), y / double(kRows)));
        }
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerElement::eDirect);
    mesh->ReservePolygonCount(kColumns * kRows);
    mesh->ReservePolygonVertexCount(4 * kColumns * kRows);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            // The quad's lowest corner; the four indices run around the quad. For x = 2, y = 1: a
            // = 1003 and the corners are 1003, 1004, 2005, 2004.
            const int a = y * width + x;
            mesh->BeginPolygon();
            for (int v : {a, a + 1, a + width + 1, a + width}) {
                mesh->AddPolygon(v);
                uv->GetIndexArray().Add(v);
                // Recovers the grid position from the index: 2005 % 1001 = 3 and 2005 / 1001 = 2.
                const int vx = v % width, vy = v / width;
                // Central difference: points lie 0.1 apart, so the neighbours on both sides are
                // 0.2 apart.
                const double dx = (Height(vx + 1, vy) - Height(vx - 1, vy)) / 0.2,
                             dy = (Height(vx, vy + 1) - Height(vx, vy - 1)) / 0.2,
                             len = std::sqrt(dx * dx + dy * dy + 1);
                // The normal of the surface z = h(x, y) is (-dx, -dy, 1) scaled to length 1; len
                // is at least 1, so the division is defined. With eDirect there is no index array,
                // so one normal must be added per corner, in the order of AddPolygon: 4,000,000 in
                // total.
                normals->GetDirectArray().Add(FbxVector4(-dx / len, -dy / len, 1 / len, 1.0));
            }
            mesh->EndPolygon();
        }
    mesh->GetLayer(0)->SetNormals(normals);
    mesh->GetLayer(0)->SetUVs(uv, FbxLayerElement::eTextureDiffuse);
    FbxNode* node = FbxNode::Create(m, "gridNode");
    node->AddNodeAttribute(mesh);
    node->AddMaterial(FbxSurfaceLambert::Create(m, "grid_mat"));
    scene->GetRootNode()->AddChild(node);
    bench::FbxFileStream stream("wb");
    FbxExporter* exporter = FbxExporter::Create(m, "");
    const int writer = m->GetIOPluginRegistry()->FindWriterIDByDescription("FBX binary (*.fbx)");
    // Export is skipped when Initialize fails. The stream is a local object that lives until the
    // function returns, so it is still there when the manager destroys the exporter.
    const bool ok = exporter->Initialize(&stream, const_cast<char*>(kPath), writer, nullptr) && exporter->Export(scene);
    if (!ok)
        std::printf("writing failed: %s\n", exporter->GetStatus().GetErrorString());
    // Takes the scene, mesh and exporter with it, so the error string has to be printed before
    // this.
    m->Destroy();
    return ok;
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
    int out[2];
    if (pipe(out) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, so a plain printf in the
    // child reaches the parent.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(reader), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end before reading; while it stays open, read would
    // not report the end of the data and the loop below would hang.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    // The buffer starts zeroed and one byte is held back from read, so the text is terminated for
    // sscanf.
    char text[128] = {};
    ssize_t got = 0, n;
    // Reads until the child closes its end, since a pipe may deliver the line in several parts.
    while ((n = read(out[0], text + got, sizeof text - 1 - static_cast<size_t>(got))) > 0)
        got += n;
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 returns the usage of this one child, which a sum over all children would not show.
    wait4(pid, &status, 0, &usage);
    // Two parsed fields are enough because ReadAssimp prints two; initialize and import then keep
    // their 0.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text, "%lf %lld %lf %lf", &r.seconds, &r.corners, &r.initialize, &r.import) >= 2;
    // Linux reports ru_maxrss in units of 1024 bytes.
    r.peakMB = usage.ru_maxrss / 1024.0;
    return r;
}

// Takes a copy because it sorts. {9, 1, 2} gives 2, {9, 1, 2, 4} gives (2 + 4) / 2 = 3, and an
// empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of one figure over the runs, with its range.
struct Spread {
    double median, low, high;
};
// `get` picks the figure out of a Result. The list must not be empty, because the lowest and
// highest elements are dereferenced; main ensures this with at least one run.
template <class Get> Spread Over(const std::vector<Result>& runs, Get get) {
    std::vector<double> v;
    for (const Result& r : runs)
        v.push_back(get(r));
    return {Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

} // namespace

int main(int argc, char** argv) {
    // The child's role is settled first; otherwise "ours" would be taken for a run count and the
    // child would write the file anew.
    if (argc > 1 && (std::strcmp(argv[1], "ours") == 0 || std::strcmp(argv[1], "assimp") == 0))
        return std::strcmp(argv[1], "ours") == 0 ? ReadOurs() : ReadAssimp();
    // atoi turns text that is not a number into 0, which is raised to 1 here.
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    if (!WriteFile())
        return 1;
    struct stat st {};
    stat(kPath, &st);
    std::printf("file: %s, %.1f MB, %d quads; %d runs of each reader, medians [lowest, highest]\n", kPath,
                st.st_size / 1e6, kColumns * kRows, runs);
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    // readlink does not terminate its result, hence the zeroed buffer and the spare byte. If it
    // fails, the /proc link itself is used as the program path.
    const ssize_t len = readlink(self, path, sizeof path - 1);
    if (len > 0)
        self = path;
    Measure(self, "ours"); // brings the file into the page cache
    std::vector<Result> ours, assimp;
    bool ok = true;
    for (int k = 0; k < runs; ++k) {
        ours.push_back(Measure(self, "ours"));
        assimp.push_back(Measure(self, "assimp"));
        ok = ok && ours.back().ok && assimp.back().ok && ours.back().corners == assimp.back().corners;
    }
    const Spread ourTime = Over(ours, [](const Result& r) { return r.seconds; });
    const Spread ourPeak = Over(ours, [](const Result& r) { return r.peakMB; });
    const Spread initialize = Over(ours, [](const Result& r) { return r.initialize; });
    const Spread import = Over(ours, [](const Result& r) { return r.import; });
    const Spread theirTime = Over(assimp, [](const Result& r) { return r.seconds; });
    const Spread theirPeak = Over(assimp, [](const Result& r) { return r.peakMB; });
    // Borrows the seconds field of otherwise empty Results to hold ratios, so that Over can be
    // reused.
    std::vector<Result> ratios(ours.size());
    for (size_t k = 0; k < ours.size(); ++k)
        ratios[k].seconds = assimp[k].seconds / ours[k].seconds;
    const Spread ratio = Over(ratios, [](const Result& r) { return r.seconds; });
    std::printf("%-22s %25s %26s\n", "reader", "seconds", "peak MB");
    // `peak` is null for the two phase rows, which have no memory figure of their own.
    auto row = [](const char* name, const Spread& t, const Spread* peak) {
        std::printf("%-22s %8.3f [%6.3f, %6.3f]", name, t.median, t.low, t.high);
        if (peak)
            std::printf(" %8.1f [%6.1f, %6.1f]", peak->median, peak->low, peak->high);
        std::printf("\n");
    };
    row("FbxImporter", ourTime, &ourPeak);
    row("  Initialize (read)", initialize, nullptr);
    row("  Import (decode)", import, nullptr);
    row("Assimp ReadFile", theirTime, &theirPeak);
    // The headline is the ratio of the two medians; the range comes from the ratios of run k
    // against run k, which were measured back to back.
    std::printf("speed ratio (Assimp time / ours): %.2f (per run: %.2f to %.2f)\n", theirTime.median / ourTime.median,
                ratio.low, ratio.high);
    std::printf("memory ratio (our peak / Assimp's): %.2f\n", ourPeak.median / theirPeak.median);
    if (!ok)
        std::printf("a read failed, or the readers disagree on the corner count\n");
    // Setting the variable to whatever value, even an empty one, keeps the file.
    if (!getenv("FBXSDK_READ_BENCH_KEEP"))
        std::remove(kPath);
    return ok ? 0 : 1;
}
