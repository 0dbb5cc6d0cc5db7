// Embedded media through the importer (read callback states, extraction folder) and files the
// importer must refuse with an error.
#include "Fixtures.h"
#include "ImportSupport.h"

#include <fileio/reader/DocumentParser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace fbxsdk;
using readertest::ImportedScene;

namespace {

// Keeps two levels: root exists from the start, while path below it appears only if the importer
// creates it. Tests can thus tell "nothing written" from "written".
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "reader-media-XXXXXX").string();
        root = mkdtemp(pattern.data());
        path = root / "extracted"; // not created: the importer makes it when a file goes there
    }
    ~TempFolder() { std::filesystem::remove_all(root); }
    // A folder that was never created gives an empty set, so callers can compare against "no
    // files" directly. Subfolders are listed by name but not entered.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (std::filesystem::exists(path))
            for (const auto& e : std::filesystem::directory_iterator(path))
                names.insert(e.path().filename().string());
        return names;
    }
    std::filesystem::path root, path;
};

// Gives one fixed answer to each read request and records what was asked. The importer side holds
// only a pointer to it, so it must outlive the import.
struct Answering {
    FbxCallback::State answer;
    std::vector<std::pair<std::string, bool>> seen; // name, whether the class is FbxVideo
    // Static because the callback is registered as a plain function with a user pointer, which
    // leads back to the object. The name is copied into a string, so it can be checked after the
    // import.
    static FbxCallback::State Read(void* user, FbxClassId id, const char* name, const void*, size_t) {
        auto* self = static_cast<Answering*>(user);
        self->seen.emplace_back(name, id == FbxVideo::ClassId);
        return self->answer;
    }
};

// The file name stored inside the fixture. The callback must receive it unchanged, while the
// extracted file keeps only its last part, gradient_a.png.
const char kEmbedded[] = "/tmp/fixtures-work/stage/A/out/blender_embedded.fbm/gradient_a.png";

TEST(ImportMedia, CallbackStatesDecideWhatIsWritten) {
    const struct {
        FbxCallback::State answer;
        bool written;
    } cases[] = {{FbxCallback::eHandled, false}, {FbxCallback::eSkipped, false}, {FbxCallback::eNotHandled, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new folder for each state, so a file written in one case cannot satisfy or spoil the
        // next.
        TempFolder folder;
        ImportedScene s;
        Answering callback{c.answer, {}};
        FbxEmbeddedFileCallback* cb = FbxEmbeddedFileCallback::Create(s.manager, "EmbeddedFileCallback");
        // The function has to be registered before Import(), since the requests arrive during that
        // call.
        cb->RegisterReadFunction(&Answering::Read, &callback);
        s.Import(readertest::LoadFixture("blender_embedded.fbx"), cb, folder.path.string());
        ASSERT_TRUE(s.imported) << s.Status();
        ASSERT_EQ(callback.seen.size(), 1u);
        EXPECT_EQ(callback.seen[0].first, kEmbedded);
        EXPECT_TRUE(callback.seen[0].second);
        // Only eNotHandled leaves the writing to the importer; the other two states must leave the
        // folder empty.
        EXPECT_EQ(folder.Files(), c.written ? std::set<std::string>{"gradient_a.png"} : std::set<std::string>{});
        const FbxFileTexture* texture = s.scene->GetSrcObject<FbxFileTexture>(0);
        ASSERT_NE(texture, nullptr);
        if (c.written) {
            // The texture and its video now name the extracted file.
            const std::string file = (folder.path / "gradient_a.png").string();
            EXPECT_EQ(texture->GetFileName(), file);
            EXPECT_EQ(texture->GetVideo()->GetFileName(), file);
            EXPECT_EQ(std::filesystem::file_size(file), 282u);
        } else {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(texture->GetFileName(), kEmbedded);
        }
    }
}

TEST(ImportMedia, WithoutCallbackFilesGoToTheFolderAndNowhereElse) {
    TempFolder folder;
    ImportedScene withFolder(readertest::LoadFixture("blender_embedded.fbx"), nullptr, folder.path.string());
    ASSERT_TRUE(withFolder.imported);
    EXPECT_EQ(folder.Files(), std::set<std::string>{"gradient_a.png"});
    TempFolder unused;
    ImportedScene withoutFolder(readertest::LoadFixture("blender_embedded.fbx"));
    ASSERT_TRUE(withoutFolder.imported);
    EXPECT_FALSE(std::filesystem::exists(unused.path));
}

TEST(ImportMedia, StoredNamesCannotLeaveTheFolder) {
    // "aGk=" is "hi"; the last object is not a video.
    const std::string text = R"(; FBX 7.4.0 project file
Objects:  {
	Video: 1, "Video::a", "Clip" {
		Filename: "../../../escape/evil.png"
		Content: , "aGk="
	}
	Video: 2, "Video::b", "Clip" {
		Filename: "C:\\textures\\..\\evil.png"
		Content: , "aG", "k="
	}
	Video: 3, "Video::c", "Clip" {
		Filename: ".."
		Content: , "aGk="
	}
	Audio: 4, "Audio::d", "Clip" {
		Filename: "/abs/sound.wav"
		Content: , "aGk="
	}
}
)";
    TempFolder folder;
    ImportedScene s;
    Answering callback{FbxCallback::eNotHandled, {}};
    FbxEmbeddedFileCallback* cb = FbxEmbeddedFileCallback::Create(s.manager, "EmbeddedFileCallback");
    cb->RegisterReadFunction(&Answering::Read, &callback);
    s.Import(std::vector<char>(text.begin(), text.end()), cb, folder.path.string());
    ASSERT_TRUE(s.imported) << s.Status();
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"evil.png", "evil_1.png", "embedded", "sound.wav"}));
    for (const std::string& f : folder.Files()) {
        std::ifstream in(folder.path / f, std::ios::binary);
        // This also covers evil_1.png, whose base64 text is split into "aG" and "k=": the parts
        // have to be joined to give "hi".
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hi") << f;
    }
    ASSERT_EQ(callback.seen.size(), 4u);
    EXPECT_TRUE(callback.seen[0].second);
    EXPECT_FALSE(callback.seen[3].second); // other kinds of files carry another class
    EXPECT_FALSE(std::filesystem::exists(folder.root.parent_path() / "escape"));
}

TEST(ImportFailure, TruncatedAndDamagedFilesGiveErrors) {
    const std::vector<char> good = readertest::LoadFixture("blender_basic.fbx");
    {
        // Half a file already fails in Initialize(), because the record structure is read there
        // and not in Import().
        ImportedScene s(std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
        EXPECT_FALSE(s.initialized);
        EXPECT_EQ(s.importer->GetStatus().GetCode(), FbxStatus::eInvalidFile);
        EXPECT_NE(s.Status().find("truncated"), std::string::npos) << s.Status();
    }
    {
        // Damage the data of the first compressed array: the structure still reads, the import fails.
        reader::ElementTree tree;
        reader::ReadError error;
        // This parse only serves to find where a compressed array lies in the file.
        ASSERT_TRUE(reader::ParseDocument(good, reader::DocumentFormat::Detect, tree, error));
        std::vector<char> damaged = good;
        // The flag ends both loops, so just one array is damaged.
        bool done = false;
        for (std::uint32_t k = 0; k < tree.ElementCount() && !done; ++k)
            for (std::uint32_t v = 0; v < tree.At(k).valueCount && !done; ++v)
                if (const reader::Value& value = tree.Values(tree.At(k))[v]; value.IsArray() && value.encoding == 1) {
                    // The value points into the tree's own bytes, so the difference is an offset,
                    // which applies equally to the copy in damaged.
                    const size_t at = static_cast<size_t>(value.u.p - tree.Bytes().data());
                    // Starts at 2 to keep the two-byte zlib header intact, so that the compressed
                    // data itself is at fault. XOR with a nonzero value changes each byte it
                    // touches.
                    for (size_t i = 2; i < value.size; ++i)
                        damaged[at + i] = static_cast<char>(damaged[at + i] ^ 0x5A);
                    done = true;
                }
        ASSERT_TRUE(done);
        ImportedScene s(damaged);
        // Array data is not inflated until Import(), so Initialize() still succeeds and the error
        // comes one step later.
        EXPECT_TRUE(s.initialized) << s.Status();
        EXPECT_FALSE(s.imported);
        EXPECT_EQ(s.importer->GetStatus().GetCode(), FbxStatus::eInvalidFile);
        EXPECT_NE(s.Status().find("compressed array"), std::string::npos) << s.Status();
    }
}

TEST(ImportFailure, OtherVersionsAndFormatsAreRefused) {
    std::vector<char> old = readertest::LoadFixture("blender_basic.fbx");
    const std::uint32_t v6100 = 6100;
    // In a binary file the version is a 32-bit little-endian number at byte 23, after the
    // signature and the byte-order flag at 22.
    std::memcpy(old.data() + 23, &v6100, 4);
    const std::string text61 = "; FBX 6.1.0 project file\nObjects:  {\n}\n";
    const std::string png = "\x89PNG\r\n\x1a\n";
    // Loaded afresh so that its version stays a supported one and the byte-order flag is the only
    // thing to refuse.
    std::vector<char> bigEndian = readertest::LoadFixture("blender_basic.fbx");
    bigEndian[22] = 1;
    // The kind comes from the check that failed, not from the words of its message.
    const std::string noVersion = "Objects:  {\n}\n";
    // The bad token puts the word "version" into the message, yet the expected code is
    // eInvalidFile, not eInvalidFileVersion.
    const std::string wordy = "; FBX 7.4.0 project file\nA: 7400version\n";
    const struct {
        std::vector<char> bytes;
        FbxStatus::EStatusCode code;
        const char* message;
    } cases[] = {
        {old, FbxStatus::eInvalidFileVersion, "binary FBX version 6100 is not supported"},
        {std::vector<char>(text61.begin(), text61.end()), FbxStatus::eInvalidFileVersion,
         "text FBX version 6100 is not supported"},
        {std::vector<char>(noVersion.begin(), noVersion.end()), FbxStatus::eInvalidFileVersion, "without a version"},
        {std::vector<char>(wordy.begin(), wordy.end()), FbxStatus::eInvalidFile, "'7400version' is not a number"},
        {bigEndian, FbxStatus::eInvalidFile, "big-endian"},
        {std::vector<char>(png.begin(), png.end()), FbxStatus::eInvalidFile, "not an FBX file"},
        {{}, FbxStatus::eInvalidFile, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ImportedScene s(c.bytes);
        EXPECT_FALSE(s.initialized);
        EXPECT_EQ(s.importer->GetStatus().GetCode(), c.code);
        EXPECT_NE(s.Status().find(c.message), std::string::npos) << s.Status();
    }
}

TEST(ImportFailure, MisuseIsReported) {
    ImportedScene s;
    // Nothing has been initialized yet, so there is no document to import.
    EXPECT_FALSE(s.importer->Import(s.scene));
    EXPECT_FALSE(s.importer->Initialize(nullptr));
    readertest::ByteStream stream(readertest::LoadFixture("blender_basic.fbx"));
    EXPECT_FALSE(s.importer->Initialize(&stream, nullptr, 7, nullptr));
    EXPECT_NE(s.Status().find("Unknown reader id"), std::string::npos);
    // Looks the id up by description, so the test does not depend on the order in which readers
    // are registered.
    const int reader = s.manager->GetIOPluginRegistry()->FindReaderIDByDescription("FBX (*.fbx)");
    EXPECT_GE(reader, 0);
    // The same importer and stream are used again after the refused calls, so a failed
    // Initialize() must not block a later one.
    ASSERT_TRUE(s.importer->Initialize(&stream, nullptr, reader, nullptr)) << s.Status();
    EXPECT_EQ(stream.GetState(), FbxStream::eClosed); // opened and closed again by Initialize
    // A null scene is refused without using up the initialized document: the next call, with a
    // real scene, still succeeds.
    EXPECT_FALSE(s.importer->Import(nullptr));
    EXPECT_TRUE(s.importer->Import(s.scene));
    EXPECT_FALSE(s.importer->Import(s.scene)); // one import per Initialize
}

} // namespace
