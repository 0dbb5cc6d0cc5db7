// The zlib inflater the library falls back to without ISA-L, compiled here under another name
// (the library in this build may use ISA-L, which the array tests cover), whole and in pieces;
// and its input handed over in pieces (ArraysInStreamTest checks the library's own inflater so).
#include "BinaryFbxBuilder.h"
#include "InflaterChecks.h"

#undef FBXSDK_USE_ISAL
#define FBXSDK_USE_ISAL 0
#define Inflater ZlibInflater
#include <fileio/reader/Inflater.cpp>
#undef Inflater

#include <gtest/gtest.h>

namespace {

using fbxsdk::reader::ZlibInflater;

std::string Data() {
    std::string d;
    for (int i = 0; i < 100000; ++i)
        d += static_cast<char>((i * 7) ^ (i >> 5));
    return d;
}

TEST(ZlibInflater, WholeAndInPieces) {
    const std::string data = Data();
    const std::string z = readertest::Zlib(data.data(), data.size());
    ZlibInflater inflater;
    std::string error;
    std::string out(data.size(), '\0');
    ASSERT_TRUE(inflater.InflateExact(z.data(), z.size(), out.data(), out.size(), error)) << error;
    EXPECT_EQ(out, data);
    // Pieces of odd sizes, the inflater reused.
    std::string pieces(data.size(), '\0');
    ASSERT_TRUE(inflater.Start(z.data(), z.size(), data.size(), error));
    for (size_t at = 0; at < data.size(); at += 777)
        ASSERT_TRUE(inflater.Next(pieces.data() + at, std::min<size_t>(777, data.size() - at), error)) << error;
    ASSERT_TRUE(inflater.Finish(error)) << error;
    EXPECT_EQ(pieces, data);
}

TEST(ZlibInflater, WrongSizesAndDamageAreErrors) {
    const std::string data = Data();
    const std::string z = readertest::Zlib(data.data(), data.size());
    std::string bad = z;
    bad[bad.size() / 2] ^= 0x33;
    std::string badChecksum = z;
    badChecksum.back() ^= 1;
    const struct {
        std::string in;
        size_t declared;
        const char* message;
    } cases[] = {
        {z, data.size() - 1, "more bytes"},
        {z, data.size() + 1, "fewer bytes"},
        {z.substr(0, z.size() / 2), data.size(), "compressed array"},
        {bad, data.size(), "compressed array"},
        {badChecksum, data.size(), "compressed array"},
        {"not zlib at all", data.size(), "compressed array"},
    };
    for (const auto& c : cases) {
        ZlibInflater inflater;
        std::string error;
        std::string out(c.declared, '\0');
        EXPECT_FALSE(inflater.InflateExact(c.in.data(), c.in.size(), out.data(), out.size(), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ZlibInflater, InputInPieces) {
    readertest::ExpectInputInPieces<ZlibInflater>(Data());
}

} // namespace
