#pragma once

#include "BinaryParser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fbxsdk::reader {

class InputSource;

// Loads a binary file into a block the size of the file as the parser reaches its records,
// reading ahead a little, and leaves the stored data of large arrays in the file: those parts of
// the block are never written, so they never take memory, and the arrays are read from the
// source when they are decoded.
class SparseFileLoader : public BinaryParser::Loader {
public:
    // Arrays storing at least this much stay in the file until they are decoded.
    static constexpr std::uint64_t kLeaveBytes = std::uint64_t(1) << 20;

    // `block` holds the file's first `loaded` bytes and has room for `size` bytes in all.
    SparseFileLoader(InputSource& source, char* block, std::uint64_t size, std::uint64_t loaded,
                     std::uint64_t leaveBytes = kLeaveBytes)
        : mSource(source), mBlock(block), mSize(size), mLeaveBytes(leaveBytes), mLoaded(loaded) {}

    bool Need(std::uint64_t pos, std::uint64_t size, std::string& error) override;
    bool Leave(std::uint64_t pos, std::uint64_t size) override;
    // Up to the next stretch that was skipped, or to what was read.
    std::uint64_t ReadableEnd(std::uint64_t pos) const override;
    std::uint64_t Size() const override { return mSize; }
    // Whether an array was left in the file.
    bool LeftAny() const { return mLeftAny; }

private:
    InputSource& mSource;
    char* mBlock;
    const std::uint64_t mSize;
    const std::uint64_t mLeaveBytes;
    std::uint64_t mLoaded; // everything before it was read, but the gaps
    // Stretches before mLoaded that were skipped, in file order.
    using Gap = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<Gap> mGaps;
    bool mLeftAny = false;
};

} // namespace fbxsdk::reader
