// Binary record layouts, good and broken: every malformed file gives an error, never a crash.
#include "BinaryFbxBuilder.h"
#include "ParseSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using fbxsdk::reader::Element;
using fbxsdk::reader::ElementTree;
using readertest::BinaryFbxBuilder;

namespace {

bool Parse(const std::vector<char>& bytes, ElementTree& tree, std::string& error) {
    return readertest::ParseDetected(bytes, tree, error);
}

// A small document with nesting, every scalar kind, strings, raw bytes and both array encodings.
BinaryFbxBuilder Sample(std::uint32_t version, bool nullRecords = true) {
    BinaryFbxBuilder b(version, nullRecords);
    b.Begin("FBXHeaderExtension").Begin("FBXVersion").I(static_cast<std::int32_t>(version)).End().End();
    b.Begin("Objects");
    // The length 13 is given by hand because the string holds a zero byte: 3 for Box, 2 for the
    // separator \0\1, 8 for Geometry. Built from the bare literal, it would stop after Box.
    b.Begin("Geometry").L(42).S(std::string("Box\0\1Geometry", 13)).S("Mesh");
    b.Begin("Vertices").ArrayD({0, 1, 2, 3, 4, 5}, true).End();
    // The -3 is how FBX marks the last corner of a polygon: the bitwise complement of index 2.
    // ExpectSample wants it back as -3, so the tree must hand on the stored number undecoded.
    b.Begin("PolygonVertexIndex").ArrayI({0, 1, -3}).End();
    // 1.5 and 2.25 have exact binary forms, so ExpectSample can compare them with plain equality
    // even after the trip through a float.
    b.Begin("Flags").C('T').Y(-2).F(1.5f).D(2.25).End();
    b.End();
    b.Begin("Video").L(7).Begin("Content").R(std::string("\x89PNG\0data", 9)).End().End();
    b.Begin("Empty").End();
    b.End();
    return b;
}

// The function returns void because the ASSERT macros leave by a bare return. A failed ASSERT ends
// this helper alone; the calling test goes on after it.
void ExpectSample(const ElementTree& tree) {
    const Element* objects = tree.FindChild(tree.Root(), "Objects");
    ASSERT_NE(objects, nullptr);
    // Geometry, Video and Empty make three. A null record that closes the list must not be counted
    // as a child, so the number is the same with and without such records.
    ASSERT_EQ(objects->childCount, 3u);
    const Element* geometry = tree.FindChild(*objects, "Geometry");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(tree.GetValue(*geometry, 0)->AsInt64(), 42);
    EXPECT_EQ(tree.GetValue(*geometry, 1)->AsString(), std::string_view("Box\0\1Geometry", 13));
    std::vector<double> points;
    std::string error;
    ASSERT_TRUE(tree.ReadArray(*tree.GetValue(*tree.FindChild(*geometry, "Vertices"), 0), points, error)) << error;
    EXPECT_EQ(points, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    std::vector<std::int32_t> corners;
    // ReadNumbers takes the element itself, while ReadArray above takes one of its values. Both
    // ways to the numbers are covered here.
    ASSERT_TRUE(tree.ReadNumbers(*tree.FindChild(*geometry, "PolygonVertexIndex"), corners, error));
    EXPECT_EQ(corners, (std::vector<std::int32_t>{0, 1, -3}));
    const Element* flags = tree.FindChild(*geometry, "Flags");
    ASSERT_EQ(flags->valueCount, 4u);
    EXPECT_EQ(tree.GetValue(*flags, 0)->AsInt64(), 'T');
    EXPECT_EQ(tree.GetValue(*flags, 1)->AsInt64(), -2);
    EXPECT_EQ(tree.GetValue(*flags, 2)->AsDouble(), 1.5);
    EXPECT_EQ(tree.GetValue(*flags, 3)->AsDouble(), 2.25);
    const Element* content = tree.FindChild(*tree.FindChild(*objects, "Video"), "Content");
    EXPECT_EQ(tree.GetValue(*content, 0)->AsString(), std::string_view("\x89PNG\0data", 9));
    // A record with neither values nor children must not be reported as having a block, while
    // Geometry, which has children, must be.
    EXPECT_FALSE(tree.FindChild(*objects, "Empty")->block);
    EXPECT_TRUE(geometry->block);
}

TEST(BinaryParser, ReadsBothRecordLayouts) {
    // 7100 and 7700 are the ends of the accepted range: the version test further down refuses 7099
    // and 7701. Header fields are 4 bytes wide below 7500 and 8 bytes from there on, so each
    // layout is read twice.
    for (std::uint32_t version : {7100u, 7400u, 7500u, 7700u}) {
        SCOPED_TRACE(version);
        ElementTree tree;
        std::string error;
        ASSERT_TRUE(Parse(Sample(version).Finish(), tree, error)) << error;
        EXPECT_TRUE(tree.IsBinary());
        EXPECT_EQ(tree.GetVersion(), version);
        ExpectSample(tree);
    }
}

TEST(BinaryParser, ChildListsWithoutNullRecordsEndAtTheirRecord) {
    // With no null record to close a child list, the parser has to stop at the end offset of the
    // enclosing record. Both header widths must give the same tree as the usual form.
    for (std::uint32_t version : {7400u, 7500u}) {
        ElementTree tree;
        std::string error;
        ASSERT_TRUE(Parse(Sample(version, false).Finish(), tree, error)) << error;
        ExpectSample(tree);
    }
}

TEST(BinaryParser, FooterIsIgnoredAndOptional) {
    BinaryFbxBuilder b = Sample(7400);
    std::vector<char> bytes = b.Finish(false);
    ElementTree tree;
    std::string error;
    EXPECT_TRUE(Parse(bytes, tree, error)) << error;
    // The same tree object is parsed into again, so a second parse must also cope with a tree that
    // is already filled.
    bytes.insert(bytes.end(), 40, '\x7F'); // garbage after the top-level null record
    EXPECT_TRUE(Parse(bytes, tree, error)) << error;
}

TEST(BinaryParser, EveryTruncationFails) {
    for (std::uint32_t version : {7400u, 7500u}) {
        BinaryFbxBuilder b = Sample(version);
        const std::vector<char> full = b.Finish();
        // n runs from the empty file up to one byte short of TopLevelEnd(). The bytes from there
        // on are left out of the loop, because a file without its footer must parse.
        for (size_t n = 0; n < b.TopLevelEnd(); ++n) {
            ElementTree tree;
            std::string error;
            const std::vector<char> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            // ASSERT rather than EXPECT: the first prefix that wrongly parses ends the test
            // instead of repeating the failure for each longer one.
            ASSERT_FALSE(Parse(cut, tree, error)) << "prefix " << n;
            ASSERT_FALSE(error.empty());
        }
    }
}

// One malformed record: build writes it into a fresh builder, and message is a part of the error
// text the parser must give. std::function is needed because some of the lambdas capture locals of
// the test.
struct BrokenCase {
    const char* what;
    std::function<void(BinaryFbxBuilder&)> build;
    const char* message;
};

TEST(BinaryParser, MalformedRecordsAreRefused) {
    // Still positive as a signed 32-bit number, so a check for negative lengths would not stop it.
    // The length has to be compared with the bytes left in the record.
    const std::uint32_t big = 0x7FFFFFF0u;
    // Copies the number's bytes as they lie in memory, which gives the file's little-endian order
    // on a little-endian host.
    auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Each case breaks one rule so that its own message must appear. Three raw doubles need 24
    // bytes, for example, but the header announces 16; and 0xFFFFFFFF doubles would unpack to
    // about 32 GiB from 8 bytes, which must be refused by the count.
    const std::vector<BrokenCase> cases = {
        {"string longer than its record",
         [&](BinaryFbxBuilder& b) { b.Begin("A").RawValue("S" + le32(big) + "ab").End(); }, "runs past the end"},
        {"unknown type code", [](BinaryFbxBuilder& b) { b.Begin("A").RawValue("Q1234").End(); }, "unknown value type"},
        {"raw array with the wrong length",
         [](BinaryFbxBuilder& b) { b.Begin("A").ArrayRaw('d', 3, 0, 16, std::string(16, '\0')).End(); },
         "uncompressed array"},
        {"array data longer than its record",
         [&](BinaryFbxBuilder& b) { b.Begin("A").ArrayRaw('i', 4, 0, big, std::string(16, '\0')).End(); },
         "runs past the end"},
        {"compressed array claiming a huge count",
         [](BinaryFbxBuilder& b) { b.Begin("A").ArrayRaw('d', 0xFFFFFFFFu, 1, 8, std::string(8, 'x')).End(); },
         "more than it can hold"},
        {"unknown array encoding",
         [](BinaryFbxBuilder& b) { b.Begin("A").ArrayRaw('i', 1, 2, 4, std::string(4, '\0')).End(); },
         "unknown array encoding"},
        {"truncated array header", [](BinaryFbxBuilder& b) { b.Begin("A").RawValue("i\1\0\0\0").End(); },
         "truncated array header"},
        {"truncated scalar", [](BinaryFbxBuilder& b) { b.Begin("A").RawValue("D\1\2").End(); }, "truncated value"},
    };
    for (std::uint32_t version : {7400u, 7500u}) {
        for (const BrokenCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(version));
            BinaryFbxBuilder b(version);
            c.build(b);
            ElementTree tree;
            std::string error;
            // EXPECT keeps the loop going, so one run shows every case that fails, each labelled
            // by the trace above.
            EXPECT_FALSE(Parse(b.Finish(), tree, error));
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

// Patches one header field of the first top-level record of a built file.
std::vector<char> PatchFirstRecord(std::uint32_t version, int field, std::uint64_t value) {
    BinaryFbxBuilder b(version);
    b.Begin("Outer").I(1).Begin("Inner").S("text").End().End();
    std::vector<char> bytes = b.Finish();
    // The width of one header field, which is also the step from one field to the next.
    const size_t width = version >= 7500 ? 8 : 4;
    // The first record starts at byte 27, after 23 bytes of signature and 4 of version. Its fields
    // are end offset (0), value count (1) and length of the values (2); field 2 of a 7500 file
    // thus lies at 27 + 2 * 8 = 43. With 4-byte fields the copy takes the low half of value on a
    // little-endian host.
    std::memcpy(bytes.data() + 27 + field * width, &value, width);
    return bytes;
}

TEST(BinaryParser, LyingHeaderFieldsAreRefused) {
    struct Lie {
        int field;
        std::uint64_t value;
        const char* message;
    };
    // Offset 30 is three bytes into a record that starts at 27, while the fixed header takes 13
    // bytes with 4-byte fields and 25 with 8-byte ones. The 1000 values cannot fit either: Outer
    // holds a single integer, and each value needs at least its type byte.
    const Lie lies[] = {
        {0, 1u << 30, "past the end of its file"},   // end offset beyond the file
        {0, 30, "before the end of its own header"}, // end offset inside the header
        {1, 1000, "more values than"},               // value count beyond the value bytes
        {2, 1u << 20, "values of the record run past its end"},
    };
    for (std::uint32_t version : {7400u, 7500u})
        for (const Lie& lie : lies) {
            SCOPED_TRACE(std::to_string(version) + " field " + std::to_string(lie.field));
            ElementTree tree;
            std::string error;
            EXPECT_FALSE(Parse(PatchFirstRecord(version, lie.field, lie.value), tree, error));
            EXPECT_NE(error.find(lie.message), std::string::npos) << error;
        }
}

TEST(BinaryParser, ChildEndingPastItsParentIsRefused) {
    BinaryFbxBuilder b(7400);
    b.Begin("Outer").Begin("Inner").I(5).End().End();
    std::vector<char> bytes = b.Finish();
    // Inner's end offset points past Outer's end.
    const size_t inner = 27 + 13 + 5;
    // Ten bytes before the end of the file, so the offset passes the check against the file size
    // and must be caught by the one against the parent. Inner starts at 45: 27 bytes of file
    // header, 13 of Outer's record header and 5 for its name.
    const std::uint32_t end = static_cast<std::uint32_t>(bytes.size() - 10);
    std::memcpy(bytes.data() + inner, &end, 4);
    ElementTree tree;
    std::string error;
    EXPECT_FALSE(Parse(bytes, tree, error));
    EXPECT_NE(error.find("past the end of its parent record"), std::string::npos) << error;
}

TEST(BinaryParser, NestingDepthIsLimited) {
    for (int depth : {60, 200}) {
        BinaryFbxBuilder b(7500);
        // The records are begun but not ended here. As the file with depth 60 must parse, the test
        // relies on Finish() to close what is still open.
        for (int k = 0; k < depth; ++k)
            b.Begin("N");
        ElementTree tree;
        std::string error;
        const bool ok = Parse(b.Finish(), tree, error);
        // The limit itself is not pinned down: 60 levels must be accepted and 200 refused, so it
        // may move between the two.
        EXPECT_EQ(ok, depth == 60) << error;
        if (!ok) {
            EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
        }
    }
}

TEST(BinaryParser, UnsupportedVersionsAndByteOrderAreRefused) {
    // 7099 and 7701 lie directly outside the accepted range, so an off-by-one in either bound
    // shows here.
    for (std::uint32_t version : {6100u, 7000u, 7099u, 7701u, 7800u, 8000u}) {
        ElementTree tree;
        std::string error;
        EXPECT_FALSE(Parse(Sample(version).Finish(), tree, error)) << version;
        EXPECT_NE(error.find("version " + std::to_string(version) + " is not supported"), std::string::npos) << error;
    }
    std::vector<char> bytes = Sample(7400).Finish();
    // Byte 22 is the last of the 23-byte signature and tells the byte order: 0 is little-endian, 1
    // big-endian. The version number follows at byte 23.
    bytes[22] = 1;
    ElementTree tree;
    std::string error;
    EXPECT_FALSE(Parse(bytes, tree, error));
    EXPECT_NE(error.find("big-endian"), std::string::npos) << error;
}

TEST(BinaryParser, OtherFilesAreNotFbx) {
    // An empty file, the eight-byte PNG signature, and the first 11 characters of the binary FBX
    // signature. The last one makes sure that a partial match is not enough.
    for (const std::string& text : {std::string(), std::string("\x89PNG\r\n\x1a\n", 8), std::string("Kaydara FBX")}) {
        ElementTree tree;
        std::string error;
        EXPECT_FALSE(Parse(std::vector<char>(text.begin(), text.end()), tree, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
