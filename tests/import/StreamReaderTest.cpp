// The FBX input stream over a standard stream: end of file, seeks, errors and what it refuses.

#include "import/FBXStreamReader.h"

#include "../support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// run gets the stream as well as the reader on top of it, so a case can change the stream's state
// from outside. The warnings are compared as a whole list, so an empty one demands that nothing
// was logged at that level.
struct Case {
    char const* name;
    std::function<void(FBXStreamReader&, std::istringstream&)> run;
    // Level-3 lines the case must log, in order.
    std::vector<std::string> warnings;
};

// The string shrinks to the count that Read returns, so a short read shows as a short string: 10
// bytes asked for at position 7 of ten give "789".
std::string readAll(FBXStreamReader& r, size_t n) {
    std::string buffer(n, '\0');
    buffer.resize(r.Read(&buffer[0], n));
    return buffer;
}

TEST(FBXStreamReader, EdgeCases) {
    Case const cases[] = {
        {"a read across the end answers what was left; the position is then the size, and a seek to 0 "
         "makes the stream readable again",
         [](FBXStreamReader& r, std::istringstream&) {
             r.Seek(7, fbxsdk::FbxFile::eBegin);
             EXPECT_EQ(readAll(r, 10), "789");
             // The short read has set eofbit and failbit, and tellg of a failed standard stream
             // answers -1. The 10 expected here therefore can't be a plain tellg.
             EXPECT_EQ(r.GetPosition(), 10);
             EXPECT_EQ(r.GetError(), 1);
             r.Seek(0, fbxsdk::FbxFile::eBegin);
             EXPECT_EQ(r.GetError(), 0);
             EXPECT_EQ(readAll(r, 3), "012");
             EXPECT_EQ(r.GetPosition(), 3);
         },
         {}},
        {"seeks from the current position and from the end, also after the end was reached",
         [](FBXStreamReader& r, std::istringstream&) {
             r.Seek(2, fbxsdk::FbxFile::eBegin);
             r.Seek(3, fbxsdk::FbxFile::eCurrent);
             EXPECT_EQ(r.GetPosition(), 5);
             // Only 5 bytes are left at position 5, so this read runs past the end. The seek that
             // follows has to work in spite of that and land on 10 - 2 = 8.
             readAll(r, 20);
             r.Seek(-2, fbxsdk::FbxFile::eEnd);
             EXPECT_EQ(readAll(r, 5), "89");
             r.SetPosition(4);
             EXPECT_EQ(readAll(r, 1), "4");
         },
         {}},
        {"an origin other than begin, current and end moves nothing and logs one line",
         [](FBXStreamReader& r, std::istringstream&) {
             r.Seek(4, fbxsdk::FbxFile::eBegin);
             r.Seek(2, static_cast<fbxsdk::FbxFile::ESeekPos>(3));
             EXPECT_EQ(r.GetPosition(), 4);
         },
         {"FBXStreamReader::Seek Bad argument for relative waypoint."}},
        {"write answers 0 and logs the size",
         [](FBXStreamReader& r, std::istringstream& s) {
             EXPECT_EQ(r.Write("0123456789", 10), 0u);
             EXPECT_EQ(s.str(), "0123456789");
         },
         {"FBXStreamReader::Write Should write 10 bytes. Returned zero as this is a reader."}},
        {"open clears a failed stream and starts from the beginning; close leaves the stream open",
         [](FBXStreamReader& r, std::istringstream& s) {
             // Moving to 3 first shows that Open rewinds: without the rewind the read below would
             // give "34", not "01".
             s.seekg(3);
             s.setstate(std::ios::failbit);
             EXPECT_EQ(r.GetError(), 1);
             EXPECT_TRUE(r.Open(nullptr));
             EXPECT_EQ(r.GetState(), fbxsdk::FbxStream::eOpen);
             EXPECT_EQ(readAll(r, 2), "01");
             EXPECT_TRUE(r.Close());
             EXPECT_EQ(r.GetState(), fbxsdk::FbxStream::eClosed);
             EXPECT_EQ(readAll(r, 2), "23");
             EXPECT_TRUE(r.Flush());
         },
         {}},
        {"a failure without end of file stays until cleared; the position is then -1",
         [](FBXStreamReader& r, std::istringstream& s) {
             // Only failbit is set here, without eofbit. Unlike the state after a read across the
             // end, a seek must not clear it; ClearError does.
             s.setstate(std::ios::failbit);
             r.Seek(1, fbxsdk::FbxFile::eBegin);
             EXPECT_EQ(r.GetPosition(), -1);
             EXPECT_EQ(r.GetError(), 1);
             r.ClearError();
             EXPECT_EQ(r.GetError(), 0);
             r.SetPosition(6);
             EXPECT_EQ(readAll(r, 1), "6");
         },
         {}},
        {"the reader and writer ids",
         [](FBXStreamReader& r, std::istringstream&) {
             EXPECT_EQ(r.GetReaderID(), 5);
             EXPECT_EQ(r.GetWriterID(), -1);
             EXPECT_EQ(r.GetState(), fbxsdk::FbxStream::eClosed);
         },
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new stream and reader, so error bits and positions don't carry over.
        // Each digit equals its own offset, which makes a read show where it began. The reader is
        // told the size, 10, separately.
        std::istringstream stream("0123456789", std::ios::in | std::ios::binary);
        FBXStreamReader reader(std::streampos(10), &stream, fbxsdk::FbxStream::eClosed, 5);
        LogCapture log;
        c.run(reader, stream);
        std::vector<std::string> warnings;
        for (auto const& line : log.lines())
            if (line.first == mdr::LOG_WARNING)
                warnings.push_back(line.second);
        EXPECT_EQ(warnings, c.warnings);
    }
}

} // namespace
