#include "SparseFileLoader.h"

#include "InputSource.h"

#include <algorithm>

namespace fbxsdk::reader {

namespace {

// Records are read this far ahead, so that a file of many small records takes few reads.
constexpr std::uint64_t kReadAhead = std::uint64_t(256) << 10;

} // namespace

bool SparseFileLoader::Need(std::uint64_t pos, std::uint64_t size, std::string& error) {
    if (pos > mSize || size > mSize - pos) {
        error = "the record runs past the end of the file";
        return false;
    }
    const std::uint64_t end = pos + size;
    // Skipped stretches that the parser comes back to (it does not, as records follow each other,
    // but nothing here depends on that).
    for (auto gap = mGaps.begin(); gap != mGaps.end() && gap->first < std::min(end, mLoaded);) {
        if (gap->second <= pos) {
            ++gap;
            continue;
        }
        if (!mSource.ReadAt(gap->first, mBlock + gap->first, static_cast<size_t>(gap->second - gap->first), error))
            return false;
        gap = mGaps.erase(gap);
    }
    if (end <= mLoaded)
        return true;
    if (pos > mLoaded) {
        mGaps.emplace_back(mLoaded, pos);
        mLoaded = pos;
    }
    const std::uint64_t readEnd = std::min(mSize, std::max(end, mLoaded + kReadAhead));
    if (!mSource.ReadAt(mLoaded, mBlock + mLoaded, static_cast<size_t>(readEnd - mLoaded), error))
        return false;
    mLoaded = readEnd;
    return true;
}

bool SparseFileLoader::Leave(std::uint64_t, std::uint64_t size) {
    if (size < mLeaveBytes)
        return false;
    mLeftAny = true;
    return true;
}

} // namespace fbxsdk::reader
