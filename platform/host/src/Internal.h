#pragma once

#include <string>

namespace mdrx {
class ExtensionFactory;
namespace hooks {
void notifyAddFactory(ExtensionFactory* factory);
// While one lives on a thread, the host's own calls on that thread are not steered by
// failCall (the host registering its built-in extensions, for instance).
class Suspension {
public:
    Suspension();
    Suspension(Suspension const&) = delete;
    Suspension& operator=(Suspension const&) = delete;
    ~Suspension();
};
} // namespace hooks

namespace detail {
// UTF-16 units in wide text to UTF-8 and back; malformed input is skipped.
std::string toUTF8(std::wstring const& text);
std::wstring fromUTF8(std::string const& text);
// The nested part of a composite URI: '%', '[' and ']' escaped, and back.
std::wstring encodeNested(std::wstring const& text);
std::wstring decodeNested(std::wstring const& text);
// A letter, then letters, digits, '+', '-' or '.'.
bool isSchemeName(std::wstring const& text);
// Whether `path` holds a drive ("C:", then '/' or the end) at `pos`.
bool isDrivePath(std::wstring const& path, size_t pos);
} // namespace detail
} // namespace mdrx

namespace mdr {
class AttributeMap;
class AttributeMapBuilder;
class EncoderInfo;
} // namespace mdr
namespace mdrx {
namespace detail {
mdr::EncoderInfo const* cloneEncoderInfo(mdr::EncoderInfo const* info);
// Sets every value of `from` in `to`, each under its key and type.
void copyAttributes(mdr::AttributeMap const& from, mdr::AttributeMapBuilder& to);
} // namespace detail
} // namespace mdrx
