// The line layout of written text files, record kind by record kind, against a text file of
// another tool (Assimp's) and the form line-based readers such as three.js's FBXLoader need.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first line of the kind, or null.
const std::string* Find(const std::vector<std::string>& lines, const std::regex& kind) {
    for (const std::string& l : lines)
        if (std::regex_search(l, kind))
            return &l;
    return nullptr;
}

// A line reduced to its record structure: strings become S and numbers N, and blanks after
// commas go, so lines of different writers compare by indentation, name, fields and block.
std::string Shape(const std::string& line) {
    static const std::regex strings("\"[^\"]*\"");
    static const std::regex numbers("-?[0-9][0-9.e+-]*");
    static const std::regex blanks(", +");
    std::string s = std::regex_replace(line, strings, "S");
    s = std::regex_replace(s, numbers, "N");
    return std::regex_replace(s, blanks, ",");
}

struct Arrays {
    size_t values = 0;  // values of all Vertices arrays
    size_t wrapped = 0; // continuation lines of all arrays
};

// Walks every array of a text file, checking its layout.
Arrays ArrayLines(const std::vector<std::string>& lines) {
    const std::regex opener("^(\t*)([A-Za-z]+): \\*([0-9]+) \\{$");
    const std::regex continuation("^-?[0-9]");
    Arrays a;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, opener))
            continue;
        const std::string indent = m[1].str() + "\t";
        EXPECT_EQ(lines[i + 1].rfind(indent + "a: ", 0), 0u) << lines[i + 1];
        std::string values = lines[i + 1].substr(std::min(lines[i + 1].size(), indent.size() + 3));
        size_t j = i + 1;
        while (!values.empty() && values.back() == ',' && j + 1 < lines.size()) {
            ++j;
            EXPECT_TRUE(std::regex_search(lines[j], continuation)) << lines[j];
            values += lines[j];
            ++a.wrapped;
        }
        // (Assimp leaves a blank after the brace.)
        const std::string close = j + 1 < lines.size() ? lines[j + 1] : "";
        EXPECT_EQ(close.substr(0, close.find_last_not_of(' ') + 1), m[1].str() + "}");
        const size_t count = values.empty() ? 0 : std::count(values.begin(), values.end(), ',') + 1;
        EXPECT_EQ(count, std::stoul(m[3].str())) << lines[i];
        EXPECT_EQ(values.find(' '), std::string::npos) << lines[i];
        if (m[2].str() == "Vertices")
            a.values += count;
    }
    return a;
}

struct LayoutCase {
    const char* record;
    const char* kind;    // finds the record's first line in both files
    const char* written; // the whole line as we write it
};

} // namespace

TEST(TextLayoutTest, RecordsAreLaidOutAsOtherToolsWriteThemAndLineReadersNeed) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    fbxtest::MemoryStream stream;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(b.holder.manager, b.scene, false, stream, &error)) << error;
    const std::vector<std::string> ours = Lines(std::string(stream.bytes.begin(), stream.bytes.end()));
    std::ifstream in(FBXSDK_FIXTURES "/assimp_ascii.fbx", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<std::string> theirs =
        Lines(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));

    // Multi-value records put no blank between numbers ("A",0,0,0), which three.js needs; the
    // leading string fields of a P record and strings after numbers keep ", ".
    const LayoutCase cases[] = {
        {"version", "^\tFBXVersion:", "^\tFBXVersion: 7700$"},
        {"block without values", "^FBXHeaderExtension:", "^FBXHeaderExtension:  \\{$"},
        {"nested block", "^\t\tProperties70:", "^\t\tProperties70:  \\{$"},
        {"object record", "^\tGeometry:", "^\tGeometry: [0-9]+, \"Geometry::gridMesh\", \"Mesh\" \\{$"},
        {"model record", "^\tModel:", "^\tModel: [0-9]+, \"Model::group\", \"Null\" \\{$"},
        {"array", "^\t\tVertices:", "^\t\tVertices: \\*36 \\{$"},
        {"indexed layer element", "^\t\tLayerElementNormal:", "^\t\tLayerElementNormal: 0 \\{$"},
        {"string record", "^\t\t\tMappingInformationType:", "^\t\t\tMappingInformationType: \"ByPolygonVertex\"$"},
        {"P with an integer", "^\t\tP: \"UpAxis\"", "^\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1$"},
        {"P with a double", "^\t\tP: \"UnitScaleFactor\"",
         "^\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",100$"},
        {"P with a colour", "^\t\tP: \"AmbientColor\"",
         "^\t\tP: \"AmbientColor\", \"ColorRGB\", \"Color\", \"\",0,0,0$"},
        {"P with a string", "^\t\tP: \"DefaultCamera\"",
         "^\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", \"Producer Perspective\"$"},
        {"P with a time", "^\t\tP: \"TimeSpanStop\"", "^\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\",[0-9]+$"},
        {"P without a value", "^\t\tP: \"TimeMarker\"", "^\t\tP: \"TimeMarker\", \"Compound\", \"\", \"\"$"},
        {"P animatable vector", "^\t{3,4}P: \"Lcl Scaling\"",
         "^\t{3,4}P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,1,1$"},
        {"plain list of doubles", "^\t\tModelUVScaling:", "^\t\tModelUVScaling: 1,1$"},
        {"plain list of integers", "^\t\tCropping:", "^\t\tCropping: 0,0,0,0$"},
        {"object connection", "^\tC: \"OO\"", "^\tC: \"OO\",[0-9]+,[0-9]+$"},
        {"property connection", "^\tC: \"OP\"", "^\tC: \"OP\",[0-9]+,[0-9]+, \"DiffuseColor\"$"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.record);
        const std::regex kind(c.kind);
        const std::string* mine = Find(ours, kind);
        const std::string* other = Find(theirs, kind);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(Shape(*mine), Shape(*other)) << *mine << "\n" << *other;
        EXPECT_TRUE(std::regex_search(*mine, std::regex(c.written))) << *mine;
    }

    // Records that Assimp's file has no instance of.
    EXPECT_NE(Find(ours, std::regex("^\t\tBlendModes: [0-9]+,[0-9]+$")), nullptr);
    EXPECT_NE(Find(ours, std::regex("^\t\tLocalTime: 0,[0-9]+$")), nullptr);

    // Arrays: "a: " one level deeper than their record, the values exactly as many as the count
    // gives, and a line that ends with a comma goes on at column 0 (three.js joins only such
    // lines). Assimp's file writes each array on one line.
    EXPECT_EQ(ArrayLines(theirs).values, 3u * (4 + 24 + 18));
    const Arrays mine = ArrayLines(ours);
    EXPECT_GT(mine.values, 0u);
    EXPECT_GT(mine.wrapped, 0u);
}
