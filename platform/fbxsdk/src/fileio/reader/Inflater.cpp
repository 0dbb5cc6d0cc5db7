/*
 * Turns one zlib stream at a time into a declared number of bytes, through ISA-L or zlib as the
 * build chooses. The two halves define the same State, Start, Next and Finish, and the code that
 * pulls in input at the end serves both. Start readies the decoder, Next fills the caller's
 * buffers in stream order, and Finish runs on to the end of the stream if Next has not reached it,
 * so that the checksum behind the data is checked too. Next and Finish call Refill before each
 * decoder call, so input in memory and input in pieces share the same loops.
 */
#include "Inflater.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#if FBXSDK_USE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace fbxsdk::reader {

namespace {

std::string SizeMismatch(bool fewer, size_t expected) {
    return "the compressed array inflates to " + std::string(fewer ? "fewer" : "more") + " bytes than its declared " +
           std::to_string(expected);
}

const char kTruncated[] = "the compressed array is truncated";

} // namespace

#if FBXSDK_USE_ISAL

// ISA-L's state is large (about 100 KB); one is kept per inflater and reused.
struct Inflater::State {
    inflate_state s;
    size_t expected = 0;

    bool InputLeft() const { return s.avail_in > 0; }
    void SetInput(const void* in, size_t size) {
        s.next_in = static_cast<std::uint8_t*>(const_cast<void*>(in));
        s.avail_in = static_cast<std::uint32_t>(size);
    }
};

// The state is not cleared here: isal_inflate_init sets it up for each stream.
Inflater::Inflater() : mState(new State) {}
Inflater::~Inflater() = default;

bool Inflater::Start(const void* in, size_t inSize, size_t outSize, std::string& error) {
    // avail_in has 32 bits: SetInput would cut a larger size to its low bits, and the stream would
    // seem to end early.
    if (inSize > std::numeric_limits<std::uint32_t>::max()) {
        error = "the compressed array is too large";
        return false;
    }
    isal_inflate_init(&mState->s);
    // Must follow isal_inflate_init, which resets this field: with ISAL_ZLIB the decoder reads the
    // zlib header and verifies the checksum after the data.
    mState->s.crc_flag = ISAL_ZLIB;
    mState->SetInput(in, inSize);
    mState->expected = outSize;
    mInput = nullptr;
    // With all bytes at hand there is nothing to pull, so Refill returns at once and does not
    // touch the null mInput.
    mInputEnded = true;
    return true;
}

bool Inflater::Next(void* out, size_t size, std::string& error) {
    inflate_state& s = mState->s;
    std::uint8_t* p = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        if (!Refill(error))
            return false;
        // avail_out has 32 bits too, so a large request goes in steps of at most 1 GiB: 2.5 GiB
        // takes at least three passes, of 1, 1 and 0.5 GiB.
        const std::uint32_t piece = static_cast<std::uint32_t>(std::min<size_t>(size, 1u << 30));
        s.next_out = p;
        s.avail_out = piece;
        const int rc = isal_inflate(&s);
        const size_t got = piece - s.avail_out;
        p += got;
        size -= got;
        if (rc != ISAL_DECOMP_OK) {
            error = rc == ISAL_INCORRECT_CHECKSUM ? "the compressed array fails its checksum"
                                                  : "the compressed array is not a valid zlib stream";
            return false;
        }
        // Room left in the output has three causes, told apart in this order: the stream is over,
        // the current input piece is used up with more to come, or the input ended in mid-stream.
        if (got < piece) {
            if (s.block_state == ISAL_BLOCK_FINISH) {
                error = SizeMismatch(true, mState->expected);
                return false;
            }
            if (s.avail_in == 0 && !Exhausted())
                continue; // the rest comes with the input's next piece
            error = kTruncated;
            return false;
        }
    }
    return true;
}

bool Inflater::Finish(std::string& error) {
    inflate_state& s = mState->s;
    while (s.block_state != ISAL_BLOCK_FINISH) {
        if (!Refill(error))
            return false;
        // One spare byte tells a stream that goes on past the declared size from one that only has
        // its end (and checksum) left.
        unsigned char spare = 0;
        s.next_out = &spare;
        s.avail_out = 1;
        const int rc = isal_inflate(&s);
        if (rc != ISAL_DECOMP_OK) {
            error = rc == ISAL_INCORRECT_CHECKSUM ? "the compressed array fails its checksum"
                                                  : "the compressed array is not a valid zlib stream";
            return false;
        }
        if (s.avail_out == 0) {
            error = SizeMismatch(false, mState->expected);
            return false;
        }
        // Short of its end, the stream must have used up what it was given and wait for more.
        if (s.block_state != ISAL_BLOCK_FINISH && (s.avail_in > 0 || Exhausted())) {
            error = kTruncated;
            return false;
        }
    }
    return true;
}

#else

struct Inflater::State {
    z_stream z{};
    // Set once inflateInit has succeeded; it makes later Starts reset instead of initialise, and
    // tells the destructor that there is something to free.
    bool ready = false;
    // zlib reports the end of the stream only as a return code, so it is remembered here for the
    // next turn of the loop and for Finish.
    bool ended = false;
    size_t expected = 0;
    ~State() {
        if (ready)
            inflateEnd(&z);
    }

    bool InputLeft() const { return z.avail_in > 0; }
    void SetInput(const void* in, size_t size) {
        z.next_in = static_cast<Bytef*>(const_cast<void*>(in));
        z.avail_in = static_cast<uInt>(size);
    }
};

Inflater::Inflater() : mState(std::make_unique<State>()) {}
Inflater::~Inflater() = default;

bool Inflater::Start(const void* in, size_t inSize, size_t outSize, std::string& error) {
    if (inSize > std::numeric_limits<uInt>::max()) {
        error = "the compressed array is too large";
        return false;
    }
    z_stream& z = mState->z;
    // The first stream allocates zlib's state and later ones reuse it. The zeroed z leaves the
    // allocator fields null, which makes zlib use its default ones.
    if (!mState->ready) {
        if (inflateInit(&z) != Z_OK) {
            error = "zlib could not be initialised";
            return false;
        }
        mState->ready = true;
    } else if (inflateReset(&z) != Z_OK) {
        error = "zlib could not be reset";
        return false;
    }
    mState->SetInput(in, inSize);
    mState->expected = outSize;
    mState->ended = false;
    mInput = nullptr;
    mInputEnded = true;
    return true;
}

bool Inflater::Next(void* out, size_t size, std::string& error) {
    z_stream& z = mState->z;
    Bytef* p = static_cast<Bytef*>(out);
    while (size > 0) {
        // Reached only with output still wanted, so a stream that ends exactly on the last
        // requested byte passes and one that ends earlier fails.
        if (mState->ended) {
            error = SizeMismatch(true, mState->expected);
            return false;
        }
        if (!Refill(error))
            return false;
        const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        z.next_out = p;
        z.avail_out = piece;
        // When an input piece runs out before the output is full, Z_OK leads back to Refill.
        // Z_BUF_ERROR, zlib's sign for no progress, is tolerated only while more input can come.
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t got = piece - z.avail_out;
        p += got;
        size -= got;
        if (rc == Z_STREAM_END) {
            mState->ended = true;
        } else if (rc == Z_BUF_ERROR && z.avail_in == 0 && !Exhausted()) {
            continue; // no progress without the input's next piece
        } else if (rc != Z_OK) {
            error = rc == Z_DATA_ERROR ? "the compressed array is not a valid zlib stream" : kTruncated;
            return false;
        } else if (got < piece && z.avail_in == 0 && Exhausted()) {
            error = kTruncated;
            return false;
        }
    }
    return true;
}

bool Inflater::Finish(std::string& error) {
    z_stream& z = mState->z;
    while (!mState->ended) {
        if (!Refill(error))
            return false;
        unsigned char spare = 0;
        z.next_out = &spare;
        z.avail_out = 1;
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Tested before rc: a byte written to spare already proves that the array is longer than
        // declared.
        if (z.avail_out == 0) {
            error = SizeMismatch(false, mState->expected);
            return false;
        }
        if (rc == Z_STREAM_END) {
            mState->ended = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error = rc == Z_DATA_ERROR ? "the compressed array is not a valid zlib stream" : kTruncated;
            return false;
        } else if (z.avail_in > 0 || Exhausted()) {
            error = kTruncated;
            return false;
        }
    }
    return true;
}

#endif

// The other Start resets the decoder with empty input. The two members are set after it because it
// clears mInput and marks the input as ended.
bool Inflater::Start(Input& input, size_t outSize, std::string& error) {
    if (!Start(nullptr, 0, outSize, error))
        return false;
    mInput = &input;
    mInputEnded = false;
    return true;
}

bool Inflater::Refill(std::string& error) {
    // Unread bytes must be used up first, since SetInput overwrites the pointer to them.
    if (mInputEnded || mState->InputLeft())
        return true;
    const void* data = nullptr;
    size_t size = 0;
    if (!mInput->Next(data, size, error))
        return false;
    // An empty piece closes the input, and Input::Next is not called again for this stream.
    if (size == 0)
        mInputEnded = true;
    else
        mState->SetInput(data, size);
    return true;
}

bool Inflater::Exhausted() const {
    return mInputEnded && !mState->InputLeft();
}

// The first step to fail keeps its error, as the later ones do not run. With an outSize of 0, Next
// does nothing and Finish alone checks that the stream is empty.
bool Inflater::InflateExact(const void* in, size_t inSize, void* out, size_t outSize, std::string& error) {
    return Start(in, inSize, outSize, error) && Next(out, outSize, error) && Finish(error);
}

} // namespace fbxsdk::reader
