/*
 * Maps the FBX SDK's stream calls onto a borrowed std::istream, whose position and error flags are
 * the state the methods share. A Read that runs past the end leaves the eof and fail flags set,
 * and GetPosition, Seek and SetPosition each allow for that. The open or closed state is kept
 * apart from the stream, so Close leaves the stream itself untouched.
 */
#include "FBXStreamReader.h"

#include "mdrx/Log.h"

#include <algorithm>
#include <limits>

namespace {

using WarningLog = mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter>;

// A stream read to its end answers -1 to tell and refuses to seek; starting again from the
// beginning makes it usable for the seek that follows.
void rewindAtEnd(std::istream& stream) {
    if (stream.eof()) {
        stream.clear();
        stream.seekg(0, std::ios::beg);
    }
}

} // namespace

fbxsdk::FbxStream::EState FBXStreamReader::GetState() {
    return static_cast<EState>(state);
}

// The argument is ignored, as the stream came with the constructor. Flags are cleared before the
// seek because seekg does not move a failed stream; this lets one reader be opened again after an
// attempt that ran into the end.
bool FBXStreamReader::Open(void*) {
    stream->clear();
    stream->seekg(0, std::ios::beg);
    if (stream->fail())
        return false;
    state = eOpen;
    return true;
}

bool FBXStreamReader::Close() {
    state = eClosed;
    return true;
}

bool FBXStreamReader::Flush() {
    return true;
}

size_t FBXStreamReader::Write(void const*, fbxsdk::FbxUInt64 size) {
    WarningLog("FBXStreamReader::Write Should write %1% bytes. Returned zero as this is a reader.") %
        static_cast<unsigned long long>(size);
    return 0;
}

size_t FBXStreamReader::Read(void* buffer, fbxsdk::FbxUInt64 size) const {
    // istream::read takes a signed count, so larger requests are clamped. With 5 bytes left, a
    // request for 8 returns 5 and sets eof and fail.
    auto const count = static_cast<std::streamsize>(
        std::min<fbxsdk::FbxUInt64>(size, static_cast<fbxsdk::FbxUInt64>(std::numeric_limits<std::streamsize>::max())));
    stream->read(static_cast<char*>(buffer), count);
    return static_cast<size_t>(stream->gcount());
}

int FBXStreamReader::GetReaderID() const {
    return readerId;
}

int FBXStreamReader::GetWriterID() const {
    return -1;
}

void FBXStreamReader::Seek(fbxsdk::FbxInt64 const& offset, fbxsdk::FbxFile::ESeekPos const& seekPos) {
    rewindAtEnd(*stream);
    switch (seekPos) {
    case fbxsdk::FbxFile::eBegin:
        stream->seekg(offset, std::ios::beg);
        break;
    case fbxsdk::FbxFile::eCurrent:
        stream->seekg(offset, std::ios::cur);
        break;
    case fbxsdk::FbxFile::eEnd:
        stream->seekg(offset, std::ios::end);
        break;
    default:
        WarningLog("FBXStreamReader::Seek Bad argument for relative waypoint.") % static_cast<long long>(offset);
        break;
    }
}

fbxsdk::FbxInt64 FBXStreamReader::GetPosition() const {
    std::streamoff const tell = stream->tellg();
    // tellg answers -1 once fail is set. After overrunning a 100-byte stream the measured size,
    // 100, is reported instead; a failure without eof still gives -1.
    if (tell < 0 && stream->eof())
        return static_cast<fbxsdk::FbxInt64>(std::streamoff(size));
    return static_cast<fbxsdk::FbxInt64>(tell);
}

void FBXStreamReader::SetPosition(fbxsdk::FbxInt64 position) {
    rewindAtEnd(*stream);
    stream->seekg(static_cast<std::streamoff>(position), std::ios::beg);
}

// A short read at the end also counts as an error here, until ClearError, Open or a seek clears
// the flags.
int FBXStreamReader::GetError() const {
    return stream->fail() ? 1 : 0;
}

void FBXStreamReader::ClearError() {
    stream->clear();
}
