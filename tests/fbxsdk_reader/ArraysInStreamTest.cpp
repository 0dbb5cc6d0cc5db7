// Arrays left in the stream: a binary file from a measured stream is parsed with the stored data
// of its large arrays left in the stream and decoded from it later. They must decode as from
// memory; a stream that breaks, ends early or cannot seek must give an error; and the importer
// keeps the stream open only while such arrays wait.
#include "BinaryFbxBuilder.h"
#include "ImportSupport.h"
#include "InflaterChecks.h"
#include "TestScenes.h"

#include <fileio/reader/DocumentParser.h>
#include <fileio/reader/Inflater.h>
#include <fileio/reader/InputSource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace fbxsdk;
using readertest::BinaryFbxBuilder;
using readertest::ByteStream;

namespace {

// Values that compress poorly, so that their zlib stream spans several of the reader's pieces.
std::vector<double> Noise(size_t n) {
    std::vector<double> v(n);
    std::uint64_t x = 88172645463325252ull;
    for (double& d : v) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        d = static_cast<double>(x >> 11) * 0x1.0p-53 - 0.5;
    }
    return v;
}

std::vector<char> ArraysFile() {
    std::vector<std::int32_t> ints(70000);
    for (size_t i = 0; i < ints.size(); ++i)
        ints[i] = static_cast<std::int32_t>(i * 7 % 1000) - 500;
    BinaryFbxBuilder b(7500);
    b.Begin("Noise").ArrayD(Noise(200000), true).End(); // about 1.6 MB compressed
    b.Begin("Ints").ArrayI(ints, false).End();
    b.Begin("IntsZ").ArrayI(ints, true).End();
    b.Begin("Small").ArrayD({1.5, -2, 3}, true).End();
    b.Begin("Empty").ArrayD({}, false).End();
    return b.Finish();
}

// Parses from a stream, leaving every array with data in it.
bool ParseFromStream(FbxStream& stream, reader::ElementTree& tree, std::string& error) {
    auto source = std::make_unique<reader::InputSource>();
    stream.Open(nullptr);
    source->OpenStream(stream);
    reader::FileBytes head;
    if (!source->Read(head, 27, error))
        return false;
    reader::ReadError parseError;
    if (reader::ParseBinaryFrom(std::move(source), std::move(head), tree, parseError, 1))
        return true;
    error = parseError.message;
    return false;
}

// A stream that cannot hand out the bytes from `from` on (up to `to`), although it measures its
// full size.
class HoleStream : public ByteStream {
public:
    HoleStream(std::vector<char> bytes, size_t from, size_t to = ~size_t(0))
        : ByteStream(std::move(bytes)), mFrom(from), mTo(to) {}
    size_t Read(void* buffer, FbxUInt64 size) const override {
        const size_t at = static_cast<size_t>(GetPosition());
        if (at >= mFrom && at < mTo)
            return 0;
        return ByteStream::Read(buffer, at < mFrom ? std::min<FbxUInt64>(size, mFrom - at) : size);
    }

private:
    size_t mFrom, mTo;
};

// A stream that stops moving when told to, once it is stuck.
class StuckStream : public ByteStream {
public:
    using ByteStream::ByteStream;
    void Seek(const FbxInt64& offset, const FbxFile::ESeekPos& origin) override {
        if (!stuck)
            ByteStream::Seek(offset, origin);
    }
    bool stuck = false;
};

TEST(ArraysInStream, InflaterTakesItsInputInPieces) {
    const std::vector<double> noise = Noise(20000);
    std::string data(reinterpret_cast<const char*>(noise.data()), noise.size() * sizeof(double));
    data += std::string(50000, 'x'); // and a run that compresses well
    readertest::ExpectInputInPieces<reader::Inflater>(data);
}

TEST(ArraysInStream, DecodeAsFromMemory) {
    const std::vector<char> bytes = ArraysFile();
    reader::ElementTree inMemory, fromStream;
    reader::ReadError parseError;
    ASSERT_TRUE(reader::ParseDocument(bytes, reader::DocumentFormat::Binary, inMemory, parseError))
        << parseError.message;
    std::string error;
    ByteStream stream(bytes);
    ASSERT_TRUE(ParseFromStream(stream, fromStream, error)) << error;
    EXPECT_TRUE(fromStream.HasSource());
    ASSERT_EQ(inMemory.ElementCount(), fromStream.ElementCount());
    int external = 0;
    for (std::uint32_t k = 1; k < inMemory.ElementCount(); ++k) {
        const reader::Element& a = inMemory.At(k);
        const reader::Element& b = fromStream.At(k);
        SCOPED_TRACE(std::string(a.Name()));
        EXPECT_EQ(a.Name(), b.Name());
        ASSERT_EQ(b.valueCount, 1u);
        external += fromStream.Values(b)[0].external;
        EXPECT_EQ(fromStream.Values(b)[0].external, fromStream.Values(b)[0].size > 0);
        std::vector<double> expected, got;
        ASSERT_TRUE(inMemory.ReadNumbers(a, expected, error)) << error;
        ASSERT_TRUE(fromStream.ReadNumbers(b, got, error)) << error;
        EXPECT_EQ(got, expected);
        std::vector<std::int32_t> ints;
        EXPECT_TRUE(fromStream.ReadNumbers(b, ints, error)) << error;
        EXPECT_EQ(ints.size(), expected.size());
    }
    EXPECT_EQ(external, 4);
}

TEST(ArraysInStream, StreamFaultsAreErrors) {
    const std::vector<char> bytes = ArraysFile();
    reader::ElementTree tree;
    reader::ReadError parseError;
    ASSERT_TRUE(reader::ParseDocument(bytes, reader::DocumentFormat::Binary, tree, parseError)) << parseError.message;
    std::string error;
    const reader::Value& noise = *tree.GetValue(*tree.FindChild(tree.Root(), "Noise"), 0);
    const size_t noiseAt = static_cast<size_t>(noise.u.p - tree.Bytes().data());
    std::vector<char> damaged = bytes;
    damaged[noiseAt + noise.size / 2] ^= 0x40;

    struct Case {
        const char* name;
        std::unique_ptr<ByteStream> stream;
        const char* message;
    };
    Case cases[3] = {
        {"damaged", std::make_unique<ByteStream>(damaged), "compressed array"},
        {"fails inside the array",
         std::make_unique<HoleStream>(bytes, noiseAt + noise.size / 3, noiseAt + noise.size / 2), "ends before"},
        {"cannot seek", std::make_unique<StuckStream>(bytes), "cannot go to offset"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader::ElementTree fromStream;
        error.clear();
        ASSERT_TRUE(ParseFromStream(*c.stream, fromStream, error)) << error;
        if (auto* stuck = dynamic_cast<StuckStream*>(c.stream.get()))
            stuck->stuck = true;
        std::vector<double> values;
        error.clear();
        EXPECT_FALSE(fromStream.ReadNumbers(*fromStream.FindChild(fromStream.Root(), "Noise"), values, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(values.empty());
    }
    // A stream that ends inside the records fails the parse itself.
    HoleStream cut(bytes, bytes.size() - 40);
    reader::ElementTree fromCut;
    EXPECT_FALSE(ParseFromStream(cut, fromCut, error));
    EXPECT_NE(error.find("ends before"), std::string::npos) << error;
}

// Reads a grid mesh's arrays as flat numbers, for comparing two imports.
std::vector<double> MeshNumbers(const FbxMesh& mesh) {
    std::vector<double> out;
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
        for (int c = 0; c < 4; ++c)
            out.push_back(mesh.GetControlPoints()[i][c]);
    for (int i = 0; i < mesh.GetPolygonVertexCount(); ++i)
        out.push_back(mesh.GetPolygonVertices()[i]);
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        out.push_back(mesh.GetPolygonSize(p));
    const auto& normals = mesh.GetElementNormal(0)->GetDirectArray();
    for (int i = 0; i < normals.GetCount(); ++i)
        for (int c = 0; c < 4; ++c)
            out.push_back(normals.GetAt(i)[c]);
    const FbxLayerElementUV* uv = mesh.GetElementUV(0);
    for (int i = 0; i < uv->GetDirectArray().GetCount(); ++i)
        for (int c = 0; c < 2; ++c)
            out.push_back(uv->GetDirectArray().GetAt(i)[c]);
    for (int i = 0; i < uv->GetIndexArray().GetCount(); ++i)
        out.push_back(uv->GetIndexArray().GetAt(i));
    return out;
}

// A stream that cannot tell its size, so the importer holds the whole file.
class UnmeasuredStream : public ByteStream {
public:
    using ByteStream::ByteStream;
    FbxInt64 GetPosition() const override { return -1; }
};

TEST(ArraysInStream, ImporterKeepsTheStreamOpenUntilImport) {
    fbxtest::ManagerHolder holder;
    FbxScene* scene = FbxScene::Create(holder.manager, "");
    FbxNode* node = FbxNode::Create(holder.manager, "grid");
    node->AddNodeAttribute(fbxtest::BuildMesh(holder.manager, fbxtest::GridSpec("grid", 200, 200, 1)));
    scene->GetRootNode()->AddChild(node);
    fbxtest::MemoryStream written;
    std::string error;
    ASSERT_TRUE(fbxtest::ExportScene(holder.manager, scene, true, written, &error)) << error;
    const std::vector<char> bytes(written.bytes.begin(), written.bytes.end());

    readertest::ImportedScene whole, streamed;
    UnmeasuredStream unmeasured(bytes);
    ASSERT_TRUE(whole.importer->Initialize(&unmeasured)) << whole.Status();
    EXPECT_EQ(unmeasured.closes, 1);
    ASSERT_TRUE(whole.importer->Import(whole.scene)) << whole.Status();

    ByteStream stream(bytes);
    ASSERT_TRUE(streamed.importer->Initialize(&stream)) << streamed.Status();
    EXPECT_EQ(stream.GetState(), FbxStream::eOpen); // its large arrays are still to be read
    ASSERT_TRUE(streamed.importer->Import(streamed.scene)) << streamed.Status();
    EXPECT_EQ(stream.GetState(), FbxStream::eClosed);
    EXPECT_EQ(stream.opens, 1);
    EXPECT_EQ(stream.closes, 1);

    const FbxMesh* a = whole.Node("grid")->GetMesh();
    const FbxMesh* b = streamed.Node("grid")->GetMesh();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetPolygonCount(), 200 * 200);
    EXPECT_EQ(MeshNumbers(*a), MeshNumbers(*b));

    // An importer that is destroyed (or initialized again) before Import closes the stream too.
    ByteStream again(bytes);
    {
        readertest::ImportedScene unused;
        ASSERT_TRUE(unused.importer->Initialize(&again)) << unused.Status();
        EXPECT_EQ(again.GetState(), FbxStream::eOpen);
    }
    EXPECT_EQ(again.GetState(), FbxStream::eClosed);
    EXPECT_EQ(again.closes, 1);
}

} // namespace
