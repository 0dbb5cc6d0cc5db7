#pragma once

namespace Icons {
// Base64 text of the codec icon, a 64 by 64 PNG.
extern char const FBX64X64_PNG[];
} // namespace Icons
