// Textures built to exhaust the importer: images that claim far more pixels than their bytes
// hold, and texture paths that are not files. Each import ends, quickly and without the memory
// the image claims, with the texture left out and a warning.

#include "PluginSupport.h"

#include "BinaryFbxBuilder.h"
#include "Images.h"
#include "SpecialFiles.h"

#include "mdrx/Text.h"

#include <sys/resource.h>

namespace {

using namespace e2e;

// A binary FBX file of one textured quad; the texture names `path` and, with `content`, holds
// the file's bytes as an embedded video.
std::string texturedQuad(std::string const& path, std::string const* content) {
    readertest::BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    b.Begin("Geometry").L(1).S(std::string("quad\0\1Geometry", 14)).S("Mesh");
    b.Begin("Vertices").ArrayD({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}).End();
    b.Begin("PolygonVertexIndex").ArrayI({0, 1, 2, -4}).End();
    b.Begin("LayerElementUV").I(0);
    b.Begin("MappingInformationType").S("ByPolygonVertex").End();
    b.Begin("ReferenceInformationType").S("Direct").End();
    b.Begin("UV").ArrayD({0, 0, 1, 0, 1, 1, 0, 1}).End();
    b.End();
    b.End();
    b.Begin("Model").L(2).S(std::string("m\0\1Model", 9)).S("Mesh").End();
    b.Begin("Material").L(3).S(std::string("mat\0\1Material", 13)).S("");
    b.Begin("ShadingModel").S("lambert").End();
    b.End();
    if (content != nullptr) {
        b.Begin("Video").L(4).S(std::string("clip\0\1Video", 11)).S("Clip");
        b.Begin("Filename").S(path).End();
        b.Begin("RelativeFilename").S(path).End();
        b.Begin("Content").R(*content).End();
        b.End();
    }
    b.Begin("Texture").L(5).S(std::string("tex\0\1Texture", 12)).S("");
    b.Begin("FileName").S(path).End();
    b.Begin("RelativeFilename").S(path).End();
    b.End();
    b.End();
    b.Begin("Connections");
    b.Begin("C").S("OO").L(2).L(0).End();
    b.Begin("C").S("OO").L(1).L(2).End();
    b.Begin("C").S("OO").L(3).L(2).End();
    b.Begin("C").S("OP").L(5).L(3).S("DiffuseColor").End();
    if (content != nullptr)
        b.Begin("C").S("OO").L(4).L(5).End();
    b.End();
    std::vector<char> const bytes = b.Finish();
    return std::string(bytes.begin(), bytes.end());
}

size_t peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

class HostileTextures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::loadPlugin(); }

    // Imports the file; the quad is there with its material, whose colour map is left out.
    std::wstring importWithoutTexture(fs::path const& file) {
        size_t const before = peakBytes();
        Imported r = importKey(fileKey(file), false);
        EXPECT_LT(peakBytes(), before + (size_t(64) << 20));
        EXPECT_TRUE(r.geometry);
        if (!r.geometry)
            return r.warnings;
        EXPECT_EQ(r.geometry->getMeshes().size(), 1u);
        for (auto const& mesh : r.geometry->getMeshes())
            for (auto const& material : mesh->getMaterials()) {
                EXPECT_TRUE(material);
                if (!material)
                    continue;
                for (auto const& texture : material->getColorMaps())
                    EXPECT_FALSE(texture) << "a colour map was read";
            }
        return r.warnings;
    }

    fs::path write(std::string const& name, std::string const& bytes) const {
        fs::path const p = place.folder / name;
        std::ofstream(p.string(), std::ios::binary) << bytes;
        return p;
    }

    harness::ExportRun place;
    LogCapture quiet;
};

TEST_F(HostileTextures, EmbeddedImagesAboveTheLimitAreLeftOutWithTheirSize) {
    // 30,000 x 30,000 RGB pixels (2.7 GB) in a few hundred bytes each.
    for (auto const& [name, image] : {std::make_pair("bomb.png", images::pngBomb(30000, 30000)),
                                      std::make_pair("bomb.jpg", images::jpgBomb(30000, 30000, 3))}) {
        SCOPED_TRACE(name);
        fs::path const file = write("bomb.fbx", texturedQuad(name, &image));
        EXPECT_LT(fs::file_size(file), 5000u);
        std::wstring const warnings = importWithoutTexture(file);
        EXPECT_NE(warnings.find(L"' not read: 30000 x 30000 pixels take 2700000000 bytes decoded, above the host's "
                                L"limit of 1073741824 bytes"),
                  std::wstring::npos)
            << mdrx::Text::toUTF8(warnings);
    }
}

TEST_F(HostileTextures, AnEmbeddedImageWithinTheLimitThatEndsEarlyIsLeftOut) {
    // 900 MB of grey pixels, within the limit, in a file that holds one block of them.
    std::string const image = images::jpgBomb(30000, 30000, 1);
    std::wstring const warnings = importWithoutTexture(write("short.fbx", texturedQuad("short.jpg", &image)));
    EXPECT_NE(warnings.find(L"Failed to resolve texture with key '"), std::wstring::npos)
        << mdrx::Text::toUTF8(warnings);
}

TEST_F(HostileTextures, TexturePathsThatAreNotFilesAreLeftOut) {
    specialfiles::Fifo fifo(place.folder / "fifo.png");
    fs::create_symlink("/dev/zero", place.folder / "zero.png");
    for (std::string const path : {"fifo.png", "zero.png", "/dev/zero"}) {
        SCOPED_TRACE(path);
        std::wstring const warnings = importWithoutTexture(write("paths.fbx", texturedQuad(path, nullptr)));
        EXPECT_NE(warnings.find(L"Failed to resolve texture with key '"), std::wstring::npos)
            << mdrx::Text::toUTF8(warnings);
    }
}

} // namespace
