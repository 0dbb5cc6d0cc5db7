#pragma once

namespace fbxsdk {

class FbxScene;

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

    // What ConvertScene scales besides node transforms and geometry.
    struct ConversionOptions {
        bool mConvertCameraClipPlanes = true; // FbxCamera NearPlane and FarPlane
        bool mConvertLightDecay = true;       // FbxLight DecayStart
    };
    static const ConversionOptions DefaultConversionOptions;

    // Brings the scene from its unit (its global settings' UnitScaleFactor) to this one: every
    // length is scaled (node translations, rotation and scaling offsets and pivots, geometric
    // translations, control points and, as the options say, camera clip planes and light decay
    // distances); rotations and scalings stay. Global transforms of nodes and geometry thus
    // describe the same scene in the new unit, whatever the nodes' inherit types. The scene's
    // unit becomes this one.
    void ConvertScene(FbxScene* scene, const ConversionOptions& options = DefaultConversionOptions) const;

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
