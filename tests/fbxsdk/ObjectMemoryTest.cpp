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
    EXPECT_TRUE(arena.is_equal(arena));
}

TEST_P(ObjectArenaTest, APieceGivenBackServesTheNextRequestOfItsSizeAndNoOther) {
    fbxsdk::detail::ObjectArena arena(GetParam());
    // Pieces of a list growing a step at a time, as an object's changed properties do: each
    // given back once the next is taken.
    std::vector<void*> taken;
    for (size_t size = 48; size <= 8 * 48; size += 48) {
        void* p = arena.allocate(size, 8);
        std::memset(p, 0x5a, size);
        taken.push_back(p);
    }
    for (size_t i = 0; i + 1 < taken.size(); ++i)
        arena.deallocate(taken[i], 48 * (i + 1), 8);
    // A second list takes the same pieces back, smallest first; a size given back by nobody
    // comes from fresh memory, apart from all of them.
    for (size_t i = 0; i + 1 < taken.size(); ++i)
        EXPECT_EQ(arena.allocate(48 * (i + 1), 8), taken[i]) << i;
    auto* other = static_cast<unsigned char*>(arena.allocate(40, 8));
    for (size_t i = 0; i < taken.size(); ++i) {
        auto* p = static_cast<unsigned char*>(taken[i]);
        EXPECT_TRUE(other + 40 <= p || p + 48 * (i + 1) <= other) << i;
    }
    // Given back twice over and taken again, a piece goes to one request at a time.
    arena.deallocate(taken[0], 48, 8);
    arena.deallocate(taken[1], 96, 8);
    void* first = arena.allocate(48, 8);
    void* second = arena.allocate(48, 8);
    EXPECT_EQ(first, taken[0]);
    EXPECT_NE(second, taken[0]);
    EXPECT_NE(second, taken[1]);
    // Pieces asked for with more than pointer alignment get it, freed pieces or not.
    for (int i = 0; i < 8; ++i) {
        void* p = arena.allocate(32, 16);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        arena.deallocate(p, 32, 16);
    }
}

INSTANTIATE_TEST_SUITE_P(OwnBlockSizes, ObjectArenaTest,
                         ::testing::Values(size_t{32 * 1024}, fbxsdk::detail::ObjectArena::kArrayOwnBlockBytes),
                         [](const auto& info) { return "OwnBlocksOver" + std::to_string(info.param) + "Bytes"; });

} // namespace
