#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fbxsdk::reader {

// Inflates zlib streams (RFC 1950, checksum verified) of compressed FBX arrays, in one piece or
// in several, with the compressed bytes all at hand or handed over in pieces. ISA-L does the work
// when the library is built with it, zlib otherwise; both give the same result.
class Inflater {
public:
    // Where the compressed bytes come from when they are not all at hand.
    class Input {
    public:
        virtual ~Input() = default;
        // The next piece of the stream; an empty piece after the last. False, with the reason in
        // `error`, when the bytes cannot be had.
        virtual bool Next(const void*& data, size_t& size, std::string& error) = 0;
    };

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
    // Start for a stream whose bytes `input` hands over as they are needed; it must outlive the
    // inflating.
    bool Start(Input& input, size_t outSize, std::string& error);
    bool Next(void* out, size_t size, std::string& error);
    bool Finish(std::string& error);

private:
    struct State;
    // Gives the inflater the input's next piece when it has used up the last; false on failure,
    // and true with nothing new at the end of the input (Exhausted() tells).
    bool Refill(std::string& error);
    bool Exhausted() const;

    std::unique_ptr<State> mState;
    Input* mInput = nullptr;
    bool mInputEnded = true;
};

} // namespace fbxsdk::reader
