// The blocks a manager keeps its objects and mesh arrays in.

#include "core/ObjectArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Piece {
    unsigned char* p;
    size_t size;
    unsigned char mark;
};

// The object arena (own blocks over 32 KB) and the array arena (over 1 KB).
class ObjectArenaTest : public ::testing::TestWithParam<size_t> {};

TEST_P(ObjectArenaTest, PiecesAreAlignedApartAndKeepWhatIsWrittenToThem) {
    fbxsdk::detail::ObjectArena arena(GetParam());
    std::vector<Piece> pieces;
    // Small pieces fill shared blocks, large ones get blocks of their own, and a piece that no
    // longer fits starts a new block.
    const size_t sizes[] = {1,          7,          8, 24, 100, 1000, 1024, 1025, 4096, 32 * 1024, 32 * 1024 + 1,
                            200 * 1024, 120 * 1024, 3};
    const size_t alignments[] = {1, 2, 4, 8, 16};
    unsigned char mark = 1;
    for (int round = 0; round < 40; ++round)
        for (size_t size : sizes) {
            const size_t alignment = alignments[(round + size) % 5];
            auto* p = static_cast<unsigned char*>(arena.allocate(size, alignment));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << size << " " << alignment;
            std::memset(p, mark, size);
            pieces.push_back({p, size, mark});
            mark = static_cast<unsigned char>(mark % 250 + 1);
        }
    for (const Piece& piece : pieces)
        ASSERT_TRUE(std::all_of(piece.p, piece.p + piece.size, [&](unsigned char c) { return c == piece.mark; }));
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.p < b.p; });
    for (size_t i = 1; i < pieces.size(); ++i)
        ASSERT_LE(pieces[i - 1].p + pieces[i - 1].size, pieces[i].p);
    // Giving a piece back changes nothing until the arena goes.
    arena.deallocate(pieces.front().p, pieces.front().size, 1);
    EXPECT_TRUE(arena.is_equal(arena));
}

INSTANTIATE_TEST_SUITE_P(OwnBlockSizes, ObjectArenaTest,
                         ::testing::Values(size_t{32 * 1024}, fbxsdk::detail::ObjectArena::kArrayOwnBlockBytes),
                         [](const auto& info) { return "OwnBlocksOver" + std::to_string(info.param) + "Bytes"; });

} // namespace
