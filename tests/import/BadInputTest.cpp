// Truncated, corrupted and non-FBX files: the decoder answers its error or the host a status,
// never anything worse.

#include "PluginSupport.h"

#include "mdrx/Decoder.h"
#include "mdrx/StatusException.h"

#include <sstream>

namespace {

using namespace e2e;

// How an attempt ended: with a geometry, with a std::runtime_error from the decoder, or with a
// StatusException from the host. importBytes can return all three, decodeBytes only the first two.
enum class Outcome { DECODED, DECODER_ERROR, STATUS };

// Reads bytes as an FBX file through the host's decode entry.
Outcome importBytes(harness::ExportRun const& place, std::string const& name, std::string const& bytes) {
    fs::path const file = place.folder / name;
    {
        // The inner block closes the file, so its bytes are flushed to disk before the import
        // opens it.
        std::ofstream out(file.string(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        Imported r = importKey(fileKey(file), false);
        EXPECT_TRUE(r.geometry);
        return Outcome::DECODED;
    } catch (mdrx::StatusException const&) {
        return Outcome::STATUS;
    } catch (std::runtime_error const& e) {
        // rfind with position 0 can only match at the start, so this checks the prefix of the
        // message.
        EXPECT_EQ(std::string(e.what()).rfind("FBXDecoder exception occurred: '", 0), 0u) << e.what();
        return Outcome::DECODER_ERROR;
    }
}

// The decoder itself, on a stream of the bytes.
Outcome decodeBytes(std::string const& bytes) {
    // Bypasses the host's import: the decoder gets the bytes as a stream, with neither cache nor
    // resolve map, and the URI only names the input.
    std::shared_ptr<mdrx::Extension> e =
        mdrx::ExtensionManager::instance().createExtension(L"com.talo.mdr.codecs.FBXDecoder");
    auto decoder = std::dynamic_pointer_cast<mdrx::Decoder>(e);
    EXPECT_TRUE(decoder);
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    std::vector<std::shared_ptr<mdrx::Content>> results;
    std::wstring warnings;
    try {
        decoder->decode(results, in, nullptr, L"file:/bad/input.fbx", nullptr, warnings);
        EXPECT_EQ(results.size(), 1u);
        return Outcome::DECODED;
    } catch (std::runtime_error const&) {
        // A failed decode must not leave a partial result behind.
        EXPECT_TRUE(results.empty());
        return Outcome::DECODER_ERROR;
    }
}

class BadInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::loadPlugin(); }
    harness::ExportRun place;
    LogCapture quiet;
};

TEST_F(BadInput, TruncatedFilesAreRefused) {
    for (char const* file : {"blender_basic.fbx", "assimp_binary.fbx"}) {
        std::string const full = readFile(fixturePath(file));
        // The cuts run from an empty file to one that lacks just its last 300 bytes. The fixtures
        // must be longer than 300 bytes, or the unsigned subtraction wraps and substr returns the
        // whole file.
        for (size_t length : {size_t(0), size_t(5), size_t(27), size_t(200), full.size() / 2, full.size() - 300}) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(length));
            std::string const cut = full.substr(0, length);
            // The decoder has to answer with its own error, whereas the host may also answer with
            // a status, so the import is only required not to succeed.
            EXPECT_EQ(decodeBytes(cut), Outcome::DECODER_ERROR);
            EXPECT_NE(importBytes(place, "cut.fbx", cut), Outcome::DECODED);
        }
    }
    // A text file cut between records may still be a complete file; these cuts are not.
    std::string const text = readFile(fixturePath("assimp_ascii.fbx"));
    for (size_t length : {size_t(0), size_t(5), text.size() / 2}) {
        SCOPED_TRACE("assimp_ascii.fbx cut to " + std::to_string(length));
        std::string const cut = text.substr(0, length);
        EXPECT_EQ(decodeBytes(cut), Outcome::DECODER_ERROR);
        EXPECT_NE(importBytes(place, "cut.fbx", cut), Outcome::DECODED);
    }
}

TEST_F(BadInput, CorruptedFilesNeverCrash) {
    std::string const full = readFile(fixturePath("blender_basic.fbx"));
    int decoded = 0;
    for (size_t step : {size_t(13), size_t(101), size_t(997)}) {
        for (size_t start = 0; start < 7; ++start) {
            std::string bytes = full;
            // The first 27 bytes are left alone in each run. With step 13 and start 0, bytes 27,
            // 40, 53 and so on change; XOR with a nonzero value alters each byte it touches.
            for (size_t i = 27 + start; i < bytes.size(); i += step)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            SCOPED_TRACE(std::to_string(step) + "/" + std::to_string(start));
            Outcome const direct = decodeBytes(bytes);
            // The outcome is ignored on purpose: damage may or may not be noticed, but the call
            // has to come back with one of the known outcomes.
            importBytes(place, "corrupt.fbx", bytes);
            decoded += direct == Outcome::DECODED;
        }
    }
    // Damage throughout the structure is caught when the file is opened.
    EXPECT_LT(decoded, 21);
}

TEST_F(BadInput, AFileThatIsNoFbxAtAll) {
    std::string const png = readFile(fixturePath("textures/assimp_tex_a.png"));
    EXPECT_EQ(decodeBytes(png), Outcome::DECODER_ERROR);
    EXPECT_NE(importBytes(place, "picture.fbx", png), Outcome::DECODED);
    // A proper text header alone is not enough to pass as a file.
    EXPECT_EQ(decodeBytes("; FBX 7.5.0 project file\nnothing follows"), Outcome::DECODER_ERROR);
}

} // namespace
