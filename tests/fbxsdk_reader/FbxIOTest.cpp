// The record reader, driven the way the embedded-media scan drives it.
#include "BinaryFbxBuilder.h"
#include "ByteStream.h"
#include "Fixtures.h"

#include <fbxsdk.h>
#include <fbxsdk/fileio/FbxEmbeddedFileCallback.h>
#include <fbxsdk/fileio/FbxIO.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace fbxsdk;
using readertest::BinaryFbxBuilder;

namespace {

// What the callback was given for one file. The bytes are a copy, so they can be checked after the
// reader has moved on or closed.
struct Found {
    FbxClassId classId;
    std::string bytes;
};

// Collects what the read function receives and answers a chosen state.
struct Collector {
    FbxCallback::State answer = FbxCallback::eHandled;
    std::map<std::string, Found> files;

    // Static, so that it can be registered as a plain function; user brings back the collector it
    // was registered with. Files are keyed by name, so a second file of the same name replaces the
    // first.
    static FbxCallback::State Read(void* user, FbxClassId classId, const char* name, const void* data, size_t size) {
        auto* self = static_cast<Collector*>(user);
        self->files[name] = Found{classId, data ? std::string(static_cast<const char*>(data), size) : std::string()};
        return self->answer;
    }
};

// A manager is released through its Destroy() rather than with delete, so unique_ptr needs this
// deleter.
struct ManagerDeleter {
    void operator()(FbxManager* m) const { m->Destroy(); }
};

class FbxIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.reset(FbxManager::Create());
        callback = FbxEmbeddedFileCallback::Create(manager.get(), "EmbeddedFileCallback");
        // The callback keeps the address of the fixture's collector, so tests can change the
        // answer or clear the files between scans without registering again.
        callback->RegisterReadFunction(&Collector::Read, &collector);
    }

    std::unique_ptr<FbxIO> Reader(FbxIO::BinaryType type) {
        // Every reader reports into the fixture's one status, so the error can still be read after
        // the reader itself is gone.
        auto io = std::make_unique<FbxIO>(type, status);
        io->CacheSize(8);
        // Without this switch a version 7 file is refused, as Fbx7SupportMustBeSwitchedOn checks.
        io->Fbx7Support(true);
        return io;
    }

    // Opens the file under the binary type that fits, as the scan does: 1 first, then 0.
    std::unique_ptr<FbxIO> OpenEither(const std::function<bool(FbxIO&)>& open) {
        // A 7400 file is refused by the first reader and opened by the second; a 7500 file is
        // opened at once. If both refuse, status holds the error of the second.
        for (FbxIO::BinaryType type : {FbxIO::BinaryLarge, FbxIO::BinaryNormal}) {
            std::unique_ptr<FbxIO> io = Reader(type);
            if (open(*io))
                return io;
            // Closing after a refused open matters for streams: the next reader opens the same
            // stream again.
            io->ProjectClose();
        }
        return nullptr;
    }

    // Reads every Video's content through the callback; answers the Video count.
    int ScanVideos(FbxIO& io, const char* mediaFolder = "") {
        io.SetEmbeddedFileCallback(callback);
        // The main section has to be open before any field can be found. EXPECT is used because
        // ASSERT cannot return from a function that answers an int.
        EXPECT_TRUE(io.ProjectOpenMainSection()) << status.GetErrorString();
        int videos = 0;
        if (!io.FieldReadBegin("Objects"))
            return 0;
        if (io.FieldReadBlockBegin()) {
            const int n = io.FieldGetInstanceCount("Video");
            for (int i = 0; i < n; ++i) {
                if (!io.FieldReadBegin("Video", i))
                    continue;
                // Counted before looking inside, so a Video without block or content is included
                // in the answer.
                ++videos;
                if (io.FieldReadBlockBegin()) {
                    // Both names are read before Content is entered, because they are fields of
                    // the Video and are looked up in its block.
                    FbxString fileName = io.FieldReadS("Filename");
                    FbxString relative = io.FieldReadS("RelativeFilename");
                    if (io.FieldReadBegin("Content")) {
                        io.FieldReadEmbeddedFile(fileName, relative, mediaFolder, nullptr, FbxVideo::ClassId);
                        // Each begin that succeeded is closed by its matching end, from the inside
                        // out: Content, the Video's block, the Video, and at last Objects. The
                        // lookup of the next Video relies on being back in the block of Objects.
                        io.FieldReadEnd();
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        return videos;
    }

    std::unique_ptr<FbxManager, ManagerDeleter> manager;
    FbxEmbeddedFileCallback* callback = nullptr;
    Collector collector;
    FbxStatus status;
};

TEST_F(FbxIOTest, EachBinaryTypeOpensItsOwnVersions) {
    const struct {
        const char* file;
        int version;
    } files[] = {{"blender_basic.fbx", 7400}, {"assimp_binary.fbx", 7500}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        for (FbxIO::BinaryType type : {FbxIO::BinaryNormal, FbxIO::BinaryLarge}) {
            std::unique_ptr<FbxIO> io = Reader(type);
            FbxIOFileHeaderInfo info;
            // Both sides are true for a 7500 file with the large type, and both are false for a
            // 7400 file with the normal type; the two mixed pairs must be refused.
            const bool fits = (f.version >= 7500) == (type == FbxIO::BinaryLarge);
            EXPECT_EQ(io->ProjectOpen(readertest::FixturePath(f.file).c_str(), nullptr, false, false, &info), fits);
            // The version is filled in even when the open is refused, so a caller can learn which
            // binary type to try next.
            EXPECT_EQ(info.mFileVersion, f.version);
            if (!fits) {
                EXPECT_NE(std::string(status.GetErrorString()).find("record headers"), std::string::npos);
            }
            EXPECT_TRUE(io->ProjectClose());
        }
    }
}

TEST_F(FbxIOTest, TextFilesAndMissingFilesDoNotOpen) {
    std::unique_ptr<FbxIO> io =
        OpenEither([](FbxIO& r) { return r.ProjectOpen(readertest::FixturePath("assimp_ascii.fbx").c_str()); });
    EXPECT_EQ(io, nullptr);
    // Both readers have refused the file by now; the message checked is that of the last one
    // tried.
    EXPECT_NE(std::string(status.GetErrorString()).find("text FBX"), std::string::npos) << status.GetErrorString();
    io = OpenEither([](FbxIO& r) { return r.ProjectOpen("/nonexistent/file.fbx"); });
    EXPECT_EQ(io, nullptr);
    EXPECT_NE(std::string(status.GetErrorString()).find("cannot open"), std::string::npos);
}

TEST_F(FbxIOTest, Fbx7SupportMustBeSwitchedOn) {
    // Built directly instead of through Reader(), which would turn the support on. The binary type
    // fits this 7400 file, so the missing switch is what must stop it.
    FbxIO io(FbxIO::BinaryNormal, status);
    EXPECT_FALSE(io.ProjectOpen(readertest::FixturePath("blender_basic.fbx").c_str()));
    EXPECT_TRUE(status.Error());
}

TEST_F(FbxIOTest, ScansEmbeddedVideosByPathAndByStream) {
    const std::string path = readertest::FixturePath("blender_embedded.fbx");
    std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(path.c_str()); });
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(ScanVideos(*io), 1);
    ASSERT_EQ(collector.files.size(), 1u);
    // name and found refer into collector.files and are not to be used once the map is cleared
    // below.
    const auto& [name, found] = *collector.files.begin();
    // The callback gets the whole path, folders included. A file the reader writes itself keeps
    // just the last part, as the media folder test shows.
    EXPECT_EQ(name, "/tmp/fixtures-work/stage/A/out/blender_embedded.fbm/gradient_a.png");
    EXPECT_EQ(found.classId, FbxVideo::ClassId);
    EXPECT_EQ(found.bytes.size(), 282u);
    EXPECT_EQ(found.bytes.substr(0, 4), "\x89PNG");

    // A copy, because the second scan clears and refills the collector.
    const std::map<std::string, Found> byPath = collector.files;
    collector.files.clear();
    readertest::ByteStream stream(readertest::LoadFixture("blender_embedded.fbx"));
    io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(&stream, nullptr); });
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(ScanVideos(*io), 1);
    ASSERT_EQ(collector.files.size(), 1u);
    EXPECT_EQ(collector.files.begin()->second.bytes, byPath.begin()->second.bytes);
    // Closed by hand so that the counts below include this reader too; io would otherwise live on
    // to the end of the test.
    io->ProjectClose();
    // Opened and closed once by the 64-bit reader that refused it, once by the one that read it.
    EXPECT_EQ(stream.opens, 2);
    EXPECT_EQ(stream.closes, 2);
    EXPECT_EQ(stream.GetState(), FbxStream::eClosed);
}

// Records are read as they are opened: videos between records of megabytes, whose children the
// scan never opens, are found with their bytes whole, from a file and from a stream.
TEST_F(FbxIOTest, VideosBetweenLargeRecordsAreReadWhole) {
    BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    std::string contents[3];
    for (int i = 0; i < 3; ++i) {
        b.Begin("Geometry").L(10 + i).S("g").S("Mesh");
        b.Begin("Vertices").ArrayD(std::vector<double>(size_t(200000) + 70001 * i, 0.5)).End();
        b.Begin("Blob").R(std::string(size_t(300000) + 4097 * i, static_cast<char>('a' + i))).End();
        b.End();
        contents[i] = "video " + std::to_string(i) + std::string(size_t(1000) * (i + 1), static_cast<char>('x' + i));
        b.Begin("Video").L(20 + i).S("v").S("Clip");
        b.Begin("Filename").S("/media/v" + std::to_string(i) + ".png").End();
        b.Begin("Content").R(contents[i]).End();
        b.End();
    }
    b.End();
    const std::vector<char> bytes = b.Finish();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "fbxio_large_records.fbx";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (bool byStream : {false, true}) {
        SCOPED_TRACE(byStream ? "stream" : "file");
        collector.files.clear();
        readertest::ByteStream stream(bytes);
        std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) {
            return byStream ? r.ProjectOpen(&stream, nullptr) : r.ProjectOpen(path.string().c_str());
        });
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(ScanVideos(*io), 3);
        ASSERT_EQ(collector.files.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(collector.files["/media/v" + std::to_string(i) + ".png"].bytes, contents[i]) << i;
        io->ProjectClose();
    }
    std::filesystem::remove(path);
}

TEST_F(FbxIOTest, VideosWithoutContentAreNotHandedOn) {
    for (const char* file : {"blender_basic.fbx", "assimp_binary.fbx"}) {
        SCOPED_TRACE(file);
        collector.files.clear();
        std::unique_ptr<FbxIO> io =
            OpenEither([&](FbxIO& r) { return r.ProjectOpen(readertest::FixturePath(file).c_str()); });
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(ScanVideos(*io), 1);
        // The Video is found and counted, but with no content to hand over the callback must not
        // be called, not even with empty data.
        EXPECT_TRUE(collector.files.empty());
    }
}

class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen name over the six X characters, so it needs a string it may
        // change.
        std::string pattern = (std::filesystem::temp_directory_path() / "fbxio-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    // Runs on each way out of the test, also after a failed ASSERT, and takes the written files
    // along.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Records of every size, so that names, values and contents lie across every boundary of the
// reader's buffer, and contents larger than it: each one is found whole, the same from a file as
// from a stream, and written the same into the media folder.
TEST_F(FbxIOTest, VideosOfEverySizeReadTheSameFromFileAndStream) {
    BinaryFbxBuilder b(7500);
    b.Begin("Objects");
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "/media/" + std::string(size_t(i % 37), 'n') + std::to_string(i) + ".png";
        size_t size = 1 + size_t(i * 7919) % 1500;
        if (i % 500 == 250)
            size = (size_t(600) << 10) + size_t(i); // larger than a read
        std::string content(size, '\0');
        for (size_t k = 0; k < size; ++k)
            content[k] = static_cast<char>('A' + (k * 31 + size_t(i)) % 53);
        b.Begin("Model").L(i).S("m" + std::to_string(i)).S("Mesh").End();
        b.Begin("Video").L(10000 + i).S(std::string(size_t(i % 11), 'v')).S("Clip");
        b.Begin("Filename").S(name).End();
        b.Begin("Content").R(content).End();
        b.End();
        contents[name] = content;
    }
    b.End();
    const std::vector<char> bytes = b.Finish();
    TempFolder folder;
    const std::filesystem::path path = folder.path / "videos.fbx";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::map<std::string, std::string> written[2];
    for (bool byStream : {false, true}) {
        SCOPED_TRACE(byStream ? "stream" : "file");
        for (FbxCallback::State answer : {FbxCallback::eHandled, FbxCallback::eNotHandled}) {
            collector.files.clear();
            collector.answer = answer;
            const std::filesystem::path media = folder.path / (byStream ? "stream" : "file");
            readertest::ByteStream stream(bytes);
            std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) {
                return byStream ? r.ProjectOpen(&stream, nullptr) : r.ProjectOpen(path.string().c_str());
            });
            ASSERT_NE(io, nullptr);
            EXPECT_EQ(ScanVideos(*io, media.string().c_str()), 1500);
            ASSERT_EQ(collector.files.size(), contents.size());
            for (const auto& [name, content] : contents)
                EXPECT_EQ(collector.files[name].bytes, content) << name;
            if (answer == FbxCallback::eHandled)
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(media)) {
                std::ifstream in(entry.path(), std::ios::binary);
                written[byStream][entry.path().filename().string()] =
                    std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
        }
    }
    EXPECT_EQ(written[0].size(), contents.size());
    EXPECT_EQ(written[0], written[1]);
}

// A file cut short anywhere, or cut after it was opened (it changed while being read), fails in
// the call that reaches the missing bytes, with the file's fault, and nothing is handed on.
TEST_F(FbxIOTest, FilesCutShortFailCleanly) {
    BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    for (int i = 0; i < 400; ++i) {
        b.Begin("Model").L(i).S("model " + std::to_string(i)).S("Mesh").End();
        b.Begin("Video").L(1000 + i).S("v").S("Clip");
        b.Begin("Filename").S("/media/" + std::to_string(i) + ".png").End();
        b.Begin("Content").R(std::string(size_t(2000) + size_t(i), 'c')).End();
        b.End();
    }
    b.End();
    const std::vector<char> bytes = b.Finish();
    TempFolder folder;
    const std::filesystem::path path = folder.path / "cut.fbx";
    const auto write = [&](size_t size) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    };
    // Cut before the file is opened: the top level, a record of Objects, a video's content.
    for (size_t size : {bytes.size() - 200, bytes.size() / 2, size_t(300), size_t(40)}) {
        SCOPED_TRACE(size);
        write(size);
        collector.files.clear();
        std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(path.string().c_str()); });
        ASSERT_NE(io, nullptr);
        io->SetEmbeddedFileCallback(callback);
        EXPECT_FALSE(io->ProjectOpenMainSection());
        EXPECT_EQ(status.GetCode(), FbxStatus::eInvalidFile);
        EXPECT_NE(std::string(status.GetErrorString()).find("truncated file"), std::string::npos)
            << status.GetErrorString();
        EXPECT_FALSE(io->FieldReadBegin("Objects"));
    }
    // Cut after the top level was read: opening Objects meets the end of the file.
    const struct {
        const char* when;
        size_t size;
    } cuts[] = {{"header", 27}, {"objects", bytes.size() / 3}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.when);
        write(bytes.size());
        collector.files.clear();
        std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(path.string().c_str()); });
        ASSERT_NE(io, nullptr);
        io->SetEmbeddedFileCallback(callback);
        ASSERT_TRUE(io->ProjectOpenMainSection()) << status.GetErrorString();
        std::filesystem::resize_file(path, cut.size);
        ASSERT_TRUE(io->FieldReadBegin("Objects"));
        EXPECT_FALSE(io->FieldReadBlockBegin());
        EXPECT_EQ(status.GetCode(), FbxStatus::eInvalidFile);
        EXPECT_NE(std::string(status.GetErrorString()).find("ends early"), std::string::npos)
            << status.GetErrorString();
        EXPECT_EQ(io->FieldGetInstanceCount("Video"), 0);
        EXPECT_TRUE(collector.files.empty());
    }
}

TEST_F(FbxIOTest, FilesLeftToTheReaderStayInsideTheMediaFolder) {
    BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    // The first two names both reduce to evil.png, the second by its backslashes, so the later
    // file becomes evil_1.png. The last two leave no usable file name and become embedded and
    // embedded_1.
    for (const char* name : {"../../escape/evil.png", "C:\\textures\\evil.png", "..", ""}) {
        b.Begin("Video").L(1).S("v").S("Clip");
        b.Begin("Filename").S(name).End();
        b.Begin("Content").R("bytes").End();
        b.End();
    }
    b.End();
    readertest::ByteStream stream(b.Finish());
    TempFolder folder;
    // The folder is not created here; it must appear in the listing below because the reader makes
    // it when needed.
    const std::filesystem::path media = folder.path / "media";
    // With this answer the callback declines the file, and the reader writes it to the media
    // folder itself.
    collector.answer = FbxCallback::eNotHandled;
    std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(&stream, nullptr); });
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(ScanVideos(*io, media.string().c_str()), 4);
    std::set<std::string> written;
    // The walk starts one level above the media folder, so a file written beside it would show up
    // in the set too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path))
        written.insert(std::filesystem::relative(entry.path(), folder.path).string());
    EXPECT_EQ(written, (std::set<std::string>{"media", "media/evil.png", "media/evil_1.png", "media/embedded",
                                              "media/embedded_1"}));
    std::ifstream in(media / "evil.png");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "bytes");
}

TEST_F(FbxIOTest, ExtractionReportsTheFileWritten) {
    BinaryFbxBuilder b(7500);
    b.Begin("Content").R("data").End();
    readertest::ByteStream stream(b.Finish());
    TempFolder folder;
    std::unique_ptr<FbxIO> io =
        OpenEither([&](FbxIO& r) { return r.ProjectOpen(&stream, nullptr, nullptr, false, true); });
    ASSERT_NE(io, nullptr);
    // No call to ProjectOpenMainSection() is needed here: the last argument passed to ProjectOpen
    // asks for the main section to be opened straight away.
    ASSERT_TRUE(io->FieldReadBegin("Content"));
    FbxString name("dir/tex.png"), relative("dir/tex.png");
    bool created = false;
    // Skipped by the callback: nothing is written.
    io->SetEmbeddedFileCallback(callback);
    collector.answer = FbxCallback::eSkipped;
    // A skipped file counts as not extracted: the result is false, as is the created flag.
    EXPECT_FALSE(io->FieldReadEmbeddedFile(name, relative, folder.path.c_str(), &created));
    EXPECT_FALSE(created);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    // No callback: written, and the name now names the file.
    io->SetEmbeddedFileCallback(nullptr);
    // The same field is read a second time without being begun again, so the first attempt must
    // not have used up its content.
    EXPECT_TRUE(io->FieldReadEmbeddedFile(name, relative, folder.path.c_str(), &created));
    EXPECT_TRUE(created);
    // The name is both input and output: dir/tex.png goes in, its folder is dropped, and the path
    // of the written file comes out.
    EXPECT_EQ(std::string(name.Buffer()), (folder.path / "tex.png").string());
    EXPECT_TRUE(std::filesystem::exists(folder.path / "tex.png"));
}

TEST_F(FbxIOTest, CallsOutOfOrderAreHarmless) {
    std::unique_ptr<FbxIO> io = Reader(FbxIO::BinaryNormal);
    // No file is open yet, so both calls must simply answer false.
    EXPECT_FALSE(io->FieldReadBegin("Objects"));
    EXPECT_FALSE(io->ProjectOpenMainSection());
    ASSERT_TRUE(io->ProjectOpen(readertest::FixturePath("blender_basic.fbx").c_str()));
    // The file is open but its main section is not, so there is no field to enter. The two end
    // calls that follow have no matching begin and must leave the position alone; the count of 1
    // further down depends on it.
    EXPECT_FALSE(io->FieldReadBlockBegin());
    io->FieldReadBlockEnd();
    io->FieldReadEnd();
    EXPECT_EQ(io->FieldGetInstanceCount("Objects"), 0);
    ASSERT_TRUE(io->ProjectOpenMainSection());
    EXPECT_EQ(io->FieldGetInstanceCount("Objects"), 1);
    EXPECT_FALSE(io->FieldReadBegin("Missing"));
    // A missing field gives the caller's default rather than an empty string.
    EXPECT_EQ(std::string(io->FieldReadS("Missing", "fallback").Buffer()), "fallback");
    EXPECT_EQ(std::string(io->FieldReadS("Creator").Buffer()), "Blender (stable FBX IO) - 3.4.1 - 4.37.1");
    io->FieldReadBlockEnd(); // nothing to leave at the top level
    EXPECT_TRUE(io->FieldReadBegin("Objects"));
    FbxString a, r;
    EXPECT_FALSE(io->FieldReadEmbeddedFile(a, r)); // Objects holds no content
}

TEST_F(FbxIOTest, MalformedFilesFailInTheMainSection) {
    std::vector<char> bytes = readertest::LoadFixture("blender_basic.fbx");
    // Half the file keeps the header whole, so ProjectOpen still succeeds. The records are cut
    // off, which comes out when the main section is read.
    bytes.resize(bytes.size() / 2);
    readertest::ByteStream stream(bytes);
    std::unique_ptr<FbxIO> io = OpenEither([&](FbxIO& r) { return r.ProjectOpen(&stream, nullptr); });
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(io->ProjectOpenMainSection());
    EXPECT_EQ(status.GetCode(), FbxStatus::eInvalidFile);
    EXPECT_NE(std::string(status.GetErrorString()).find("binary FBX:"), std::string::npos) << status.GetErrorString();
    // After the failure no part of the records may be offered, not even those that lay before the
    // cut.
    EXPECT_FALSE(io->FieldReadBegin("Objects"));
}

} // namespace

namespace {

// A stream that does not read strings itself gets the library's ReadString.
class PlainStream : public readertest::ByteStream {
public:
    using ByteStream::ByteStream;
};

TEST(FbxStreamReadString, ReadsLinesAndWords) {
    const std::string text = "first line\n  word next\nlast";
    PlainStream s(std::vector<char>(text.begin(), text.end()));
    char buffer[8];
    // The qualified call runs the base class version even where ByteStream has its own. Eight
    // bytes of buffer hold seven characters and the closing zero, so the line comes in two pieces,
    // and the second keeps its newline.
    EXPECT_STREQ(s.FbxStream::ReadString(buffer, 8), "first l"); // at most maxSize - 1 bytes
    EXPECT_STREQ(s.FbxStream::ReadString(buffer, 8), "ine\n");
    // In word mode the leading blanks are skipped and the word ends at white space. The newline
    // after next is consumed with it; otherwise the line read that follows would return that
    // newline instead of last.
    EXPECT_STREQ(s.FbxStream::ReadString(buffer, 8, true), "word");
    EXPECT_STREQ(s.FbxStream::ReadString(buffer, 8, true), "next");
    EXPECT_STREQ(s.FbxStream::ReadString(buffer, 8), "last");
    // At the end of the data the result is null rather than an empty string. A size of 0 gives
    // null as well, as there is no room even for the closing zero.
    EXPECT_EQ(s.FbxStream::ReadString(buffer, 8), nullptr);
    EXPECT_EQ(s.FbxStream::ReadString(buffer, 0), nullptr);
}

} // namespace
