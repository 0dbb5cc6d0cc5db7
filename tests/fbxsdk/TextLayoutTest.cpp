// The line layout of written text files, record kind by record kind, against a text file of
// another tool (Assimp's) and the form line-based readers such as three.js's FBXLoader need.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The first line that starts with `prefix`, or null.
const std::string* Find(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            return &l;
    return nullptr;
}

// Whether the line is the pattern, where '#' stands for one or more digits.
bool Matches(const std::string& line, const std::string& pattern) {
    size_t i = 0;
    for (char p : pattern) {
        if (p != '#') {
            if (i >= line.size() || line[i] != p)
                return false;
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && Digit(line[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == line.size();
}

// A line reduced to its record structure: strings become S and numbers N, and blanks after
// commas go, so lines of different writers compare by indentation, name, fields and block.
std::string Shape(const std::string& line) {
    std::string s;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '"') {
            i = line.find('"', i + 1);
            i = i == std::string::npos ? line.size() : i + 1;
            s += 'S';
        } else if (Digit(c) || (c == '-' && i + 1 < line.size() && Digit(line[i + 1]))) {
            ++i;
            while (i < line.size() && (Digit(line[i]) || std::strchr(".e+-", line[i])))
                ++i;
            s += 'N';
        } else if (c == ',') {
            s += ',';
            for (++i; i < line.size() && line[i] == ' ';)
                ++i;
        } else {
            s += c;
            ++i;
        }
    }
    return s;
}

struct Arrays {
    size_t values = 0;  // values of all Vertices arrays
    size_t wrapped = 0; // continuation lines of all arrays
};

// Walks every array ("Name: *N {") of a text file, checking its layout.
Arrays ArrayLines(const std::vector<std::string>& lines) {
    Arrays a;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t depth = l.find_first_not_of('\t');
        const size_t star = l.find(": *");
        if (depth == std::string::npos || star == std::string::npos || l.size() < 2 || l.compare(l.size() - 2, 2, " {"))
            continue;
        const std::string name = l.substr(depth, star - depth);
        const size_t declared = std::stoul(l.substr(star + 3));
        const std::string indent(depth + 1, '\t');
        EXPECT_EQ(lines[i + 1].rfind(indent + "a: ", 0), 0u) << lines[i + 1];
        std::string values = lines[i + 1].substr(std::min(lines[i + 1].size(), indent.size() + 3));
        size_t j = i + 1;
        while (!values.empty() && values.back() == ',' && j + 1 < lines.size()) {
            ++j;
            EXPECT_TRUE(!lines[j].empty() && (Digit(lines[j][0]) || lines[j][0] == '-')) << lines[j];
            values += lines[j];
            ++a.wrapped;
        }
        // (Assimp leaves a blank after the brace.)
        const std::string close = j + 1 < lines.size() ? lines[j + 1] : "";
        EXPECT_EQ(close.substr(0, close.find_last_not_of(' ') + 1), std::string(depth, '\t') + "}");
        const size_t count = values.empty() ? 0 : std::count(values.begin(), values.end(), ',') + 1;
        EXPECT_EQ(count, declared) << l;
        EXPECT_EQ(values.find(' '), std::string::npos) << l;
        if (name == "Vertices")
            a.values += count;
    }
    return a;
}

struct LayoutCase {
    const char* record;
    const char* kind;    // the start of the record's first line, in both files
    const char* written; // the whole line as we write it ('#': digits)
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
        {"version", "\tFBXVersion:", "\tFBXVersion: 7700"},
        {"block without values", "FBXHeaderExtension:", "FBXHeaderExtension:  {"},
        {"nested block", "\t\tProperties70:", "\t\tProperties70:  {"},
        {"object record", "\tGeometry:", "\tGeometry: #, \"Geometry::gridMesh\", \"Mesh\" {"},
        {"model record", "\tModel:", "\tModel: #, \"Model::group\", \"Null\" {"},
        {"array", "\t\tVertices:", "\t\tVertices: *36 {"},
        {"indexed layer element", "\t\tLayerElementNormal:", "\t\tLayerElementNormal: 0 {"},
        {"string record", "\t\t\tMappingInformationType:", "\t\t\tMappingInformationType: \"ByPolygonVertex\""},
        {"P with an integer", "\t\tP: \"UpAxis\"", "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1"},
        {"P with a double", "\t\tP: \"UnitScaleFactor\"",
         "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",100"},
        {"P with a colour", "\t\tP: \"AmbientColor\"", "\t\tP: \"AmbientColor\", \"ColorRGB\", \"Color\", \"\",0,0,0"},
        {"P with a string", "\t\tP: \"DefaultCamera\"",
         "\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", \"Producer Perspective\""},
        {"P with a time", "\t\tP: \"TimeSpanStop\"", "\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\",#"},
        {"P without a value", "\t\tP: \"TimeMarker\"", "\t\tP: \"TimeMarker\", \"Compound\", \"\", \"\""},
        {"P animatable vector", "\t\t\t\tP: \"Lcl Scaling\"",
         "\t\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,1,1"},
        {"plain list of doubles", "\t\tModelUVScaling:", "\t\tModelUVScaling: 1,1"},
        {"plain list of integers", "\t\tCropping:", "\t\tCropping: 0,0,0,0"},
        {"object connection", "\tC: \"OO\"", "\tC: \"OO\",#,#"},
        {"property connection", "\tC: \"OP\"", "\tC: \"OP\",#,#, \"DiffuseColor\""},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string* mine = Find(ours, c.kind);
        const std::string* other = Find(theirs, c.kind);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(Shape(*mine), Shape(*other)) << *mine << "\n" << *other;
        EXPECT_TRUE(Matches(*mine, c.written)) << *mine;
    }

    // Records that Assimp's file has no instance of.
    const std::string* blendModes = Find(ours, "\t\tBlendModes:");
    ASSERT_NE(blendModes, nullptr);
    EXPECT_TRUE(Matches(*blendModes, "\t\tBlendModes: #,#")) << *blendModes;
    const std::string* localTime = Find(ours, "\t\tLocalTime:");
    ASSERT_NE(localTime, nullptr);
    EXPECT_TRUE(Matches(*localTime, "\t\tLocalTime: 0,#")) << *localTime;

    // Arrays: "a: " one level deeper than their record, the values exactly as many as the count
    // gives, and a line that ends with a comma goes on at column 0 (three.js joins only such
    // lines). Assimp's file writes each array on one line.
    EXPECT_EQ(ArrayLines(theirs).values, 3u * (4 + 24 + 18));
    const Arrays mine = ArrayLines(ours);
    EXPECT_GT(mine.values, 0u);
    EXPECT_GT(mine.wrapped, 0u);
}
