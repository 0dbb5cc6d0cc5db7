#pragma once

#include <string>

namespace mdrx {
class ExtensionFactory;
namespace hooks {
void notifyAddFactory(ExtensionFactory* factory);
}

namespace detail {
// UTF-16 units in wide text to UTF-8 and back; malformed input is skipped.
std::string toUTF8(std::wstring const& text);
std::wstring fromUTF8(std::string const& text);
} // namespace detail
} // namespace mdrx

namespace mdr {
class EncoderInfo;
}
namespace mdrx {
namespace detail {
mdr::EncoderInfo const* cloneEncoderInfo(mdr::EncoderInfo const* info);
}
} // namespace mdrx
