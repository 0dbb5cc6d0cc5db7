// Decoding arrays: every element kind into every destination kind, zlib streams that are
// corrupt, fail their checksum or inflate to the wrong size, and clamped conversions.
#include "BinaryFbxBuilder.h"

#include <fileio/reader/ArrayDecoder.h>
#include <fileio/reader/DocumentParser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fbxsdk::reader::ArrayDecoder;
using fbxsdk::reader::DocumentFormat;
using fbxsdk::reader::Element;
using fbxsdk::reader::ElementTree;
using fbxsdk::reader::ParseDocument;
using fbxsdk::reader::Value;
using readertest::BinaryFbxBuilder;

namespace {

// `Build` fills the one tree that `Read` then reads from, and elements are references into it. A
// test finishes with an element before it builds the next. `error` keeps the last message of a
// failed read.
class ArrayDecode : public ::testing::Test {
protected:
    // Parses a file whose top-level record "A" holds what `fill` adds.
    template <class Fill> const Element& Build(Fill fill) {
        // `fill` runs between Begin and End, so what it adds becomes the values or child records
        // of "A".
        BinaryFbxBuilder b(7400);
        b.Begin("A");
        fill(b);
        b.End();
        // This local hides the fixture's `error` string, as the parser reports through a type of
        // its own.
        fbxsdk::reader::ReadError error;
        EXPECT_TRUE(ParseDocument(b.Finish(), DocumentFormat::Binary, tree, error)) << error.message;
        return *tree.FindChild(tree.Root(), "A");
    }
    // The element type of `out` picks the destination kind, whatever kind the file stores.
    template <class T> bool Read(const Element& e, std::vector<T>& out) { return tree.ReadNumbers(e, out, error); }

    ElementTree tree;
    std::string error;
};

TEST_F(ArrayDecode, EveryKindConvertsToEveryDestination) {
    for (bool zlib : {false, true}) {
        SCOPED_TRACE(zlib ? "zlib" : "raw");
        // Each Build replaces the tree, so each element is read before the next is built.
        const Element& doubles = Build([&](BinaryFbxBuilder& b) { b.ArrayD({1, -2, 3.75}, zlib); });
        std::vector<double> d;
        ASSERT_TRUE(Read(doubles, d)) << error;
        EXPECT_EQ(d, (std::vector<double>{1, -2, 3.75}));
        std::vector<std::int32_t> i;
        ASSERT_TRUE(Read(doubles, i)) << error;
        // Reals lose their fraction toward zero: 3.75 becomes 3.
        EXPECT_EQ(i, (std::vector<std::int32_t>{1, -2, 3}));

        const Element& f = Build([&](BinaryFbxBuilder& b) { b.ArrayF({0.5f, -1.5f}, zlib); });
        // `d` still holds three values from the read above, so expecting exactly two shows that a
        // read replaces the vector instead of appending.
        ASSERT_TRUE(Read(f, d)) << error;
        EXPECT_EQ(d, (std::vector<double>{0.5, -1.5}));
        // The 1 is widened before the shift, since shifting a 32-bit int by 40 is undefined.
        const Element& l = Build([&](BinaryFbxBuilder& b) { b.ArrayL({std::int64_t(1) << 40, -7}, zlib); });
        std::vector<std::int64_t> l64;
        ASSERT_TRUE(Read(l, l64)) << error;
        EXPECT_EQ(l64, (std::vector<std::int64_t>{std::int64_t(1) << 40, -7}));
        ASSERT_TRUE(Read(l, i)) << error; // clamped into 32 bits
        EXPECT_EQ(i, (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(), -7}));
        const Element& bools = Build([&](BinaryFbxBuilder& b) { b.ArrayB({1, 0, 1}, zlib); });
        std::vector<std::uint8_t> u8;
        ASSERT_TRUE(Read(bools, u8)) << error;
        EXPECT_EQ(u8, (std::vector<std::uint8_t>{1, 0, 1}));
        ASSERT_TRUE(Read(bools, d)) << error;
        EXPECT_EQ(d, (std::vector<double>{1, 0, 1}));
        const Element& ints = Build([&](BinaryFbxBuilder& b) { b.ArrayI({5, -1}, zlib); });
        std::vector<float> fl;
        ASSERT_TRUE(Read(ints, fl)) << error;
        EXPECT_EQ(fl, (std::vector<float>{5, -1}));
    }
}

TEST_F(ArrayDecode, RealsOutOfRangeAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Element& e = Build([&](BinaryFbxBuilder& b) { b.ArrayD({1e300, -1e300, nan, 1e40}); });
    std::vector<std::int32_t> i;
    ASSERT_TRUE(Read(e, i)) << error;
    // A plain C++ cast of these values to int is undefined, so the decoder has to choose: too
    // large gives the maximum, too small the minimum, and NaN gives 0.
    EXPECT_EQ(i, (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min(), 0,
                                            std::numeric_limits<std::int32_t>::max()}));
    std::vector<float> f;
    ASSERT_TRUE(Read(e, f)) << error;
    // Float can express what int cannot, so 1e300 becomes infinity instead of the largest float,
    // and NaN stays NaN.
    EXPECT_EQ(f[0], INFINITY);
    EXPECT_EQ(f[1], -INFINITY);
    EXPECT_TRUE(std::isnan(f[2]));
}

TEST_F(ArrayDecode, ScalarRunsReadAsNumbers) {
    // The record holds six separate scalars of different types and no array, yet reads as one list
    // in file order.
    const Element& e = Build([](BinaryFbxBuilder& b) { b.I(5).D(2.5).L(-3).C(1).Y(7).F(0.25f); });
    std::vector<double> d;
    ASSERT_TRUE(Read(e, d)) << error;
    EXPECT_EQ(d, (std::vector<double>{5, 2.5, -3, 1, 7, 0.25}));
    const Element& s = Build([](BinaryFbxBuilder& b) { b.I(5).S("x"); });
    // One string among the scalars fails the whole read, although the 5 before it is valid.
    EXPECT_FALSE(Read(s, d));
    EXPECT_NE(error.find("not a number"), std::string::npos) << error;
}

TEST_F(ArrayDecode, BrokenZlibStreamsAreRefused) {
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string good = readertest::Zlib(values.data(), values.size() * 8);
    std::string badData = good;
    // Byte 3 lies behind the two-byte zlib header, so the damage hits the compressed data.
    badData[3] ^= 0x55;
    std::string badChecksum = good;
    // The stream ends with its checksum. This one still inflates to the right 64 bytes, so only
    // comparing the checksum can reveal the change.
    badChecksum.back() ^= 1;
    // Drops the four checksum bytes and the last two of the data.
    const std::string truncated = good.substr(0, good.size() - 6);
    // `count` is what the record declares, at 8 bytes per value. The good stream holds 64 bytes,
    // so declaring 7 values (56) leaves bytes over and declaring 9 (72) leaves some missing. The
    // x's fail at the header: read as one number, its two bytes must divide by 31, and 0x7878
    // leaves 26.
    const struct {
        const char* what;
        std::uint32_t count;
        std::string data;
        const char* message;
    } cases[] = {
        {"corrupt data", 8, badData, "compressed array"},
        {"bad checksum", 8, badChecksum, "checksum"},
        {"truncated stream", 8, truncated, "compressed array"},
        {"inflates to more", 7, good, "more bytes than its declared 56"},
        {"inflates to fewer", 9, good, "fewer bytes than its declared 72"},
        {"not zlib at all", 8, std::string(40, 'x'), "compressed array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Element& e = Build([&](BinaryFbxBuilder& b) {
            // `ArrayRaw` takes count, encoding (1 for zlib) and byte size as given, which lets a
            // record contradict its data.
            b.ArrayRaw('d', c.count, 1, static_cast<std::uint32_t>(c.data.size()), c.data);
        });
        std::vector<double> d;
        EXPECT_FALSE(Read(e, d));
        // A failed read leaves nothing behind, not even the values decoded before the fault.
        EXPECT_TRUE(d.empty());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        std::vector<std::int32_t> i; // the converting path checks the same way
        EXPECT_FALSE(Read(e, i));
    }
}

} // namespace

namespace {

// Arrays of 8 MB and more inflate ahead on a thread of their own while the caller converts.
TEST_F(ArrayDecode, LargeArraysDecodeInPiecesAlike) {
    // 1,200,000 doubles are 9.6 million bytes, enough to pass the 8 MB mark. The values are
    // multiples of 0.5 and so compare exactly, and the second term shifts each run of 1000, so
    // that a lost or swapped piece shows.
    std::vector<double> values(1200000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 1000) * 0.5 - static_cast<double>(i / 1000);
    const std::string z = readertest::Zlib(values.data(), values.size() * 8);
    std::string damaged = z;
    damaged[damaged.size() / 2] ^= 0x20;
    // The three arrays go into one file because another Build would replace the tree that `good`
    // points into.
    const Element& e = Build([&](BinaryFbxBuilder& b) {
        b.Begin("Good")
            .ArrayRaw('d', static_cast<std::uint32_t>(values.size()), 1, static_cast<std::uint32_t>(z.size()), z)
            .End();
        b.Begin("Damaged")
            .ArrayRaw('d', static_cast<std::uint32_t>(values.size()), 1, static_cast<std::uint32_t>(damaged.size()),
                      damaged)
            .End();
        // Declares one value more than the intact stream holds, so it comes up 8 bytes short at
        // the very end.
        b.Begin("Longer")
            .ArrayRaw('d', static_cast<std::uint32_t>(values.size() + 1), 1, static_cast<std::uint32_t>(z.size()), z)
            .End();
    });
    const Value& good = *tree.GetValue(*tree.FindChild(e, "Good"), 0);
    std::vector<double> whole;
    ASSERT_TRUE(tree.ReadArray(good, whole, error)) << error;
    EXPECT_EQ(whole, values);
    std::vector<double> pieces;
    size_t calls = 0;
    ArrayDecoder decoder(tree);
    // The 3 asks for pieces in whole groups of three, so a point's x, y and z never fall into two
    // calls. The callback copies each piece as it arrives.
    ASSERT_TRUE(decoder.Decode<double>(
        good, 3,
        [&](const double* v, size_t n) {
            EXPECT_EQ(n % 3, 0u);
            pieces.insert(pieces.end(), v, v + n);
            ++calls;
        },
        error))
        << error;
    EXPECT_EQ(pieces, values);
    // Shows that the array really came in pieces and not in one large call.
    EXPECT_GT(calls, 10u);
    for (const char* name : {"Damaged", "Longer"}) {
        SCOPED_TRACE(name);
        // Cleared so that a message left from the previous round cannot satisfy the check below.
        error.clear();
        // The same decoder goes on after a success and then after a failure, so neither may leave
        // state that affects the next array. Where the damage is noticed depends on the stream, so
        // any message will do.
        EXPECT_FALSE(decoder.Decode<double>(
            *tree.GetValue(*tree.FindChild(e, name), 0), 1, [](const double*, size_t) {}, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
