/*
 * Holds a time as a whole 64-bit tick count, so comparisons are exact, and converts to and from
 * seconds in double only on request.
 */
#pragma once

#include <fbxsdk/core/FbxTypes.h>

#include <limits>

namespace fbxsdk {

// A point in time in ticks (46,186,158,000 per second, the rate of FBX 7 files).
class FbxTime {
public:
    static constexpr FbxLongLong TicksPerSecond = 46186158000LL;
    static constexpr FbxLongLong Infinite = std::numeric_limits<FbxLongLong>::max();

    constexpr FbxTime(FbxLongLong ticks = 0) : mTicks(ticks) {}
    void Set(FbxLongLong ticks) { mTicks = ticks; }
    FbxLongLong Get() const { return mTicks; }
    // The cast drops any fraction of a tick towards zero: 0.5 seconds gives 23,093,079,000 ticks.
    // The product must fit in 64 bits, and a round trip through seconds may not return the same
    // tick.
    void SetSecondDouble(double seconds) { mTicks = static_cast<FbxLongLong>(seconds * TicksPerSecond); }
    double GetSecondDouble() const { return static_cast<double>(mTicks) / TicksPerSecond; }
    bool operator==(const FbxTime& o) const { return mTicks == o.mTicks; }
    bool operator!=(const FbxTime& o) const { return mTicks != o.mTicks; }

private:
    FbxLongLong mTicks;
};

extern const FbxTime FBXSDK_TIME_INFINITE;
extern const FbxTime FBXSDK_TIME_ZERO;

} // namespace fbxsdk
