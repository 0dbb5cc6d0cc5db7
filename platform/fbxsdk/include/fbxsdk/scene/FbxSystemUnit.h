#pragma once

namespace fbxsdk {

// A unit of length, given as centimetres per unit (times a multiplier).
class FbxSystemUnit {
public:
    explicit FbxSystemUnit(double scaleFactor, double multiplier = 1.0)
        : mScaleFactor(scaleFactor), mMultiplier(multiplier) {}

    double GetScaleFactor() const { return mScaleFactor; }
    double GetMultiplier() const { return mMultiplier; }
    // Factor that turns lengths in this unit into lengths in `target`.
    double GetConversionFactorTo(const FbxSystemUnit& target) const {
        return (mScaleFactor * mMultiplier) / (target.mScaleFactor * target.mMultiplier);
    }
    bool operator==(const FbxSystemUnit& o) const {
        return mScaleFactor == o.mScaleFactor && mMultiplier == o.mMultiplier;
    }
    bool operator!=(const FbxSystemUnit& o) const { return !(*this == o); }

    static const FbxSystemUnit mm;
    static const FbxSystemUnit dm;
    static const FbxSystemUnit cm;
    static const FbxSystemUnit m;
    static const FbxSystemUnit km;
    static const FbxSystemUnit Inch;
    static const FbxSystemUnit Foot;
    static const FbxSystemUnit Mile;
    static const FbxSystemUnit Yard;

private:
    double mScaleFactor;
    double mMultiplier;
};

} // namespace fbxsdk
