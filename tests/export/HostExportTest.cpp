// The FBX encoder run by mdr-host as a process: concurrent runs into one folder, and names beyond ASCII under
// any locale.

#include "../host/HostCommand.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using fixtures::RunResult;
using fixtures::slurp;
using nlohmann::json;

class HostExport : public ::testing::Test {
protected:
    HostExport() : dir(fs::temp_directory_path() / fs::unique_path("mdr-host-export-%%%%-%%%%")) {
        fs::create_directories(dir);
    }
    ~HostExport() override { fs::remove_all(dir); }

    fs::path dir;
};

std::vector<std::string> fileNames(fs::path const& folder) {
    std::vector<std::string> out;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Exporters started together with "existingFiles" SKIP: every file (FBX files and textures) is written by one
// of them; the others find it there, at open or when they put their own in place, and skip it without error.
TEST_F(HostExport, ConcurrentRunsWithSkipWriteEachFileOnce) {
    int const processes = 8;
    std::set<std::string> const expected = {"base_name_brick.png", "base_name_roof_tiles.jpg",
                                            "base_name_building_0.fbx", "base_name_building_1.fbx",
                                            "base_name_building_2.fbx"};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::path out = dir / ("out" + std::to_string(round));
        std::vector<RunResult> results(processes);
        std::vector<std::thread> threads;
        for (int i = 0; i < processes; ++i)
            threads.emplace_back([&, i] {
                results[i] = fixtures::runHost("export --output '" + out.string() + "' --report '" +
                                               (out.string() + ".r" + std::to_string(i)) +
                                               "' -o existingFiles=SKIP -o fileGranularity=START_SHAPE --synthetic 3");
            });
        for (auto& t : threads)
            t.join();

        std::map<std::string, int> writers;
        std::map<std::string, uint64_t> bytes;
        for (int i = 0; i < processes; ++i) {
            EXPECT_EQ(results[i].exitCode, 0) << results[i].output;
            json report = json::parse(slurp(out.string() + ".r" + std::to_string(i)));
            for (auto const& f : report["files"]) {
                ++writers[f["name"].get<std::string>()];
                bytes[f["name"].get<std::string>()] = f["bytes"].get<uint64_t>();
            }
        }
        for (auto const& name : expected) {
            EXPECT_EQ(writers[name], 1) << name;
            EXPECT_EQ(fs::file_size(out / name), bytes[name]) << name;
        }
        // Nothing else: no second copy under another name, no temporary file.
        EXPECT_EQ(fileNames(out), std::vector<std::string>(expected.begin(), expected.end()));
    }
}

// Names the user gives, with characters beyond the Basic Multilingual Plane among them, reach the file system
// as UTF-8 whatever the locale: the texture's name, "baseName" and the output folder.
class NonAsciiNames : public HostExport, public ::testing::WithParamInterface<char const*> {
protected:
    RunResult run(std::string const& args) {
        return fixtures::runHost(args, true, std::string("LANG=") + GetParam() + " LC_ALL=" + GetParam() + " ");
    }
};

TEST_P(NonAsciiNames, ReachTheFileSystemAsUTF8) {
    fs::create_directories(dir / "src");
    fs::copy_file(fs::path(EXAMPLES_DIR) / "textures/brick.png", dir / "src/🪨é.png");
    fs::path const scene = dir / "scene.json";
    std::ofstream(scene.string()) << R"({
      "textures": {"mem": {"name": "brique_🧱é.png", "width": 1, "height": 1, "format": "RGB8", "pixels": [200, 10, 10]},
                   "file": {"file": "src/🪨é.png"}},
      "materials": {"a": {"name": "mur_🧱", "colorMaps": ["mem"]}, "b": {"name": "roche", "colorMaps": ["file"]}},
      "startShapes": [{"name": "lot_🏠", "attributes": {"height": 1.0}, "leaves": [{"meshes": [
        {"vertices": [0,0,0, 1,0,0, 1,1,0], "uvs": [[0,0, 1,0, 1,1]], "faces": [{"v": [0,1,2], "uv": [[0,1,2]]}],
         "material": "a"},
        {"vertices": [0,0,1, 1,0,1, 1,1,1], "uvs": [[0,0, 1,0, 1,1]], "faces": [{"v": [0,1,2], "uv": [[0,1,2]]}],
         "material": "b"}]}]}]})";
    std::string const memName = "maison_é_🏠_brique_🧱é.png";
    std::string const fileName = "🪨é.png"; // a file texture keeps its name

    struct Mode {
        char const* label;
        char const* options;
    };
    for (Mode const mode : {Mode{"collected", "-o collectTextures=true -o embedTextures=false"},
                            Mode{"embedded", "-o collectTextures=false -o embedTextures=true"}}) {
        SCOPED_TRACE(mode.label);
        fs::path const out = dir / mode.label / "sortie_é_🚀";
        RunResult r = run("export --output '" + out.string() + "' --report '" + (dir / "report.json").string() +
                          "' -o baseName=maison_é_🏠 -o writeLog=true " + mode.options + " '" + scene.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        bool const embedded = std::string(mode.label) == "embedded";
        // The texture held in memory is written (into the temporary folder, the output folder here, when
        // embedded); the file texture only when textures are collected.
        std::vector<std::string> files = {"maison_é_🏠_0.fbx", memName};
        if (!embedded)
            files.push_back(fileName);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(fileNames(out), files);

        // The FBX file names each texture by its full path.
        std::string const fbx = slurp(out / "maison_é_🏠_0.fbx");
        EXPECT_NE(fbx.find((out / memName).string()), std::string::npos);
        std::string const filePath = embedded ? (dir / "src/🪨é.png").string() : (out / fileName).string();
        EXPECT_NE(fbx.find(filePath), std::string::npos) << filePath;

        // The statistics name the textures by their file names.
        json report = json::parse(slurp(dir / "report.json"));
        std::set<std::string> statNames;
        for (auto const& record : report["statistics"])
            if (record["type"] == 2)
                for (auto const& n : record["record"]["Texture_0"])
                    statNames.insert(n.get<std::string>());
        EXPECT_EQ(statNames, (std::set<std::string>{memName, fileName}));
    }

    // A texture that is no longer where the file says is looked for beside the file, by its UTF-8 name.
    fs::path const moved = dir / "moved";
    RunResult r = run("export --output '" + moved.string() + "' -o collectTextures=false '" + scene.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    fs::rename(dir / "src/🪨é.png", moved / "🪨é.png");
    RunResult imported = run("import --json '" + (moved / "base_name_0.fbx").string() + "'");
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    json geometry = json::parse(imported.output.substr(imported.output.find('{')));
    EXPECT_TRUE(geometry["warnings"].empty()) << geometry["warnings"];
    ASSERT_EQ(geometry["meshes"].size(), 2u);
    for (auto const& mesh : geometry["meshes"])
        EXPECT_EQ(mesh["textures"].size(), 1u) << mesh;
}

INSTANTIATE_TEST_SUITE_P(Locales, NonAsciiNames, ::testing::Values("C", "C.UTF-8"),
                         [](auto const& info) { return std::string(info.param[1] == '\0' ? "C" : "UTF8"); });

} // namespace
