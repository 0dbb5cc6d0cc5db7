/*
 * Runs the host's export and info commands through a shell and checks exit status, printed text
 * and the files left on disk. Most tests share a fixture that gives each of them its own temporary
 * folder; scenes are written there, the host is told to export into its subfolder out, and the
 * encoder's plain text summary is read back and searched. The expected statuses follow one scheme:
 * 0 for a full success, 1 for a run that failed, 2 for arguments that were refused, 3 for a
 * finished run in which a start shape failed.
 */
#include "HostCommand.h"

#include "mdrx/TextureReader.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = boost::filesystem;

using fixtures::RunResult;
using fixtures::slurp;

RunResult run(std::string const& args) {
    return fixtures::runHost(args);
}

// The search moves on by one character, so overlapping matches count too. Needles such as " proto
// 1 " carry their spaces so that they match neither "proto -1" nor "proto 10".
size_t count(std::string const& text, std::string const& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The path is percent-encoded before it becomes a URI, as a temporary folder may hold characters
// that a URI reserves.
std::shared_ptr<mdrx::Texture> readTexture(fs::path const& p) {
    return mdrx::TextureReader::read(mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(p.wstring())));
}

// GoogleTest builds a new fixture object for each test, so no test sees another one's files.
class ExportCommand : public ::testing::Test {
protected:
    // Each % becomes a random hex digit, which keeps parallel runs apart. Only the parent folder
    // is made here; out is left to the host, and one test relies on its absence.
    ExportCommand() : dir(fs::temp_directory_path() / fs::unique_path("mdr-export-%%%%-%%%%")) {
        fs::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, since that only returns from the test body.
    ~ExportCommand() override { fs::remove_all(dir); }

    // Only the output path is quoted here. The rest goes to the shell as it stands, so callers put
    // their own single quotes around paths.
    std::string exportTo(std::string const& rest) {
        return "export --encoder com.talo.mdr.test.SummaryEncoder --output '" + (dir / "out").string() + "' " + rest;
    }

    fs::path dir;
};

TEST_F(ExportCommand, ExampleSceneRunsThroughTheEncoderWithFallbackTexturesAndReport) {
    std::string scene = std::string(EXAMPLES_DIR) + "/city_block.json";
    RunResult r = run(exportTo("--report '" + (dir / "report.json").string() + "' '" + scene + "'"));
    // The files are written, but a start shape failed: a script can tell from the exit status.
    ASSERT_EQ(r.exitCode, 3) << r.output;
    // The three files are the summary and the two textures, tex_brick.png and tex_roof_tiles.png.
    EXPECT_NE(r.output.find("files written: 3"), std::string::npos) << r.output;
    // The 9 instances are the 4 that share a prototype plus the 5 with proto -1 counted below.
    EXPECT_NE(r.output.find("Instances = 9"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 empty_lot: status 1"), std::string::npos) << r.output;

    std::string summary = slurp(dir / "out/summary.txt");
    // Four placed trees share one cached geometry; facades and roofs are generated.
    EXPECT_EQ(count(summary, " proto 0 "), 4u) << summary;
    EXPECT_EQ(count(summary, " proto -1 "), 5u) << summary;
    // One geometry shared by the four trees and one for each of the five other instances: 1 + 5 =
    // 6.
    EXPECT_NE(summary.find("geometries 6"), std::string::npos) << summary;
    // The failing start shape keeps its first tree and falls back to its own geometry.
    EXPECT_NE(summary.find("instance empty_lot shape 2 proto -1 meshes 1 faces 1 material default"), std::string::npos)
        << summary;
    // Without triangulation the 6 faces match the four walls plus the two window holes of the
    // front wall; the next test gets 20 from the same facade.
    EXPECT_NE(summary.find("instance facade shape 0 proto -1 meshes 1 faces 6 material brick"), std::string::npos)
        << summary;

    // The file texture of the scene went through the host's reader and PNG encoder unchanged.
    auto original = readTexture(fs::path(EXAMPLES_DIR) / "textures/brick.png");
    auto written = readTexture(dir / "out/tex_brick.png");
    // Decoded pixels are compared rather than file bytes, because two PNG files of the same image
    // may be compressed differently.
    EXPECT_EQ(written->getPixels(), original->getPixels());
    EXPECT_EQ(readTexture(dir / "out/tex_roof_tiles.png")->getWidth(), 2u);

    auto report = nlohmann::json::parse(slurp(dir / "report.json"));
    EXPECT_EQ(report["files"].size(), 3u);
    // The comparison covers the order too: the third file must list the start shapes as 0, 1, 2.
    EXPECT_EQ(report["files"][2]["startShapes"], nlohmann::json({0, 1, 2}));
    EXPECT_EQ(report["statistics"][0]["record"]["Faces"], 64);
    // The number is the zero-based position in the scene, the same 2 that the printed line for
    // empty_lot starts with.
    EXPECT_EQ(report["failedStartShapes"][0]["startShape"], 2);
    EXPECT_NE(report["failedStartShapes"][0]["message"].get<std::string>().find("rule failed"), std::string::npos);
}

TEST_F(ExportCommand, OptionsGoThroughTheEncodersDeclarations) {
    std::string scene = "'" + std::string(EXAMPLES_DIR) + "/city_block.json'";
    RunResult r = run(exportTo("-o baseName=city -o triangulate=true " + scene));
    ASSERT_EQ(r.exitCode, 3) << r.output;
    // The baseName option replaces summary as the stem of the file. In the count below, the front
    // wall gives 14 triangles and the other walls 3 * 2 = 6, together 20.
    std::string summary = slurp(dir / "out/city.txt");
    // A face of V corners (holes included) and H holes gives V + 2H - 2 triangles: the front wall
    // with two windows 12 + 4 - 2, each of the other three walls 2.
    EXPECT_NE(summary.find("instance facade shape 0 proto -1 meshes 1 faces 20 material brick"), std::string::npos)
        << summary;

    // A name the encoder does not declare, and below a value that does not fit the declared type,
    // count as bad arguments, hence status 2 and not 1.
    RunResult unknown = run(exportTo("-o nosuch=1 " + scene));
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("no option nosuch"), std::string::npos) << unknown.output;
    RunResult badValue = run(exportTo("-o triangulate=maybe " + scene));
    EXPECT_EQ(badValue.exitCode, 2);
}

TEST_F(ExportCommand, ABlockNameLeavingTheOutputFolderIsRefused) {
    // The value is a valid string, so the options are accepted and the run fails later with status
    // 1. Seen from out, the name would resolve to escaped.txt in the fixture's folder, which is
    // where the test looks.
    RunResult r = run(exportTo("-o baseName=../escaped --synthetic 1"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_NE(r.output.find("would leave the output folder"), std::string::npos) << r.output;
}

// A report the disk cannot hold is not left half written, and the one it was to replace stays as it was.
TEST_F(ExportCommand, AReportIsWrittenCompleteOrNotAtAll) {
    // A long failure message makes the report larger than the file size limit below; the summary stays small.
    fs::path scene = dir / "scene.json";
    // The limit of 4 blocks is 2048 bytes where the shell counts in units of 512, and 4096 where
    // it counts in units of 1024; 6000 characters exceed both.
    std::string message(6000, 'x');
    // The temporary stream closes at the end of the statement, so the scene is completely on disk
    // before the host starts. The message needs no JSON escaping as it holds only the letter x.
    std::ofstream(scene.string()) << R"({"startShapes": [{"name": "lot", "attributes": {"height": 3.0}, "error": ")"
                                  << message << R"(", "errorAfter": 0}]})";
    fs::path report = dir / "report.json";
    std::string const earlier = "{\"earlier\": true}\n";
    std::ofstream(report.string()) << earlier;
    // Both runs below use the same arguments, so the size limit is the only difference between
    // them. The ignored XFSZ signal stays ignored in the program the shell starts, which is why
    // the write returns an error.
    std::string const args = exportTo("--report '" + report.string() + "' '" + scene.string() + "'");

    // Files of at most 2 KB, as on a nearly full disk; the write fails with EFBIG instead of a signal.
    RunResult full = fixtures::runHost(args, true, "ulimit -f 4; trap '' XFSZ; ");
    // The scene's start shape fails in this run too, but the lost report outranks it: 1, not 3.
    EXPECT_EQ(full.exitCode, 1) << full.output;
    EXPECT_NE(full.output.find("cannot write the report " + report.string() + ": File too large"), std::string::npos)
        << full.output;
    EXPECT_EQ(slurp(report), earlier);
    // The report's folder is searched for a leftover partial file; a default-constructed iterator
    // marks the end.
    for (fs::directory_iterator it(dir), end; it != end; ++it)
        EXPECT_EQ(it->path().filename().string().find(".part"), std::string::npos) << it->path();

    // Written in full, the run ends with the status of a start shape that failed.
    RunResult fine = run(args);
    ASSERT_EQ(fine.exitCode, 3) << fine.output;
    // The conversion to a string throws if the entry has another type. The text is searched, not
    // compared as a whole, so the host may add words around the scene's message.
    std::string written = nlohmann::json::parse(slurp(report))["failedStartShapes"][0]["message"];
    EXPECT_NE(written.find(message), std::string::npos) << written.size() << " characters";

    // A device is written to as it is, and a full one fails the run.
    RunResult device = run(exportTo("--report /dev/full '" + scene.string() + "'"));
    // On Linux each write to /dev/full fails with ENOSPC, so this case needs no size limit.
    EXPECT_EQ(device.exitCode, 1) << device.output;
    EXPECT_NE(device.output.find("cannot write the report /dev/full: No space left on device"), std::string::npos)
        << device.output;
}

TEST_F(ExportCommand, SyntheticCityHasBuildingsWithWindowsRoofsAndReusedTrees) {
    RunResult r = run(exportTo("--synthetic 4"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string summary = slurp(dir / "out/summary.txt");
    EXPECT_EQ(count(summary, "instance facade"), 4u) << summary;
    EXPECT_EQ(count(summary, "instance roof"), 4u) << summary;
    // Four facades and four roofs have geometry of their own, 4 + 4 = 8.
    EXPECT_EQ(count(summary, " proto -1 "), 8u) << summary;
    // Only the sum of the trees is fixed, two per building; how they divide between the two
    // prototypes is left open.
    EXPECT_EQ(count(summary, " proto 0 ") + count(summary, " proto 1 "), 8u) << summary;
    EXPECT_NE(summary.find("texture tex_brick.png"), std::string::npos) << summary;
    // Every facade has window holes: far more faces than its four walls.
    size_t at = summary.find("instance facade ");
    ASSERT_NE(at, std::string::npos);
    // The search starts at the first facade, so the number belongs to it. " faces " is 7
    // characters long, and stoi stops at the first character after the digits.
    int faces = std::stoi(summary.substr(summary.find(" faces ", at) + 7));
    EXPECT_GT(faces, 4 + 8);
}

TEST_F(ExportCommand, ShapesTheEncoderRejectsOrThatFailWithoutFallback) {
    fs::path scene = dir / "scene.json";
    // One start shape per outcome: the first lacks the height attribute and is skipped, the second
    // fails with a status of its own, the third is encoded.
    std::ofstream(scene.string()) << R"({
      "startShapes": [
        {"name": "no_height", "leaves": []},
        {"name": "failing", "attributes": {"height": 3.0}, "error": "broken rule", "errorStatus": 29},
        {"name": "fine", "attributes": {"height": 3.0},
         "leaves": [{"name": "box", "meshes": [{"vertices": [0,0,0, 0,0,1, 1,0,1], "faces": [[0,1,2]]}]}]}
      ]})";
    RunResult r = run(exportTo("-o errorFallback=false '" + scene.string() + "'"));
    EXPECT_EQ(r.exitCode, 3) << r.output;
    // The failing shape keeps its scene index 1 although the shape before it was skipped.
    EXPECT_NE(r.output.find("1 failing: status 29"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skipped start shapes (attributes the encoder does not accept): 1"), std::string::npos)
        << r.output;
    std::string summary = slurp(dir / "out/summary.txt");
    // With errorFallback off the failing shape leaves no instance, so the only one comes from the
    // third shape.
    EXPECT_EQ(count(summary, "instance "), 1u) << summary;
}

// Numbers the host's types cannot hold are errors that name their place, not values silently cut.
TEST_F(ExportCommand, SceneNumbersOutOfRangeAreErrors) {
    // The first two members are JSON fragments pasted into the scene text; error is a part of the
    // message expected for them.
    struct Case {
        char const* attributes;
        char const* face;
        char const* error;
    };
    // The values sit where a silent cut would go unnoticed: 4294967298 is 2^32 + 2, which in 32
    // bits becomes 2, a valid index into the three vertices. For lists, the first element sets the
    // type that the later ones must have.
    Case const cases[] = {
        {R"("v": [1, 1e300])", "[0, 1, 2]",
         "startShapes[0]: attribute 'v': element 1 must be a whole number from "
         "-2147483648 to 2147483647, not 1e+300"},
        {R"("v": 5000000000)", "[0, 1, 2]", "attribute 'v' must be a whole number from -2147483648 to 2147483647"},
        {R"("v": [1, -2147483649])", "[0, 1, 2]", "attribute 'v': element 1 must be a whole number"},
        {R"("v": [1, 2.5])", "[0, 1, 2]", "attribute 'v': element 1 must be a whole number"},
        {R"("v": [true, 1])", "[0, 1, 2]", "attribute 'v': element 1 must be true or false as the first one is"},
        {R"("v": ["a", null])", "[0, 1, 2]", "attribute 'v': element 1 must be a string as the first one is"},
        {"", "[0, 1, 4294967298]",
         "startShapes[0].leaves[0].meshes[0].faces[0]: an entry of a face must be a whole number from 0 to "
         "4294967295, not 4294967298"},
        {"", "[0, 1, -1]", "an entry of a face must be a whole number from 0 to 4294967295, not -1"},
    };
    fs::path scene = dir / "numbers.json";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.error);
        // Opening the stream truncates the file, so each case replaces the one before. The comma
        // is written only when there are attributes, since a trailing one would make the JSON
        // invalid and hide the error under test.
        std::ofstream(scene.string()) << R"({"startShapes": [{"attributes": {"height": 3.0)"
                                      << (*c.attributes != '\0' ? ", " : "") << c.attributes
                                      << R"(}, "leaves": [{"meshes": [{"vertices": [0,0,0, 0,0,1, 1,0,1], "faces": [)"
                                      << c.face << "]}]}]}]}";
        RunResult r = run(exportTo("'" + scene.string() + "'"));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
    // The ends of the ranges are fine.
    std::ofstream(scene.string()) << R"({"startShapes": [{"attributes": {"height": 3.0, "low": -2147483648,
        "high": [2147483647, -2147483648]}, "leaves": [{"id": 4294967295, "meshes": [{"vertices": [0,0,0, 0,0,1, 1,0,1],
        "faces": [[0, 1, 2]]}]}]}]})";
    // The scene holds both ends of the signed range as attributes, and 4294967295, the largest
    // unsigned 32-bit number, as a leaf id.
    RunResult r = run(exportTo("'" + scene.string() + "'"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(ExportCommand, BadInputsAndMissingEncoders) {
    // With no --encoder given the host asks for the FBX encoder by default, and the error has to
    // name it.
    RunResult fbx = run("export --synthetic 1");
    EXPECT_EQ(fbx.exitCode, 1);
    EXPECT_NE(fbx.output.find("no encoder 'com.talo.mdr.codecs.FBXEncoder'"), std::string::npos) << fbx.output;
    fs::path scene = dir / "broken.json";
    std::ofstream(scene.string()) << R"({"startShapes": [{"leaves": [{"asset": "nowhere"}]}]})";
    RunResult broken = run(exportTo("'" + scene.string() + "'"));
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.output.find("startShapes[0].leaves[0]: no asset 'nowhere'"), std::string::npos) << broken.output;
    // Neither a scene nor --synthetic is given, so there is nothing to export and the arguments
    // are refused.
    EXPECT_EQ(run(exportTo("")).exitCode, 2);
}

TEST_F(ExportCommand, ReplacedOptionValuesAreToldOnceEachAndTheValidatorsValuesAreUsed) {
    // Each warning is a complete printed line, and used is the complete first line of the summary,
    // both with their line ends.
    struct Case {
        std::string options;
        std::vector<std::string> warnings;
        std::string used;
    };
    // When an option is repeated the last value counts: bold is replaced by Fancy and gets no
    // warning. Names are case sensitive, so Fancy falls back to PLAIN, while numbers move to the
    // nearer end of the range, 5 to 1 and 0 to 0.001. The last case shows that framed can stay
    // true.
    std::vector<Case> const cases = {
        {"-o style=bold -o precision=5 -o framed=true -o baseName=city -o style=Fancy",
         {"[warning] style: 'Fancy' is not one of PLAIN, FANCY; PLAIN is used\n",
          "[warning] precision: 5 is outside 0.001..1; 1 is used\n",
          "[warning] framed: true does not apply with the other options; false is used\n"},
         "options style PLAIN precision 1 framed 0\n"},
        {"-o precision=0 -o style=FANCY",
         {"[warning] precision: 0 is outside 0.001..1; 0.001 is used\n"},
         "options style FANCY precision 0.001 framed 0\n"},
        {"-o style=FANCY -o framed=true -o precision=0.5", {}, "options style FANCY precision 0.5 framed 1\n"},
    };
    for (auto const& c : cases) {
        RunResult r = run(exportTo(c.options + " --synthetic 1"));
        EXPECT_EQ(r.exitCode, 0) << c.options << "\n" << r.output;
        // The total rules out extra warnings and the loop below finds each expected one exactly
        // once; together they fix the whole set.
        EXPECT_EQ(count(r.output, "[warning]"), c.warnings.size()) << c.options << "\n" << r.output;
        for (auto const& w : c.warnings)
            EXPECT_EQ(count(r.output, w), 1u) << c.options << "\n" << r.output;
        std::string summary =
            slurp(dir / "out" / (c.options.find("baseName=city") != std::string::npos ? "city.txt" : "summary.txt"));
        // The + 1 keeps the line end. Without any line end, npos + 1 wraps to 0 and the empty text
        // fails the comparison.
        EXPECT_EQ(summary.substr(0, summary.find('\n') + 1), c.used) << c.options;
    }
}

TEST_F(ExportCommand, ExitStatusTellsWhetherEveryStartShapeMadeIt) {
    fs::path scene = dir / "scene.json";
    std::ofstream(scene.string()) << R"({
      "startShapes": [
        {"name": "fine", "attributes": {"height": 3.0},
         "leaves": [{"name": "box", "meshes": [{"vertices": [0,0,0, 0,0,1, 1,0,1], "faces": [[0,1,2]]}]}]},
        {"name": "failing", "attributes": {"height": 3.0}, "error": "broken rule"},
        {"name": "no_height", "leaves": []}
      ]})";
    fs::path clean = dir / "clean.json";
    std::ofstream(clean.string()) << R"({
      "startShapes": [
        {"name": "fine", "attributes": {"height": 3.0},
         "leaves": [{"name": "box", "meshes": [{"vertices": [0,0,0, 0,0,1, 1,0,1], "faces": [[0,1,2]]}]}]}
      ]})";
    EXPECT_EQ(run(exportTo("'" + clean.string() + "'")).exitCode, 0);
    RunResult failed = run(exportTo("'" + scene.string() + "'"));
    EXPECT_EQ(failed.exitCode, 3) << failed.output;
    EXPECT_TRUE(fs::exists(dir / "out/summary.txt"));
    // A failure that ends the run is not a start shape's: the summary cannot be written.
    fs::remove_all(dir / "out");
    // This scene has a failing start shape as well, so the status shows that 1 takes precedence
    // over 3.
    EXPECT_EQ(run(exportTo("-o baseName=../escaped '" + scene.string() + "'")).exitCode, 1);
}

TEST_F(ExportCommand, ASceneThatCannotBeReadLeavesNoOutputFolder) {
    fs::path broken = dir / "broken.json";
    std::ofstream(broken.string()) << "{\"startShapes\": [";
    // One scene file does not exist and the other stops in the middle of its JSON; both must end
    // the same way.
    for (fs::path const& scene : {dir / "none.json", broken}) {
        RunResult r = run(exportTo("'" + scene.string() + "'"));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(scene.filename().string()), std::string::npos) << r.output;
        // The folder may be created only once the scene has been read, otherwise a mistyped path
        // would leave an empty one behind.
        EXPECT_FALSE(fs::exists(dir / "out")) << scene;
    }
}

TEST_F(ExportCommand, TheOutputFolderIsNamedAsUsersWriteIt) {
    // No --output is given, so the current folder is used, and the shell prefix makes that the
    // fixture's folder.
    RunResult here = fixtures::runHost("export --encoder com.talo.mdr.test.SummaryEncoder --synthetic 1", true,
                                       "cd '" + dir.string() + "' && ");
    ASSERT_EQ(here.exitCode, 0) << here.output;
    EXPECT_NE(here.output.find(" (under " + dir.string() + ")\n"), std::string::npos) << here.output;
    // The "/./" at the end must be gone from the printed path, which names plain sub.
    RunResult dotted =
        run("export --encoder com.talo.mdr.test.SummaryEncoder --output '" + dir.string() + "/sub/./' --synthetic 1");
    EXPECT_NE(dotted.output.find("(under " + (dir / "sub").string() + ")\n"), std::string::npos) << dotted.output;
}

TEST_F(ExportCommand, OnATerminalLogLinesTakeTheProgressBarsLineAndTheBarComesBack) {
    std::string scene = std::string(EXAMPLES_DIR) + "/city_block.json";
    // The arguments go in as a list here, so the paths carry no shell quotes.
    RunResult r = fixtures::runHostOnTerminal(
        {"export", "--encoder", "com.talo.mdr.test.SummaryEncoder", "--output", (dir / "out").string(), scene});
    EXPECT_EQ(r.exitCode, 3) << r.output;
    // The bar has 30 cells, and 2 of 3 shapes fill 20 of them. Its leading carriage return makes
    // each drawing start at the beginning of the line.
    std::string const bar = "\r[####################..........] 2/3 empty_lot";
    std::string const line = "[error] encode failed";
    size_t at = r.output.find(line);
    ASSERT_NE(at, std::string::npos) << r.output;
    // The bar was on the line; it is cleared, the log line written, and the bar drawn again.
    std::string const before = r.output.substr(0, at);
    // The four characters are a carriage return, then escape, [ and K, which erase to the end of
    // the line.
    EXPECT_EQ(before.substr(before.size() - 4), "\r\033[K") << r.output;
    EXPECT_NE(before.rfind(bar), std::string::npos) << r.output;
    size_t end = r.output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    // The bar has to follow the line end directly, with nothing printed between them.
    EXPECT_EQ(r.output.compare(end + 1, bar.size(), bar), 0) << r.output;
    // Every log line starts on a line of its own.
    for (size_t i = r.output.find("[error]"); i != std::string::npos; i = r.output.find("[error]", i + 1))
        EXPECT_EQ(r.output.compare(i - 4, 4, "\r\033[K"), 0) << r.output;
}

// A plain TEST is enough, as these runs only print and need no folder.
TEST(HostOptions, MissingValuesUnknownFoldersAndLevelsOutOfRange) {
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // The options appear both before and after the command, since either place is accepted. Levels
    // 0 and 5 are the ends of the range, and 2x shows that the whole text must be a number, not
    // just its start.
    std::vector<Case> const cases = {
        {"info --plugins", 2, "mdr-host: --plugins needs a folder\n"},
        {"--plugins /no/such/folder info", 2, "mdr-host: --plugins: '/no/such/folder' is not a folder\n"},
        {"info --log-level", 2, "mdr-host: --log-level takes a number from 0 to 5\n"},
        {"--log-level 9 info", 2, "mdr-host: --log-level takes a number from 0 to 5, not '9'\n"},
        {"--log-level -1 info", 2, "not '-1'"},
        {"--log-level 2x info", 2, "not '2x'"},
        {"--log-level 5 info", 0, "from plug-ins)"},
        {"--log-level 0 info", 0, "from plug-ins)"},
    };
    for (auto const& c : cases) {
        RunResult r = fixtures::runHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_EQ(count(r.output, c.message), 1u) << c.args << "\n" << r.output;
        // A refused value must not also be taken for the command, as the 9 in "--log-level 9 info"
        // could be.
        EXPECT_EQ(r.output.find("unknown command"), std::string::npos) << c.args << "\n" << r.output;
    }
}

} // namespace
