#pragma once

#include <cstddef>
#include <cstdint>

namespace fbxsdk::reader {

// Hard limits that keep hostile files from exhausting the stack or memory. Real files stay far
// below them: the deepest record paths of FBX 7 files are about six levels.
constexpr int kMaxDepth = 64;
constexpr std::uint32_t kMaxElements = 1u << 24;
constexpr std::uint32_t kMaxValues = 1u << 26;
// Largest file read into memory, and largest array once decoded.
constexpr std::uint64_t kMaxFileSize = std::uint64_t(1) << 34;
constexpr std::uint64_t kMaxArrayBytes = std::uint64_t(1) << 31;
// Deflate turns one input byte into at most 1032 output bytes; a zlib array that claims more
// than its compressed size allows is refused before anything is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Highest layer index a mesh may name: a mesh gets every layer up to the one named, so a larger
// index would make that many empty layers.
constexpr int kMaxLayerIndex = 1024;

// Versions read: binary 7100 to 7700, text 7.x.
constexpr std::uint32_t kMinBinaryVersion = 7100;
constexpr std::uint32_t kMaxBinaryVersion = 7700;
constexpr std::uint32_t kMinTextVersion = 7000;
constexpr std::uint32_t kMaxTextVersion = 7999;
// From this version on binary record headers hold 64-bit fields.
constexpr std::uint32_t kLargeHeaderVersion = 7500;

} // namespace fbxsdk::reader
