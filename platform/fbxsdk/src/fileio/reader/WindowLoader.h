#pragma once

#include "BinaryParser.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fbxsdk::reader {

class InputSource;

// Reads a binary file through one buffer that is reused as the parser moves on, for a reader
// that keeps only the records it parses (the parser copies what the tree points to) and reads no
// arrays: every array's data is left in the file. A file of many records then takes neither a
// block of its size nor the copying of the parts between the records parsed.
class WindowLoader : public BinaryParser::Loader {
public:
    // Reads of at least `windowBytes`; the buffer grows for a longer stretch needed at once, and
    // shrinks again after it.
    WindowLoader(InputSource& source, std::uint64_t size, size_t windowBytes)
        : mSource(source), mSize(size), mWindowBytes(windowBytes) {}

    bool Need(std::uint64_t pos, std::uint64_t size, std::string& error) override;
    bool Leave(std::uint64_t, std::uint64_t) override { return true; }
    std::uint64_t ReadableEnd(std::uint64_t pos) const override { return pos < mEnd ? mEnd : pos; }
    std::uint64_t Size() const override { return mSize; }
    const char* Window(std::uint64_t& offset) const override {
        offset = mBegin;
        return mBuffer ? mBuffer.get() : mEmpty;
    }

private:
    InputSource& mSource;
    const std::uint64_t mSize;
    const size_t mWindowBytes;
    std::unique_ptr<char[]> mBuffer;
    size_t mCapacity = 0;
    // The stretch of the file that the buffer holds.
    std::uint64_t mBegin = 0, mEnd = 0;
    char mEmpty[1] = {};
};

} // namespace fbxsdk::reader
