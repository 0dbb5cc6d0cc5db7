// Writes a scene of 1,000,000 quads (normals, two UV sets) as binary and as text FBX through an
// FbxStream on a file, and the same geometry with Assimp's FBX exporter, and prints time, size,
// throughput, peak memory and the ratios. Also compares zlib, libdeflate and ISA-L on the
// arrays the file holds.

#include "../support/FbxFileStream.h"
#include "../support/GridFile.h"

#include <fbxsdk.h>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace fbxsdk;

namespace {

// The grid has one more point than cells in each direction: 1001 x 1001 = 1,002,001 control points
// for 1,000,000 quads and 4,000,000 corners.
constexpr int kColumns = 1000, kRows = 1000; // 1,000,000 quads
const std::string kDir = "/tmp";

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Scans the process status for a line that starts with `field` and parses the number after it;
// stol skips the blanks and stops at the unit. The field needs its colon, since the number must
// follow directly. Without a matching line the result is 0.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// Resets the peak resident size, so that a phase's own peak can be read afterwards.
void ResetPeak() {
    // On Linux, writing 5 here lowers VmHWM to the current resident size. The temporary stream
    // closes at the end of the statement, so the reset has happened when the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    // glibc counts blocks it maps directly in hblkhd, apart from uordblks. Large arrays usually
    // land there, so uordblks alone would miss much of the scene.
    return m.uordblks + m.hblkhd;
}

// Gives 0 for a file that can't be found. A megabyte here is 1e6 bytes, while the peak figures
// divide kilobytes by 1024.
double FileMB(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0.0;
}

// Defined for any x and y, so MakeGeometry can also sample one step outside the grid for the
// normals on its border.
double Height(int x, int y) {
    return std::sin(x * 0.05) * std::cos(y * 0.07) * 3.0;
}

struct Geometry {
    std::vector<double> points, normals; // per control point
    std::vector<double> uv[2];           // per control point
    std::vector<int> quads;              // 4 control points per quad
};

// Points are stored row by row, so the point at column x and row y has index y * (kColumns + 1) +
// x. Normals and both UV sets follow the same order, which lets the quad corners index all of
// them.
Geometry MakeGeometry() {
    Geometry g;
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            g.points.insert(g.points.end(), {x * 0.1, y * 0.1, Height(x, y)});
            // Central differences: the two neighbours lie two steps of 0.1 apart, hence 0.2. A
            // surface z = h(x, y) has the normal (-dx, -dy, 1), and its length is at least 1, so
            // the division below can't hit zero.
            const double dx = (Height(x + 1, y) - Height(x - 1, y)) / 0.2,
                         dy = (Height(x, y + 1) - Height(x, y - 1)) / 0.2;
            const double len = std::sqrt(dx * dx + dy * dy + 1);
            g.normals.insert(g.normals.end(), {-dx / len, -dy / len, 1 / len});
            g.uv[0].insert(g.uv[0].end(), {x / double(kColumns), y / double(kRows)});
            // The first set spans 0 to 1 over the grid; this one advances 0.25 per cell and
            // reaches 250 at the far edge, so the two sets hold different data.
            g.uv[1].insert(g.uv[1].end(), {x * 0.25, y * 0.25});
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int a = y * (kColumns + 1) + x;
            // Walks round the cell counterclockwise as seen from +z, matching the upward normals.
            // The first quad is 0, 1, 1002, 1001.
            g.quads.insert(g.quads.end(), {a, a + 1, a + kColumns + 2, a + kColumns + 1});
        }
    return g;
}

// The scene as the encoder builds it (element by element, nothing reserved): indexed normals,
// two UV sets on layers 0 and 1.
FbxScene* BuildScene(FbxManager* m, const Geometry& g, size_t& rawBytes) {
    FbxScene* scene = FbxScene::Create(m, "scene_bench");
    FbxMesh* mesh = bench::OneMaterialMesh(m, "grid");
    const int points = static_cast<int>(g.points.size() / 3);
    // Sizes the control point array before the loop writes into it through GetControlPoints.
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = FbxVector4(g.points[3 * i], g.points[3 * i + 1], g.points[3 * i + 2]);
    const int quads = static_cast<int>(g.quads.size() / 4);
    for (int q = 0; q < quads; ++q) {
        mesh->BeginPolygon();
        for (int c = 0; c < 4; ++c)
            mesh->AddPolygon(g.quads[4 * q + c]);
        mesh->EndPolygon();
    }
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    // The index array has one entry per corner, in the order the polygons were added. Normal i
    // belongs to control point i, so the quad corners serve as indices unchanged, and the direct
    // array holds 1,002,001 normals instead of 4,000,000.
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int i = 0; i < points; ++i)
        normals->GetDirectArray().Add(FbxVector4(g.normals[3 * i], g.normals[3 * i + 1], g.normals[3 * i + 2], 1.0));
    for (int v : g.quads)
        normals->GetIndexArray().Add(v);
    // Relies on OneMaterialMesh having already given the mesh its layer 0.
    mesh->GetLayer(0)->SetNormals(normals);
    for (int k = 0; k < 2; ++k) {
        // Layers are numbered in creation order, so the layer added when k is 1 gets index 1.
        if (!mesh->GetLayer(k))
            mesh->CreateLayer();
        FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, ("uvSet" + std::to_string(k)).c_str());
        uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        for (int i = 0; i < points; ++i)
            uv->GetDirectArray().Add(FbxVector2(g.uv[k][2 * i], g.uv[k][2 * i + 1]));
        for (int v : g.quads)
            uv->GetIndexArray().Add(v);
        // Both sets use the diffuse channel; being on separate layers, the second doesn't replace
        // the first.
        mesh->GetLayer(k)->SetUVs(uv, FbxLayerElement::eTextureDiffuse);
    }
    FbxNode* node = FbxNode::Create(m, "gridNode");
    node->AddNodeAttribute(mesh);
    node->AddMaterial(FbxSurfaceLambert::Create(m, "grid_mat"));
    scene->GetRootNode()->AddChild(node);
    // The arrays as the model holds them: points, corners, polygon starts, normals and their
    // indices, UVs and their indices.
    rawBytes = points * sizeof(FbxVector4) + quads * 4 * sizeof(int) + quads * sizeof(int) +
               points * sizeof(FbxVector4) + quads * 4 * sizeof(int) +
               2 * (points * sizeof(FbxVector2) + quads * 4 * sizeof(int));
    // rawBytes works out as 96 bytes per point (32 position, 32 normal, 2 x 16 UV) and 68 per
    // quad: 96,192,096 + 68,000,000 = 164,192,096 bytes. main divides the measured heap growth by
    // it.
    return scene;
}

// Outcome of one export: `megabytes` is the size of the file, `peakAddedMB` how far the resident
// size rose above its level just before the export.
struct Result {
    double seconds = 0, megabytes = 0, peakAddedMB = 0;
    bool ok = false;
};

Result WriteFbx(FbxManager* m, FbxScene* scene, bool binary, const std::string& path) {
    Result r;
    bench::FbxFileStream stream("wb");
    FbxIOSettings* settings = FbxIOSettings::Create(m, "IOSRoot");
    FbxExporter* exporter = FbxExporter::Create(m, "");
    // Both formats share the .fbx extension, so the writer is picked by its registered
    // description, which must match exactly.
    const int writer =
        m->GetIOPluginRegistry()->FindWriterIDByDescription(binary ? "FBX binary (*.fbx)" : "FBX ascii (*.fbx)");
    // The baseline is read after the exporter and settings exist, so their creation isn't counted.
    // Resetting the peak next keeps an earlier, higher peak, such as that of building the scene,
    // out of the difference.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const double t0 = Now();
    r.ok = exporter->Initialize(&stream, const_cast<char*>(path.c_str()), writer, settings) && exporter->Export(scene);
    r.seconds = Now() - t0;
    r.peakAddedMB = (StatusKb("VmHWM:") - before) / 1024.0;
    r.megabytes = FileMB(path);
    // The status belongs to the exporter, so it has to be read before Destroy.
    if (!r.ok)
        std::printf("export failed: %s\n", exporter->GetStatus().GetErrorString());
    // The exporter goes first, while the stream it was given is still alive; the stream is a local
    // and closes on return.
    exporter->Destroy();
    settings->Destroy();
    return r;
}

Result WriteAssimp(const Geometry& g, const std::string& path) {
    Result r;
    // The same geometry as one aiMesh: a vertex per control point with its normal and UVs.
    auto scene = std::make_unique<aiScene>();
    // aiScene's destructor deletes the nodes, meshes, materials and their arrays, so all of them
    // must come from new or new[] and none may be freed here.
    scene->mRootNode = new aiNode("root");
    aiNode* child = new aiNode("gridNode");
    scene->mRootNode->addChildren(1, &child);
    child->mNumMeshes = 1;
    child->mMeshes = new unsigned[1]{0};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial() };
    aiString name("grid_mat");
    scene->mMaterials[0]->AddProperty(&name, AI_MATKEY_NAME);
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh* [1] { new aiMesh() };
    aiMesh* mesh = scene->mMeshes[0];
    mesh->mName = "grid";
    // Faces with more than three corners count as polygons in Assimp.
    mesh->mPrimitiveTypes = aiPrimitiveType_POLYGON;
    const unsigned points = static_cast<unsigned>(g.points.size() / 3);
    mesh->mNumVertices = points;
    mesh->mVertices = new aiVector3D[points];
    mesh->mNormals = new aiVector3D[points];
    for (int k = 0; k < 2; ++k) {
        mesh->mTextureCoords[k] = new aiVector3D[points];
        mesh->mNumUVComponents[k] = 2;
    }
    for (unsigned i = 0; i < points; ++i) {
        // Assimp's vectors are built from floats here, so this exporter starts from single
        // precision values, while the FBX scene holds doubles.
        mesh->mVertices[i] = aiVector3D(float(g.points[3 * i]), float(g.points[3 * i + 1]), float(g.points[3 * i + 2]));
        mesh->mNormals[i] =
            aiVector3D(float(g.normals[3 * i]), float(g.normals[3 * i + 1]), float(g.normals[3 * i + 2]));
        for (int k = 0; k < 2; ++k)
            mesh->mTextureCoords[k][i] = aiVector3D(float(g.uv[k][2 * i]), float(g.uv[k][2 * i + 1]), 0);
    }
    const unsigned quads = static_cast<unsigned>(g.quads.size() / 4);
    mesh->mNumFaces = quads;
    mesh->mFaces = new aiFace[quads];
    for (unsigned q = 0; q < quads; ++q) {
        mesh->mFaces[q].mNumIndices = 4;
        mesh->mFaces[q].mIndices = new unsigned[4];
        for (int c = 0; c < 4; ++c)
            mesh->mFaces[q].mIndices[c] = static_cast<unsigned>(g.quads[4 * q + c]);
    }
    Assimp::Exporter exporter;
    // Taken once the aiScene is complete, so that, as in WriteFbx, the added peak covers the
    // export and not the input.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const double t0 = Now();
    r.ok = exporter.Export(scene.get(), "fbx", path) == AI_SUCCESS;
    r.seconds = Now() - t0;
    r.peakAddedMB = (StatusKb("VmHWM:") - before) / 1024.0;
    r.megabytes = FileMB(path);
    if (!r.ok)
        std::printf("assimp export failed: %s\n", exporter.GetErrorString());
    return r;
}

// The file's arrays, as raw little-endian bytes, for the compressor comparison.
std::vector<unsigned char> ArrayBytes(const Geometry& g) {
    std::vector<unsigned char> bytes;
    auto add = [&](const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
    };
    add(g.points.data(), g.points.size() * 8);
    std::vector<int> pvi(g.quads);
    // FBX marks the last corner of a polygon by storing its bitwise complement. The first quad 0,
    // 1, 1002, 1001 becomes 0, 1, 1002, -1002.
    for (size_t i = 3; i < pvi.size(); i += 4)
        pvi[i] = ~pvi[i];
    add(pvi.data(), pvi.size() * 4);
    for (int k = 0; k < 4; ++k) { // normal indices and UV indices (x2) equal the corners; plus normals
        if (k == 0)
            add(g.normals.data(), g.normals.size() * 8);
        else
            add(g.quads.data(), g.quads.size() * 4);
    }
    add(g.uv[0].data(), g.uv[0].size() * 8);
    add(g.uv[1].data(), g.uv[1].size() * 8);
    // In total 144,160,080 bytes: 48,096,048 of points and normals, 64,000,000 of corners and
    // indices, 32,064,032 of UVs.
    return bytes;
}

// Each library compresses the same pieces at its level 1 into zlib format, one independent stream
// per piece. The sizes are summed and the output itself is discarded.
void CompareCompressors(const std::vector<unsigned char>& data) {
    const size_t piece = 1 << 20; // the writer feeds pieces of this size
    // One buffer serves all three libraries and is overwritten by every piece. Its size is zlib's
    // worst case for a full piece plus some slack.
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(piece)) + 1024);
    struct Row {
        const char* name;
        double seconds;
        size_t bytes;
    };
    std::vector<Row> rows;
    {
        double t0 = Now();
        size_t total = 0;
        // The last piece is shorter: 144,160,080 bytes make 137 full pieces and one of 505,168
        // bytes, hence the std::min.
        for (size_t at = 0; at < data.size(); at += piece) {
            // compress2 reads the capacity from n and replaces it with the compressed size, so n
            // must be set anew for each piece.
            uLongf n = static_cast<uLongf>(out.size());
            compress2(out.data(), &n, data.data() + at, static_cast<uLong>(std::min(piece, data.size() - at)), 1);
            total += n;
        }
        rows.push_back({"zlib 1.2.13 level 1", Now() - t0, total});
    }
    {
        // Allocated before the clock starts and reused for all pieces, so its setup isn't timed.
        libdeflate_compressor* c = libdeflate_alloc_compressor(1);
        double t0 = Now();
        size_t total = 0;
        for (size_t at = 0; at < data.size(); at += piece)
            total += libdeflate_zlib_compress(c, data.data() + at, std::min(piece, data.size() - at), out.data(),
                                              out.size());
        rows.push_back({"libdeflate 1.14 level 1", Now() - t0, total});
        libdeflate_free_compressor(c);
    }
    {
        // ISA-L needs a caller-supplied work buffer for level 1; it too is allocated outside the
        // timing.
        std::vector<unsigned char> level(ISAL_DEF_LVL1_DEFAULT);
        double t0 = Now();
        size_t total = 0;
        for (size_t at = 0; at < data.size(); at += piece) {
            isal_zstream z;
            // Puts the stream back to defaults and total_out to 0, so the settings below must
            // follow it, and total_out later covers this piece alone.
            isal_deflate_init(&z);
            z.level = 1;
            z.level_buf = level.data();
            z.level_buf_size = static_cast<uint32_t>(level.size());
            z.gzip_flag = IGZIP_ZLIB;
            // The whole piece is supplied at once, so a single isal_deflate call can also finish
            // the stream.
            z.end_of_stream = 1;
            z.next_in = const_cast<unsigned char*>(data.data() + at);
            z.avail_in = static_cast<uint32_t>(std::min(piece, data.size() - at));
            z.next_out = out.data();
            z.avail_out = static_cast<uint32_t>(out.size());
            isal_deflate(&z);
            total += z.total_out;
        }
        rows.push_back({"ISA-L 2.30 level 1", Now() - t0, total});
    }
    std::printf("\nCompressors on the file's arrays (%.1f MB raw, 1 MB pieces):\n", data.size() / 1e6);
    for (const Row& r : rows)
        std::printf("  %-26s %7.1f MB/s   output %5.1f%% of input\n", r.name, data.size() / 1e6 / r.seconds,
                    100.0 * r.bytes / data.size());
}

} // namespace

int main(int argc, char** argv) {
    // --keep leaves the three files in /tmp, to read them with other tools.
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    std::printf("Scene: %d x %d = %d quads, indexed normals, two UV sets\n", kColumns, kRows, kColumns * kRows);
    Geometry g = MakeGeometry();
    const double polygons = double(kColumns) * kRows;

    FbxManager* manager = FbxManager::Create();
    // Read after the manager exists and the geometry is made, so the difference taken after
    // BuildScene covers the scene alone.
    const size_t heapBefore = HeapInUse();
    size_t raw = 0;
    const double t0 = Now();
    FbxScene* scene = BuildScene(manager, g, raw);
    const double buildSeconds = Now() - t0;
    const size_t model = HeapInUse() - heapBefore;
    std::printf("Scene model: built in %.2f s, %.1f MB on the heap for %.1f MB of arrays (%.3f x)\n", buildSeconds,
                model / 1e6, raw / 1e6, double(model) / raw);

    const std::string binaryPath = kDir + "/fbxsdk_bench_binary.fbx", textPath = kDir + "/fbxsdk_bench_text.fbx",
                      assimpPath = kDir + "/fbxsdk_bench_assimp.fbx";
    const Result binary = WriteFbx(manager, scene, true, binaryPath);
    const Result text = WriteFbx(manager, scene, false, textPath);
    // Also destroys the scene, mesh, node and material created through the manager; `scene` is
    // invalid from here on. The Assimp export needs just `g`.
    manager->Destroy();
    const Result assimp = WriteAssimp(g, assimpPath);

    std::printf("\n%-24s %8s %9s %9s %12s %14s\n", "writer", "seconds", "MB", "MB/s", "polygons/s", "peak added MB");
    auto row = [&](const char* name, const Result& r) {
        std::printf("%-24s %8.3f %9.1f %9.1f %12.0f %14.1f%s\n", name, r.seconds, r.megabytes, r.megabytes / r.seconds,
                    polygons / r.seconds, r.peakAddedMB, r.ok ? "" : "  (FAILED)");
    };
    row("fbxsdk binary", binary);
    row("fbxsdk text", text);
    row("Assimp FBX binary", assimp);
    // Above 1 means fbxsdk was faster. The size ratio below is turned the other way: under 1 means
    // its file is smaller.
    std::printf("\nTime ratio (Assimp / ours):  binary %.2f, text %.2f\n", assimp.seconds / binary.seconds,
                assimp.seconds / text.seconds);
    std::printf("Size ratio (ours / Assimp):  binary %.2f, text %.2f\n", binary.megabytes / assimp.megabytes,
                text.megabytes / assimp.megabytes);

    CompareCompressors(ArrayBytes(g));
    if (!keep) {
        std::remove(binaryPath.c_str());
        std::remove(textPath.c_str());
        std::remove(assimpPath.c_str());
    }
    // A failed Assimp export shows in its table row but doesn't change the exit code.
    return binary.ok && text.ok ? 0 : 1;
}
