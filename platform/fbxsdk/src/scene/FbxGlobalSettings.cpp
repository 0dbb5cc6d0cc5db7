/*
 * Holds a scene's axes, units and time settings as properties, and translates between them and the
 * FbxAxisSystem and FbxSystemUnit types. The setters split an axis system into three axis indices
 * with signs, and the getter joins them again. Changing these values only relabels the scene; the
 * ConvertScene methods of the two types change the geometry and then store the new setting here.
 */
#include "../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxGlobalSettings.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxGlobalSettings)

namespace {
using detail::FbxPropertyDecl;
// Y up, Z front, X right, centimetres, 24 frames per second, a one-second span.
const FbxPropertyDecl kDecls[] = {
    {"UpAxis", &FbxIntDT, 0, {1}, nullptr},
    {"UpAxisSign", &FbxIntDT, 0, {1}, nullptr},
    {"FrontAxis", &FbxIntDT, 0, {2}, nullptr},
    {"FrontAxisSign", &FbxIntDT, 0, {1}, nullptr},
    {"CoordAxis", &FbxIntDT, 0, {0}, nullptr},
    {"CoordAxisSign", &FbxIntDT, 0, {1}, nullptr},
    {"OriginalUpAxis", &FbxIntDT, 0, {1}, nullptr},
    {"OriginalUpAxisSign", &FbxIntDT, 0, {1}, nullptr},
    {"UnitScaleFactor", &FbxDoubleDT, 0, {1}, nullptr},
    {"OriginalUnitScaleFactor", &FbxDoubleDT, 0, {1}, nullptr},
    {"AmbientColor", &FbxColor3DT, 0, {0, 0, 0}, nullptr},
    {"DefaultCamera", &FbxStringDT, 0, {}, "Producer Perspective"},
    {"TimeMode", &FbxEnumDT, 0, {11}, nullptr},
    {"TimeProtocol", &FbxEnumDT, 0, {2}, nullptr},
    {"SnapOnFrameMode", &FbxEnumDT, 0, {0}, nullptr},
    {"TimeSpanStart", &FbxTimeDT, 0, {0}, nullptr},
    {"TimeSpanStop", &FbxTimeDT, 0, {46186158000.0}, nullptr},
    {"CustomFrameRate", &FbxDoubleDT, 0, {-1}, nullptr},
    {"TimeMarker", &FbxCompoundDT, 0, {}, nullptr},
    {"CurrentTimeMarker", &FbxIntDT, 0, {-1}, nullptr},
};
} // namespace

FbxGlobalSettings::FbxGlobalSettings(FbxManager& manager, const char* name) : FbxObject(manager, name) {
    // The nullptr in the member list below stands in TimeMarker's place, which has no member of
    // its own; without it CurrentTimeMarker would be bound to the wrong row.
    static detail::PropertyTemplateCache declarations(kDecls);
    // In the order of kDecls.
    BindProperties(DeclareProperties(declarations),
                   {&UpAxis,        &UpAxisSign,     &FrontAxis,          &FrontAxisSign,   &CoordAxis,
                    &CoordAxisSign, &OriginalUpAxis, &OriginalUpAxisSign, &UnitScaleFactor, &OriginalUnitScaleFactor,
                    &AmbientColor,  &DefaultCamera,  &TimeMode,           &TimeProtocol,    &SnapOnFrameMode,
                    &TimeSpanStart, &TimeSpanStop,   &CustomFrameRate,    nullptr,          &CurrentTimeMarker});
}

// Writes the six current axis properties and leaves the original up axis alone. For MayaZUp they
// become up 2 with sign 1, front 1 with sign -1, and coord 0 with sign 1.
void FbxGlobalSettings::SetAxisSystem(const FbxAxisSystem& axisSystem) {
    int upSign = 1, frontSign = 1;
    axisSystem.GetUpVector(upSign);
    axisSystem.GetFrontVector(frontSign);
    UpAxis.Set(axisSystem.GetUpAxisIndex());
    UpAxisSign.Set(upSign);
    FrontAxis.Set(axisSystem.GetFrontAxisIndex());
    FrontAxisSign.Set(frontSign);
    CoordAxis.Set(axisSystem.GetCoordAxisIndex());
    CoordAxisSign.Set(axisSystem.GetCoordAxisSign());
}

FbxAxisSystem FbxGlobalSettings::GetAxisSystem() const {
    FbxAxisSystem result;
    // FromFileAxes refuses an index outside 0 to 2 or an axis used twice, and the default axis
    // system is returned then. The table's defaults (up 1, front 2, coord 0, all positive) read as
    // right-handed Y up.
    if (!FbxAxisSystem::FromFileAxes(UpAxis.Get(), UpAxisSign.Get(), FrontAxis.Get(), FrontAxisSign.Get(),
                                     CoordAxis.Get(), CoordAxisSign.Get(), result))
        return FbxAxisSystem();
    return result;
}

void FbxGlobalSettings::SetSystemUnit(const FbxSystemUnit& unit) {
    // Factor and multiplier are folded into one number, so the getter cannot tell them apart
    // again: factor 2.54 with multiplier 10 is stored as 25.4.
    UnitScaleFactor.Set(unit.GetScaleFactor() * unit.GetMultiplier());
}

FbxSystemUnit FbxGlobalSettings::GetSystemUnit() const {
    return FbxSystemUnit(UnitScaleFactor.Get());
}

void FbxGlobalSettings::SetOriginalSystemUnit(const FbxSystemUnit& unit) {
    OriginalUnitScaleFactor.Set(unit.GetScaleFactor() * unit.GetMultiplier());
}

FbxSystemUnit FbxGlobalSettings::GetOriginalSystemUnit() const {
    return FbxSystemUnit(OriginalUnitScaleFactor.Get());
}

void FbxGlobalSettings::SetOriginalUpAxis(const FbxAxisSystem& axisSystem) {
    int sign = 1;
    axisSystem.GetUpVector(sign);
    OriginalUpAxis.Set(axisSystem.GetUpAxisIndex());
    OriginalUpAxisSign.Set(sign);
}

// Gives the axis index only, 0 to 2; the sign stays in OriginalUpAxisSign.
int FbxGlobalSettings::GetOriginalUpAxis() const {
    return OriginalUpAxis.Get();
}

} // namespace fbxsdk
