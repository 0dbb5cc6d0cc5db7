// Text FBX: tokens, values, arrays, blocks, versions and malformed input.
#include "ParseSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using fbxsdk::reader::Element;
using fbxsdk::reader::ElementTree;

namespace {

// Goes in as bytes with format detection, the way a file does, so the header comment at the start
// of a text also decides how it is read. Tests reuse one tree for several calls, so a parse has to
// replace what the tree held.
bool Parse(const std::string& text, ElementTree& tree, std::string& error) {
    return readertest::ParseDetected(std::vector<char>(text.begin(), text.end()), tree, error);
}

// Mixes CRLF and LF line ends, braces inside a comment, an array wrapped over lines with a comment
// in its middle, a list that starts with a comma, and a quoted record name. The expectations in
// the first test count on this exact text, so a record added here can change child counts there.
const char kDocument[] = "; FBX 7.4.0 project file\r\n"
                         "; comment { with } braces\n"
                         "FBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
                         "Objects:  {\n"
                         "\tModel: 123, \"Model::Cube::Model\", \"Mesh\" {\n"
                         "\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1.5,-2,3e2\n"
                         "\t\tShading: T\n"
                         "\t\tCulling: \"say &quot;hi&quot;&lf;\"\n"
                         "\t\tSpecial: nan, -inf, 1.#INF, -1.#IND\n"
                         "\t}\n"
                         "\tGeometry: 5, \"Geometry::\", \"Mesh\" {\n"
                         "\t\tVertices: *6 {\n\t\t\ta: 0,1.5,\n\t\t\t-2,3e-1, ; wrapped\n 4,5\n\t\t}\n"
                         "\t\tEmpty: *0 {\n\t\t\ta: \n\t\t}\n"
                         "\t\tBare: *0 {\n\t\t}\n"
                         "\t}\n"
                         "\tVideo: 9, \"Video::v\", \"Clip\" {\n\t\tContent: ,\n\t\t\"aGVsbG8=\"\n\t}\n"
                         "}\n"
                         "Legacy:  {\n\t\"Some Name\": {\n\t}\n}\n";

TEST(TextParser, ReadsRecordsValuesAndArrays) {
    ElementTree tree;
    std::string error;
    ASSERT_TRUE(Parse(kDocument, tree, error)) << error;
    EXPECT_FALSE(tree.IsBinary());
    EXPECT_EQ(tree.GetVersion(), 7400u);
    const Element* objects = tree.FindChild(tree.Root(), "Objects");
    ASSERT_NE(objects, nullptr);
    const Element* model = tree.FindChild(*objects, "Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(tree.GetValue(*model, 0)->AsInt64(), 123);
    EXPECT_EQ(tree.GetValue(*model, 1)->AsString(), "Model::Cube::Model");
    const Element* p = tree.FindChild(*model, "P");
    ASSERT_EQ(p->valueCount, 7u);
    EXPECT_EQ(tree.GetValue(*p, 3)->AsString(), "A");
    EXPECT_EQ(tree.GetValue(*p, 4)->AsDouble(), 1.5);
    EXPECT_EQ(tree.GetValue(*p, 5)->AsInt64(), -2);
    EXPECT_EQ(tree.GetValue(*p, 6)->AsDouble(), 300.0);
    // An unquoted single letter reads as its character code, so T gives 84 as an integer.
    EXPECT_EQ(tree.GetValue(*tree.FindChild(*model, "Shading"), 0)->AsInt64(), 'T');
    // Both escapes are decoded: &quot; becomes a quotation mark and &lf; a line feed, so the
    // string ends in a newline although the source line has none inside the quotes.
    EXPECT_EQ(tree.GetValue(*tree.FindChild(*model, "Culling"), 0)->AsString(), "say \"hi\"\n");
    const Element* special = tree.FindChild(*model, "Special");
    ASSERT_EQ(special->valueCount, 4u);
    // NaN differs from itself, so the two NaN spellings need isnan, while the infinities can be
    // compared directly.
    EXPECT_TRUE(std::isnan(tree.GetValue(*special, 0)->AsDouble()));
    EXPECT_EQ(tree.GetValue(*special, 1)->AsDouble(), -INFINITY);
    EXPECT_EQ(tree.GetValue(*special, 2)->AsDouble(), INFINITY);
    EXPECT_TRUE(std::isnan(tree.GetValue(*special, 3)->AsDouble()));

    const Element* geometry = tree.FindChild(*objects, "Geometry");
    std::vector<double> points;
    ASSERT_TRUE(tree.ReadNumbers(*tree.FindChild(*geometry, "Vertices"), points, error)) << error;
    // The comparison is exact, so 3e-1 has to parse to the same double as the literal 0.3. Neither
    // the comma before a line break nor the comment after one adds a value.
    EXPECT_EQ(points, (std::vector<double>{0, 1.5, -2, 0.3, 4, 5}));
    // An "a:" line without values and a block with no "a:" line at all are both good arrays of
    // length 0.
    std::vector<std::int32_t> none;
    EXPECT_TRUE(tree.ReadNumbers(*tree.FindChild(*geometry, "Empty"), none, error)) << error;
    EXPECT_TRUE(tree.ReadNumbers(*tree.FindChild(*geometry, "Bare"), none, error)) << error;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(geometry->childCount, 3u); // the "a:" lines are array values, not records

    const Element* content = tree.FindChild(*tree.FindChild(*objects, "Video"), "Content");
    // The comma right after "Content:" and the line break before the string must not count as a
    // value of their own, or the string would sit at index 1.
    ASSERT_EQ(content->valueCount, 1u);
    EXPECT_EQ(tree.GetValue(*content, 0)->AsString(), "aGVsbG8=");
    const Element* legacy = tree.FindChild(tree.Root(), "Legacy");
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->childCount, 1u);
    EXPECT_EQ(tree.Children(*legacy).begin()->Name(), "Some Name");
}

// The comment's 7.5.0 becomes 7500 when there is no header record. When both are there the header
// wins: 7300, not the comment's 7100.
TEST(TextParser, VersionComesFromTheHeaderOrTheComment) {
    ElementTree tree;
    std::string error;
    ASSERT_TRUE(Parse("; FBX 7.5.0 project file\nObjects:  {\n}\n", tree, error)) << error;
    EXPECT_EQ(tree.GetVersion(), 7500u);
    ASSERT_TRUE(Parse("; FBX 7.1.0 project file\nFBXHeaderExtension: {\nFBXVersion: 7300\n}\n", tree, error));
    EXPECT_EQ(tree.GetVersion(), 7300u);
}

// Each text breaks one rule, and its message is a part of the expected error, so wording around
// that part may change freely. The array length 4294967295 is the largest 32-bit value, far more
// numbers than the short text could contain.
TEST(TextParser, MalformedTextIsRefused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"; FBX 7.4.0 project file\nA: \"open\n", "unterminated string"},
        {"; FBX 7.4.0 project file\nA:  {\n B: 1\n", "missing '}'"},
        {"; FBX 7.4.0 project file\n}\n", "without a block"},
        {"; FBX 7.4.0 project file\nA: 1 2\n", "expected a record name"},
        {"; FBX 7.4.0 project file\nA: *3 {\n a: 1,2\n}\n", "holds 2 values instead of its declared 3"},
        {"; FBX 7.4.0 project file\nA: *1 {\n a: 1,2\n}\n", "more than its declared 1"},
        {"; FBX 7.4.0 project file\nA: *4294967295 {\n a: 1\n}\n", "cannot hold them"},
        {"; FBX 7.4.0 project file\nA: *2 {\n a: 1,\"x\"\n}\n", "other than numbers"},
        {"; FBX 7.4.0 project file\nA: *2 {\n b: 1,2\n}\n", "other than \"a:\""},
        {"; FBX 7.4.0 project file\nA: *2 {\n a: 1,2\n", "not closed"},
        {"; FBX 7.4.0 project file\nA: *x {\n}\n", "array length"},
        {"; FBX 7.4.0 project file\nA: 12abc\n", "is not a number"},
        {"; FBX 7.4.0 project file\nA: 1\n\x01", "unexpected character 0x01"},
        {"Objects: {\n}\n", "without a version"},
        {"; FBX 6.1.0 project file\nObjects: {\n}\n", "version 6100 is not supported"},
        {"; FBX 8.0.0 project file\nObjects: {\n}\n", "version 8000 is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ElementTree tree;
        std::string error;
        bool ok = Parse(c.text, tree, error);
        // Array contents are checked when the array is read.
        if (ok) {
            // Reached only by texts whose structure is sound. They need a record named A, since
            // that is the one read here; a new case with another name would stop at the null check
            // instead of testing its message.
            std::vector<double> values;
            const Element* a = tree.FindChild(tree.Root(), "A");
            ASSERT_NE(a, nullptr);
            ok = tree.ReadNumbers(*a, values, error);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(TextParser, ErrorsNameTheLine) {
    ElementTree tree;
    std::string error;
    EXPECT_FALSE(Parse("; FBX 7.4.0 project file\n\nA:  {\n  B: \"x\" \"y\"\n}\n", tree, error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
}

TEST(TextParser, NestingDepthIsLimited) {
    // The limit must lie between the two depths: 60 blocks still parse, 100000 are refused with an
    // error instead of exhausting the stack. The blocks are all properly closed, so depth is the
    // only thing that can fail.
    for (int depth : {60, 100000}) {
        std::string text = "; FBX 7.4.0 project file\n";
        for (int k = 0; k < depth; ++k)
            text += "N: {\n";
        for (int k = 0; k < depth; ++k)
            text += "}\n";
        ElementTree tree;
        std::string error;
        EXPECT_EQ(Parse(text, tree, error), depth == 60) << error;
    }
}

} // namespace
