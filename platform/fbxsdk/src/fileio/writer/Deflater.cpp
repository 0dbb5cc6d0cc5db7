#include "Deflater.h"

#include <zlib.h>

namespace fbxsdk::writer {

struct Deflater::State {
    z_stream z{};
    bool initialised = false;
};

Deflater::Deflater(int level) : mState(std::make_unique<State>()), mChunk(256 * 1024), mLevel(level) {}

Deflater::~Deflater() {
    if (mState->initialised)
        deflateEnd(&mState->z);
}

void Deflater::Begin() {
    mWritten = 0;
    if (mState->initialised) {
        deflateReset(&mState->z);
        return;
    }
    mState->initialised = deflateInit(&mState->z, mLevel) == Z_OK;
}

void Deflater::Drain(int flush, StreamOutput& out) {
    z_stream& z = mState->z;
    int result;
    do {
        z.next_out = mChunk.data();
        z.avail_out = static_cast<uInt>(mChunk.size());
        result = deflate(&z, flush);
        const size_t produced = mChunk.size() - z.avail_out;
        out.Write(mChunk.data(), produced);
        mWritten += produced;
        if (result == Z_STREAM_ERROR) {
            out.Fail("Compressing an array failed");
            return;
        }
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void Deflater::Feed(const void* data, size_t size, StreamOutput& out) {
    if (!mState->initialised) {
        out.Fail("The compressor could not be set up");
        return;
    }
    z_stream& z = mState->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(size);
    Drain(Z_NO_FLUSH, out);
}

std::uint64_t Deflater::End(StreamOutput& out) {
    if (!mState->initialised) {
        out.Fail("The compressor could not be set up");
        return 0;
    }
    mState->z.next_in = nullptr;
    mState->z.avail_in = 0;
    Drain(Z_FINISH, out);
    return mWritten;
}

} // namespace fbxsdk::writer
