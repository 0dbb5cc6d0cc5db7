/*
 * Compresses data into zlib streams piece by piece, using ISA-L or zlib as chosen at build time.
 * Each stream takes one Begin, then Feed for each piece, then End, and the same object can serve
 * one stream after another. Feed and End both go through Drain, which passes the output to the
 * StreamOutput in chunks and adds its size to mWritten. Errors are reported through the
 * StreamOutput, not by return values.
 */
#include "Deflater.h"

#if FBXSDK_USE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace fbxsdk::writer {

#if FBXSDK_USE_ISAL

// ISA-L writes the same zlib streams as zlib, several times faster at its fastest level.
struct Deflater::State {
    isal_zstream z{};
    // Working memory that ISA-L needs at level 1. The stream keeps a raw pointer to it, so both
    // live in the same State.
    std::vector<unsigned char> levelBuffer = std::vector<unsigned char>(ISAL_DEF_LVL1_DEFAULT);
};

// ISA-L's fastest level stands for every zlib level: the files are read alike, and speed is why ISA-L is used.
Deflater::Deflater(int /*level*/) : mState(std::make_unique<State>()), mChunk(256 * 1024) {}

Deflater::~Deflater() = default;

void Deflater::Begin() {
    mWritten = 0;
    isal_zstream& z = mState->z;
    // Resets the whole stream to defaults, so the level, its buffer and the zlib format have to be
    // set after it.
    isal_deflate_init(&z);
    z.level = 1;
    z.level_buf = mState->levelBuffer.data();
    z.level_buf_size = static_cast<uint32_t>(mState->levelBuffer.size());
    z.gzip_flag = IGZIP_ZLIB;
}

void Deflater::Drain(int finish, StreamOutput& out) {
    isal_zstream& z = mState->z;
    z.end_of_stream = finish ? 1 : 0;
    do {
        z.next_out = mChunk.data();
        z.avail_out = static_cast<uint32_t>(mChunk.size());
        if (isal_deflate(&z) != COMP_OK) {
            out.Fail("Compressing an array failed");
            return;
        }
        const size_t produced = mChunk.size() - z.avail_out;
        out.Write(mChunk.data(), produced);
        // A full chunk may mean that more output is waiting: 300 KiB leaves as 256 KiB, then 44
        // KiB. When finishing, the loop also runs until the stream's trailer is out.
        mWritten += produced;
    } while (z.avail_in > 0 || z.avail_out == 0 || (finish && z.internal_state.state != ZSTATE_END));
}

// The input is used up before this returns, so the caller may reuse its buffer. The size must fit
// in 32 bits.
void Deflater::Feed(const void* data, size_t size, StreamOutput& out) {
    mState->z.next_in = static_cast<uint8_t*>(const_cast<void*>(data));
    mState->z.avail_in = static_cast<uint32_t>(size);
    Drain(0, out);
}

std::uint64_t Deflater::End(StreamOutput& out) {
    mState->z.next_in = nullptr;
    mState->z.avail_in = 0;
    Drain(1, out);
    return mWritten;
}

#else

struct Deflater::State {
    z_stream z{};
    // Set once deflateInit has succeeded; until then the stream must not be reset, fed or ended.
    bool initialised = false;
    int level = Z_DEFAULT_COMPRESSION;
};

Deflater::Deflater(int level) : mState(std::make_unique<State>()), mChunk(256 * 1024) {
    mState->level = level;
}

Deflater::~Deflater() {
    if (mState->initialised)
        deflateEnd(&mState->z);
}

// The first call allocates zlib's state and later ones only reset it, keeping its memory and
// level. A failed setup is reported by Feed or End, as there is no output to report to here.
void Deflater::Begin() {
    mWritten = 0;
    if (mState->initialised) {
        deflateReset(&mState->z);
        return;
    }
    mState->initialised = deflateInit(&mState->z, mState->level) == Z_OK;
}

void Deflater::Drain(int finish, StreamOutput& out) {
    z_stream& z = mState->z;
    const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
    int result;
    do {
        z.next_out = mChunk.data();
        z.avail_out = static_cast<uInt>(mChunk.size());
        result = deflate(&z, flush);
        const size_t produced = mChunk.size() - z.avail_out;
        out.Write(mChunk.data(), produced);
        mWritten += produced;
        // Only this result is fatal. If the previous pass exactly filled the chunk, the next may
        // have nothing left to do and return Z_BUF_ERROR, which is harmless.
        if (result == Z_STREAM_ERROR) {
            out.Fail("Compressing an array failed");
            return;
        }
    } while (z.avail_out == 0 || (finish && result != Z_STREAM_END));
}

void Deflater::Feed(const void* data, size_t size, StreamOutput& out) {
    if (!mState->initialised) {
        out.Fail("The compressor could not be set up");
        return;
    }
    z_stream& z = mState->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(size);
    Drain(0, out);
}

// Returns the compressed size of the whole stream, including what Feed already wrote.
std::uint64_t Deflater::End(StreamOutput& out) {
    if (!mState->initialised) {
        out.Fail("The compressor could not be set up");
        return 0;
    }
    mState->z.next_in = nullptr;
    mState->z.avail_in = 0;
    Drain(1, out);
    return mWritten;
}

#endif

} // namespace fbxsdk::writer
