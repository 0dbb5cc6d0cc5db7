#pragma once

#include <fbxsdk/core/FbxString.h>

namespace fbxsdk {

// A length with its unit, as level-of-detail thresholds carry it.
class FbxDistance {
public:
    FbxDistance() = default;
    FbxDistance(float value, const char* unit) : mValue(value), mUnit(unit) {}
    float value() const { return mValue; }
    const char* unitName() const { return mUnit.Buffer(); }

private:
    float mValue = 0.0f;
    FbxString mUnit = "cm";
};

} // namespace fbxsdk
