#include "SparseFileLoader.h"

#include "InputSource.h"

#include <algorithm>
#include <iterator>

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
    // Skipped stretches that the parser comes back to (a parser that parses children when asked):
    // what it needs of them is read, with a little more, and the rest stays skipped. The gaps lie
    // in file order, apart; the first that ends after `pos` is found by halving.
    auto gap =
        std::upper_bound(mGaps.begin(), mGaps.end(), pos, [](std::uint64_t p, const Gap& g) { return p < g.second; });
    while (gap != mGaps.end() && gap->first < std::min(end, mLoaded)) {
        const std::uint64_t from = std::max(gap->first, pos);
        const std::uint64_t to = std::min(gap->second, std::max(end, from + kReadAhead));
        if (!mSource.ReadAt(from, mBlock + from, static_cast<size_t>(to - from), error))
            return false;
        const Gap before(gap->first, from), after(to, gap->second);
        gap = mGaps.erase(gap);
        if (after.first < after.second)
            gap = mGaps.insert(gap, after);
        if (before.first < before.second)
            gap = std::next(mGaps.insert(gap, before));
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

std::uint64_t SparseFileLoader::ReadableEnd(std::uint64_t pos) const {
    if (pos >= mLoaded)
        return pos;
    // Up to the next skipped stretch, unless `pos` lies in one.
    auto gap =
        std::upper_bound(mGaps.begin(), mGaps.end(), pos, [](std::uint64_t p, const Gap& g) { return p < g.second; });
    if (gap == mGaps.end())
        return mLoaded;
    return gap->first <= pos ? pos : gap->first;
}

bool SparseFileLoader::Leave(std::uint64_t, std::uint64_t size) {
    if (size < mLeaveBytes)
        return false;
    mLeftAny = true;
    return true;
}

} // namespace fbxsdk::reader
