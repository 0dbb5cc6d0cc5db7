#pragma once

#include "StreamOutput.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fbxsdk::writer {

// Compresses a run of bytes into one zlib stream (RFC 1950) written to a StreamOutput as it goes.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Begin();
    void Feed(const void* data, size_t size, StreamOutput& out);
    // Ends the stream; answers the number of compressed bytes written since Begin.
    std::uint64_t End(StreamOutput& out);

private:
    // The compressor's own state; it keeps the level where the compressor uses one.
    struct State;
    void Drain(int finish, StreamOutput& out);

    std::unique_ptr<State> mState;
    std::vector<unsigned char> mChunk;
    std::uint64_t mWritten = 0;
};

} // namespace fbxsdk::writer
