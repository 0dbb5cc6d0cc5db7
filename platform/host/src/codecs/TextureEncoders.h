#pragma once

#include "mdrx/Extension.h"

#include <string>
#include <vector>

namespace mdrx {
namespace detail {

// The host's own texture encoders, "com.talo.mdr.codecs.PNGEncoder" and
// "com.talo.mdr.codecs.JPGEncoder": factories that live for the whole process.
std::vector<ExtensionFactory*> hostTextureEncoderFactories();

// A legal file name that ends with one of the extensions (case-insensitive); otherwise
// the first extension is appended. An empty name becomes "texture".
std::wstring legalTextureName(std::wstring const& name, std::vector<std::wstring> const& extensions);

} // namespace detail
} // namespace mdrx
