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
    // A buffer grown for one large value (an embedded file) is not kept for the records after it.
    const std::uint64_t room = std::max(length, std::min<std::uint64_t>(mWindowBytes, mSize));
    if (length > mCapacity || mCapacity > room) {
        mBuffer.reset();
        mCapacity = 0;
        mBuffer.reset(new (std::nothrow) char[static_cast<size_t>(room)]);
        if (!mBuffer) {
            error = "cannot allocate " + std::to_string(room) + " bytes to read a record";
            return false;
        }
        mCapacity = static_cast<size_t>(room);
    }
    if (!mSource.ReadAt(pos, mBuffer.get(), static_cast<size_t>(length), error))
        return false;
    mEnd = pos + length;
    return true;
}

} // namespace fbxsdk::reader
