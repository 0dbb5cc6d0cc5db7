// The FBX encoder run by mdr-host as a process: concurrent runs into one folder.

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

} // namespace
