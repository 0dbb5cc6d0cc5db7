#include "WindowLoader.h"

#include "InputSource.h"

#include <algorithm>
#include <new>

namespace fbxsdk::reader {

bool WindowLoader::Need(std::uint64_t pos, std::uint64_t size, std::string& error) {
    if (pos > mSize || size > mSize - pos) {
        error = "the record runs past the end of the file";
        return false;
    }
    if (pos >= mBegin && pos <= mEnd && size <= mEnd - pos)
        return true;
    // The window moves to `pos` and reads ahead, so that records that follow one another take
    // one read.
    const std::uint64_t length = std::min(mSize - pos, std::max<std::uint64_t>(size, mWindowBytes));
    // Until the read succeeds the window holds nothing.
    mBegin = mEnd = pos;
    if (length > mCapacity) {
        mBuffer.reset();
        mCapacity = 0;
        mBuffer.reset(new (std::nothrow) char[static_cast<size_t>(length)]);
        if (!mBuffer) {
            error = "cannot allocate " + std::to_string(length) + " bytes to read a record";
            return false;
        }
        mCapacity = static_cast<size_t>(length);
    }
    if (!mSource.ReadAt(pos, mBuffer.get(), static_cast<size_t>(length), error))
        return false;
    mEnd = pos + length;
    return true;
}

} // namespace fbxsdk::reader
