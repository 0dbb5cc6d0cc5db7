#pragma once

#include <string>

namespace mdrx {
namespace Annotations {

// Annotation names the host attaches to encoder options and initial-shape attributes.
static std::wstring const ORDER(L"@Order");
static std::wstring const LABEL(L"@Label");
static std::wstring const GROUP(L"@Group");
static std::wstring const DESCRIPTION(L"@Description");
static std::wstring const RANGE(L"@Range");
static std::wstring const POINT2D(L"@Point2D");
static std::wstring const POINT3D(L"@Point3D");
static std::wstring const PERLAYER(L"@PerLayer");
static std::wstring const HIDDEN(L"@Hidden");
static std::wstring const MANDATORY(L"@Mandatory");
// Enumerants: the arguments alternate value and label, in id order.
static std::wstring const ENUM(L"@Enum");

} // namespace Annotations
} // namespace mdrx
