/*
 * Runs the host's import and embedded commands on containers written for each test, and checks
 * exit codes and printed text. Expected texture keys and URIs are not typed in whole: they are
 * built from the container's absolute path, so they hold wherever the test folder lies. The tests
 * share one container recipe, whose counts, missing texture and unused texture account for the
 * numbers expected from both commands. Bad input is covered by tables of arguments, exit code and
 * a piece of the message.
 */
#include "ContainerFixture.h"
#include "HostCommand.h"
#include "Images.h"

#include "mdrx/ResolveMap.h"
#include "mdrx/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = boost::filesystem;
using fixtures::runHost;

class HostImport : public fixtures::ContainerTest {
protected:
    // Keeps a path with spaces or backslashes together as one argument. Nothing is escaped, so the
    // path must not hold a single quote itself.
    std::string quoted(fs::path const& p) const { return "'" + p.string() + "'"; }

    // The wall has 3 vertices and 2 faces, the roof 4 vertices and 1 face, which gives the 7
    // vertices and 3 faces of the summary. The wall names textures/missing.png, which is not among
    // the stored files, to provoke a warning. textures/wood.png is stored but named by no mesh, so
    // it shows up in the embedded list and not in the import. Changing this recipe changes the
    // numbers in several tests.
    fs::path house() const {
        return container("house.mdrt",
                         "mesh wall\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nf 2 1 0\nmaterial brick\n"
                         "embedded C:\\tex\\brick.png\nembedded textures/missing.png\n"
                         "mesh roof\nv 0 1 0\nv 1 1 0\nv 1 1 1\nv 0 1 1\nf 0 1 2 3\nmaterial tiles\n"
                         "embedded /tmp/a b.png\nwarn the roof leaks\n",
                         {{"C:\\tex\\brick.png", images::png(1, 1, {1, 2, 3})},
                          {"/tmp/a b.png", images::png(2, 1, std::vector<uint8_t>(6, 9))},
                          {"textures/wood.png", images::png(3, 1, std::vector<uint8_t>(9, 4))}});
    }
};

TEST_F(HostImport, JsonHasMeshesWithMaterialsTextureKeysAndTheWarnings) {
    fs::path file = house();
    auto r = runHost("import " + quoted(file) + " --json", false);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // parse throws unless the whole output is one JSON document, so a stray line printed around it
    // fails the test here.
    nlohmann::json j = nlohmann::json::parse(r.output);
    std::wstring key = uriOf(fs::absolute(file));
    // The name goes in with its backslashes, just as the mesh gives it; the key is expected to be
    // the one anchorEmbeddedKey makes of that spelling.
    std::string brickKey = mdrx::Text::toUTF8(mdrx::ResolveMap::anchorEmbeddedKey(key, L"C:\\tex\\brick.png"));
    std::string missingKey = mdrx::Text::toUTF8(mdrx::ResolveMap::anchorEmbeddedKey(key, L"textures/missing.png"));
    std::string abKey = mdrx::Text::toUTF8(mdrx::ResolveMap::anchorEmbeddedKey(key, L"/tmp/a b.png"));
    // A list of pairs that start with a string becomes a JSON object, any other list an array, so
    // {"brick"} is an array of one name. The missing texture appears among the warnings only, not
    // under the wall's textures.
    nlohmann::json expected = {
        {"meshes",
         {{{"name", "wall"}, {"faces", 2}, {"vertices", 3}, {"materials", {"brick"}}, {"textures", {brickKey}}},
          {{"name", "roof"}, {"faces", 1}, {"vertices", 4}, {"materials", {"tiles"}}, {"textures", {abKey}}}}},
        {"warnings", {"cannot resolve '" + missingKey + "': status 6", "the roof leaks"}}};
    // The adaptor's status exception has no text of its own.
    ASSERT_EQ(j["warnings"].size(), 2u);
    // rfind with position 0 finds the text only at the very start, so this is a prefix check. What
    // follows the key is left open, and the next line puts the expected warning in its place so
    // that everything else can be compared exactly.
    EXPECT_EQ(j["warnings"][0].get<std::string>().rfind("cannot resolve '" + missingKey + "'", 0), 0u);
    j["warnings"][0] = expected["warnings"][0];
    EXPECT_EQ(j, expected);

    auto text = runHost("import " + quoted(file));
    EXPECT_EQ(text.exitCode, 0);
    // Only the first line is the summary. It counts 2 textures, not 3, because the one that cannot
    // be resolved is counted as a warning, beside the roof's.
    EXPECT_EQ(text.output.substr(0, text.output.find('\n')),
              file.string() + ": 2 meshes, 3 faces, 7 vertices, 2 materials, 2 textures, 2 warnings");
    // The size comes from the image stored under that name, 2 pixels wide and 1 high, so the
    // texture was really read.
    EXPECT_NE(text.output.find("mesh 'roof': 1 faces, 4 vertices\n  materials: tiles\n  texture " + abKey + " (2x1)"),
              std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("warning: the roof leaks"), std::string::npos);
}

TEST_F(HostImport, ImportArgumentsAndFilesThatCannotBeDecoded) {
    fs::path failing = container("failing.mdrt", "fail the file is broken\n");
    fs::path other = write("house.xyz", "MDRT\n");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands for wrong arguments, 1 for a file that cannot be imported. The cases with
    // an unknown option or a second file name the failing container, which alone would give 1, so
    // a 2 shows that the arguments are judged first.
    std::vector<Case> const cases = {
        {"import", 2, "give a file"},
        {"import --yaml " + quoted(failing), 2, "unknown option --yaml"},
        {"import " + quoted(failing) + " " + quoted(other), 2, "one file only"},
        {"import " + quoted(dir / "none.mdrt"), 1, "no such file"},
        {"import " + quoted(dir), 1, "cannot import '" + dir.string() + "': it is a folder"},
        {"import " + quoted(other), 1, "status 17"},
        {"import " + quoted(failing) + " --json", 1, "the file is broken"},
    };
    for (auto const& c : cases) {
        auto r = runHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST_F(HostImport, ADecodersLogLinesArePrintedOnceAndNotBesideTheFailureTheyRepeat) {
    // The second log line has the same text as the failure, the first has not. Only the first may
    // be printed as a log line.
    fs::path failing = container("failing.mdrt", "log 3 reading a broken container\nlog 4 the file is broken\n"
                                                 "fail the file is broken\n");
    auto r = runHost("import " + quoted(failing));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The whole output is compared, so a repeated or additional line fails the test.
    EXPECT_EQ(r.output, "[warning] reading a broken container\nmdr-host import: cannot import '" + failing.string() +
                            "': the file is broken\n");

    fs::path fine = container("fine.mdrt", "log 3 reading a fine container\nmesh wall\nv 0 0 0\nv 1 0 0\nv 1 1 0\n"
                                           "f 0 1 2\n");
    auto ok = runHost("import " + quoted(fine));
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    size_t n = 0;
    // Counts the occurrences by searching again from one character after the last hit. A count is
    // needed because find alone would also accept a line printed twice.
    for (size_t at = ok.output.find("reading a fine container"); at != std::string::npos;
         at = ok.output.find("reading a fine container", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << ok.output;
}

TEST_F(HostImport, EmbeddedListsTheResolveMapAndWritesOneFileOut) {
    fs::path file = house();
    auto list = runHost("embedded " + quoted(file));
    ASSERT_EQ(list.exitCode, 0) << list.output;
    std::string nested = mdrx::Text::toUTF8(uriOf(fs::absolute(file)));
    // The key on the left has slashes for backslashes but keeps its blank; in the URI on the right
    // the colon becomes %3A and the blank %20. The container's own URI stands in brackets.
    EXPECT_NE(list.output.find("C:/tex/brick.png -> mdrt:[" + nested + "]/C%3A/tex/brick.png\n"), std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("/tmp/a b.png -> mdrt:[" + nested + "]/tmp/a%20b.png\n"), std::string::npos);
    EXPECT_NE(list.output.find("textures/wood.png -> mdrt:[" + nested + "]/textures/wood.png\n"), std::string::npos);

    // Each through the URI the provider made for it.
    for (auto const& name : {"C:/tex/brick.png", "/tmp/a b.png", "textures/wood.png"}) {
        // Each name writes to the same path, and the file is removed at the end of the round, so a
        // command that wrote nothing cannot pass on the bytes of the name before.
        fs::path out = dir / "out.png";
        auto r = runHost("embedded " + quoted(file) + " '" + name + "' -x " + quoted(out));
        EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.output;
        std::string bytes = fixtures::slurp(out);
        // The PNG signature has these letters at bytes 1 to 3, after one byte that is not ASCII.
        // If nothing was written, substr throws and the test fails.
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
        fs::remove(out);
    }
    EXPECT_EQ(fixtures::slurp(dir / "out.png"), "");

    fs::path text = container("empty.mdrt", "");
    EXPECT_NE(runHost("embedded " + quoted(text)).output.find("(no embedded files)"), std::string::npos);
}

TEST_F(HostImport, EmbeddedArgumentsKeysAndFilesWithoutProvider) {
    fs::path file = house();
    fs::path out = dir / "out.png";
    fs::path other = write("house.xyz", "MDRT\n");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Again 2 is for arguments and 1 for files and keys. The key with backslashes is refused
    // although the container stores that spelling, because the command takes keys as it lists
    // them, with slashes. In the last case the folders do not exist, and the command is expected
    // to fail instead of making them.
    std::vector<Case> const cases = {
        {"embedded", 2, "give a file"},
        {"embedded " + quoted(file) + " C:/tex/brick.png", 2, "give -x OUT"},
        {"embedded " + quoted(file) + " -x " + quoted(out), 2, "needs the key"},
        {"embedded " + quoted(file) + " C:/tex/brick.png -x", 2, "-x needs an output file"},
        {"embedded " + quoted(file) + " a b -x " + quoted(out), 2, "at most one key"},
        {"embedded --all " + quoted(file), 2, "unknown option --all"},
        {"embedded " + quoted(dir / "none.mdrt"), 1, "no such file"},
        {"embedded " + quoted(dir), 1, "'" + dir.string() + "': it is a folder"},
        {"embedded " + quoted(other), 1, "no resolve-map provider takes"},
        {"embedded " + quoted(file) + " 'C:\\tex\\brick.png' -x " + quoted(out), 1, "is not embedded in"},
        {"embedded " + quoted(file) + " tex/none.png -x " + quoted(out), 1, "is not embedded in"},
        {"embedded " + quoted(file) + " C:/tex/brick.png -x " + quoted(dir / "no" / "such" / "x.png"), 1,
         "cannot write"},
    };
    for (auto const& c : cases) {
        auto r = runHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // Several cases name this output file, two of them with a key that is not found; none may
    // leave even an empty file behind.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
