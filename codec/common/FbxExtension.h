#pragma once

#include "mdrx/URI.h"

namespace common {

// The extension of FBX files: the one the encoder writes and the decoder and the resolve-map provider take.
inline constexpr wchar_t FBX_EXTENSION[] = L".fbx";

// Whether the URI's extension, lower-cased, is FBX_EXTENSION.
bool hasFbxExtension(mdrx::URI const& uri);

} // namespace common
