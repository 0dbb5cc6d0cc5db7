/*
 * Stores scene-wide settings as typed properties, with methods that exchange whole axis systems
 * and units in place of single numbers. The current axis system and unit are kept apart from the
 * original ones, so both can be known after a conversion.
 */
#pragma once

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/scene/FbxAxisSystem.h>
#include <fbxsdk/scene/FbxSystemUnit.h>

namespace fbxsdk {

// Scene-wide settings: axis system, unit, ambient colour, default camera and time settings.
class FbxGlobalSettings : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxGlobalSettings, FbxObject)
public:
    void SetAxisSystem(const FbxAxisSystem& axisSystem);
    FbxAxisSystem GetAxisSystem() const;
    void SetSystemUnit(const FbxSystemUnit& unit);
    FbxSystemUnit GetSystemUnit() const;
    void SetOriginalSystemUnit(const FbxSystemUnit& unit);
    FbxSystemUnit GetOriginalSystemUnit() const;
    // Takes a whole axis system, though the properties for the original hold just an up axis and
    // its sign; its front axis and handedness have no place here.
    void SetOriginalUpAxis(const FbxAxisSystem& axisSystem);
    int GetOriginalUpAxis() const;

    // Axes are stored as an index (0 X, 1 Y, 2 Z) with a separate sign. Up, front and coord must
    // be three different axes, so their indices add up to 3: Y up with Z in front is 1 and 2,
    // which leaves 0 for coord.
    FbxPropertyT<FbxInt> UpAxis;
    FbxPropertyT<FbxInt> UpAxisSign;
    FbxPropertyT<FbxInt> FrontAxis;
    FbxPropertyT<FbxInt> FrontAxisSign;
    FbxPropertyT<FbxInt> CoordAxis;
    FbxPropertyT<FbxInt> CoordAxisSign;
    FbxPropertyT<FbxInt> OriginalUpAxis;
    FbxPropertyT<FbxInt> OriginalUpAxisSign;
    FbxPropertyT<FbxDouble> UnitScaleFactor;
    FbxPropertyT<FbxDouble> OriginalUnitScaleFactor;
    FbxPropertyT<FbxDouble3> AmbientColor;
    FbxPropertyT<FbxString> DefaultCamera;
    FbxPropertyT<FbxEnum> TimeMode;
    FbxPropertyT<FbxEnum> TimeProtocol;
    FbxPropertyT<FbxEnum> SnapOnFrameMode;
    FbxPropertyT<FbxTime> TimeSpanStart;
    FbxPropertyT<FbxTime> TimeSpanStop;
    FbxPropertyT<FbxDouble> CustomFrameRate;
    FbxPropertyT<FbxInt> CurrentTimeMarker;

protected:
    FbxGlobalSettings(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
