#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fbxsdk::reader {

// Inflates zlib streams (RFC 1950, checksum verified) of compressed FBX arrays, in one piece or
// in several. ISA-L does the work when the library is built with it, zlib otherwise; both give
// the same result.
class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates `in` into exactly `outSize` bytes at `out`. False, with the reason in `error`, when
    // the stream is malformed, fails its checksum, or inflates to more or fewer bytes.
    bool InflateExact(const void* in, size_t inSize, void* out, size_t outSize, std::string& error);

    // The same in pieces: Start, then Next for consecutive pieces that add up to `outSize`, then
    // Finish, which checks that the stream ends there and that its checksum holds.
    bool Start(const void* in, size_t inSize, size_t outSize, std::string& error);
    bool Next(void* out, size_t size, std::string& error);
    bool Finish(std::string& error);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace fbxsdk::reader
