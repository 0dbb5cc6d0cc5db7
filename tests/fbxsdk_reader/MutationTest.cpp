// Damaged copies of the fixtures (bytes flipped, runs overwritten with extreme values, pieces cut
// out) either read or give an error; with the sanitizer build this shows that nothing reads out
// of bounds. Deterministic, so a failure repeats.
#include "Fixtures.h"
#include "ParseSupport.h"

#include <gtest/gtest.h>

#include <random>

using fbxsdk::reader::Element;
using fbxsdk::reader::ElementTree;

namespace {

// Parses and, when that works, decodes every array; answers whether all of it succeeded.
bool ReadAll(const std::vector<char>& bytes, std::string& error) {
    ElementTree tree;
    if (!readertest::ParseDetected(bytes, tree, error))
        return false;
    bool ok = true;
    std::vector<double> values;
    for (std::uint32_t k = 0; k < tree.ElementCount(); ++k) {
        const Element& e = tree.At(k);
        for (std::uint32_t v = 0; v < e.valueCount; ++v)
            if (tree.Values(e)[v].IsArray())
                ok = tree.ReadArray(tree.Values(e)[v], values, error) && ok;
    }
    return ok;
}

class Mutation : public ::testing::TestWithParam<const char*> {};

TEST_P(Mutation, DamagedFilesNeverCrash) {
    const std::vector<char> original = readertest::LoadFixture(GetParam());
    std::string error;
    ASSERT_TRUE(ReadAll(original, error)) << error;
    std::mt19937 rng(12345);
    int failures = 0;
    const int kMutants = 300;
    for (int m = 0; m < kMutants; ++m) {
        std::vector<char> bytes = original;
        std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
        switch (m % 4) {
        case 0: // a few flipped bytes
            for (int k = 0; k < 4; ++k)
                bytes[at(rng)] ^= static_cast<char>(1 + rng() % 255);
            break;
        case 1: { // a run of 0xFF or 0x00, as lengths and offsets at their extremes
            const size_t p = at(rng);
            const char fill = (m / 4) % 2 ? '\xFF' : '\0';
            for (size_t k = p; k < std::min(bytes.size(), p + 1 + rng() % 8); ++k)
                bytes[k] = fill;
            break;
        }
        case 2: { // a piece cut out
            const size_t p = at(rng);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(p),
                        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), p + 1 + rng() % 64)));
            break;
        }
        default: // truncated
            bytes.resize(at(rng));
            break;
        }
        error.clear();
        if (!ReadAll(bytes, error)) {
            ++failures;
            EXPECT_FALSE(error.empty());
        }
    }
    // Most damage must be noticed (text survives some flips, e.g. inside strings).
    EXPECT_GT(failures, kMutants / 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mutation,
                         ::testing::Values("blender_basic.fbx", "blender_embedded.fbx", "blender_multimat.fbx",
                                           "assimp_binary.fbx", "assimp_ascii.fbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
