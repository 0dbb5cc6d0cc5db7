// The decoder on files written by the FBX library: one geometry always, units and axes,
// instances with their own materials, warnings, failures and the extraction folder.

#include "SceneSupport.h"

#include "BinaryFbxBuilder.h"
#include "SmallStack.h"

#include "import/FBXStreamReader.h"

#include "mdrx/GeometryBuilder.h"
#include "mdrx/HostHooks.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace importtest;

// Decodes FBX bytes and checks the resulting geometry, the warnings text and the captured log
// lines side by side. Tests that need a scene fill the fixture's own, write it to bytes with
// exportScene and hand those to decode, so what is checked has been through a real write and read.
// Files with special content are put together by deepChain or BinaryFbxBuilder instead. Failures
// inside the walk are armed through mdrx::hooks before a decode and must be cleared right after
// it. The last test bypasses the decoder's entry and gives compileInstances a walk result it has
// edited by hand.
void near3(mdrx::BoundingBox::Vec3 const& a, mdrx::BoundingBox::Vec3 const& b) {
    // Unit and axis conversion goes through floating point, so each component may be off by 1e-9
    // instead of having to match exactly.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << "component " << i;
}

// gtest builds a new fixture for each test, so nodes and settings added to the scene by one test
// are gone in the next.
class Decoder : public ::testing::Test {
protected:
    // Has to stay declared before the scene: members are initialised in declaration order, and the
    // scene is created from manager.m.
    Manager manager;
    fbxsdk::FbxScene* scene = fbxsdk::FbxScene::Create(manager.m, "scene");
    std::wstring const key = L"file:/models/house.fbx";

    // With metres as the file's unit, lengths come through unscaled, which lets tests compare
    // coordinates exactly, such as the offset of 10 in the shared mesh test. The unit test sets
    // centimetres over this.
    void SetUp() override { scene->GetGlobalSettings().SetSystemUnit(fbxsdk::FbxSystemUnit::m); }
};

// The warnings argument goes in as "left over" and must come out empty: a decode that succeeds
// replaces the caller's text. The failing decode in the next test leaves it as it was.
TEST_F(Decoder, ASceneWithoutMeshesGivesOneEmptyGeometryAndReplacesTheWarnings) {
    meshNode(scene, scene->GetRootNode(), "empty", nullptr);
    for (bool binary : {true, false}) {
        // Run once for the binary and once for the text form, since both have to give the same
        // single empty geometry and not an empty result list.
        Decoded d = decode(exportScene(manager.m, scene, binary), key, nullptr, L"left over\n");
        ASSERT_TRUE(d.geometry);
        EXPECT_TRUE(d.geometry->getMeshes().empty());
        EXPECT_EQ(d.warnings, L"");
        EXPECT_EQ(d.geometry->getURI()->wstring(), key);
        EXPECT_TRUE(d.logged(mdr::LOG_INFO, "Compiling assets"));
        EXPECT_TRUE(d.logged(mdr::LOG_INFO, "FBXDecoder::decode done"));
    }
}

// Calls the decoder directly, because the results and the warnings have to be looked at after the
// exception has left decode.
TEST_F(Decoder, AFileThatCannotBeInitialisedThrowsWithTheWarningsAndTheURIWithoutQuery) {
    struct Case {
        std::wstring warnings;
        // What stands between the library's error text and the closing part of the message. It
        // starts with the quote that ends the error text and leaves its own last quote to the
        // tail, so an empty string stands for a message without a warnings section.
        std::string quoted;
    };
    for (Case const& c : {Case{L"earlier problem", "'; fbx warnings: 'earlier problem"}, Case{L"", ""}}) {
        LogCapture log;
        FBXDecoder decoder;
        std::vector<std::shared_ptr<mdrx::Content>> results;
        std::istringstream in("this is not an FBX file at all", std::ios::in | std::ios::binary);
        std::wstring warnings = c.warnings;
        try {
            decoder.decode(results, in, nullptr, L"file:/models/house.fbx?variant=2", nullptr, warnings);
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& e) {
            std::string const what = e.what();
            std::string const head = "FBXDecoder exception occurred: 'FBXDecoder: An error occurred during file "
                                     "initialization: ";
            // With earlier warnings the message ends in "'; fbx warnings: 'earlier problem'; uri =
            // file:/models/house.fbx"; without them it ends in "'; uri = file:/models/house.fbx".
            // In both cases "?variant=2" is gone from the URI.
            std::string const tail = c.quoted + "'; uri = file:/models/house.fbx";
            EXPECT_EQ(what.compare(0, head.size(), head), 0) << what;
            // The library's own wording lies between head and tail and is not pinned down, but it
            // must not be empty. The check also keeps the unsigned subtraction in the next line
            // from wrapping round.
            ASSERT_GT(what.size(), head.size() + tail.size()) << what;
            EXPECT_EQ(what.substr(what.size() - tail.size()), tail) << what;
        }
        EXPECT_TRUE(results.empty());
        // The caller's warnings are untouched after a throw; their text has travelled in the
        // exception message instead.
        EXPECT_EQ(warnings, c.warnings);
        size_t queryLines = 0, errorLines = 0;
        // The query line is compared whole and the error line by its beginning, as the latter goes
        // on with the library's wording. Each must be logged once per decode.
        for (auto const& line : log.lines()) {
            queryLines += line == std::make_pair(mdr::LOG_WARNING,
                                                 std::string("FBX decoder removed query from URI prior to decoding."));
            errorLines += line.first == mdr::LOG_ERROR &&
                          line.second.rfind("FBXDecoder: An error occurred during file initialization: ", 0) == 0;
        }
        EXPECT_EQ(queryLines, 1u);
        EXPECT_EQ(errorLines, 1u);
    }
}

// The query is removed for decoding, yet the geometry has to carry the URI it was asked for, or
// two variants of one file would end up with the same URI.
TEST_F(Decoder, TheGeometryKeepsTheQueryOfItsURI) {
    meshNode(scene, scene->GetRootNode(), "quad", quadStrip(manager.m, "q", 1));
    Decoded d = decode(exportScene(manager.m, scene, true), L"file:/models/house.fbx?variant=2");
    ASSERT_TRUE(d.geometry);
    EXPECT_EQ(d.geometry->getURI()->wstring(), L"file:/models/house.fbx?variant=2");
    EXPECT_EQ(d.geometry->getMeshes().size(), 1u);
}

TEST_F(Decoder, CentimetresAndZUpBecomeMetresAndYUp) {
    scene->GetGlobalSettings().SetSystemUnit(fbxsdk::FbxSystemUnit::cm);
    scene->GetGlobalSettings().SetAxisSystem(fbxsdk::FbxAxisSystem::MayaZUp);
    fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "quad", quadStrip(manager.m, "q", 1));
    // The offset is in the file's unit and along its up axis: 100 cm in z become 1 m in y. A point
    // (x, y, z) turns into (x, z, -y) / 100, so the far corner (1, 1, 100) lands at (0.01, 1,
    // -0.01).
    node->LclTranslation.Set(fbxsdk::FbxDouble3(0, 0, 100));
    for (bool binary : {true, false}) {
        Decoded d = decode(exportScene(manager.m, scene, binary), key);
        ASSERT_EQ(d.geometry->getMeshes().size(), 1u);
        // The quad spans 1 cm in x and in y (now -z), 1 m above the ground.
        near3(d.geometry->getBoundingBox().getMin(), {0, 1, -0.01});
        near3(d.geometry->getBoundingBox().getMax(), {0.01, 1, 0});
    }
}

// A text file of `depth` nested models, each 1 cm above its parent along z (the file is Z up),
// the last one with a quad. Written here rather than by the library's writer, which is not what
// is tested.
std::string deepChain(int depth) {
    // The settings say Z up (axis 2), front along -y, x to the right and a unit of 1 cm, so both
    // conversions have work to do. The polygon 0,1,2,-4 is one quad: the last corner is stored as
    // its bitwise complement, and ~3 is -4.
    std::string f = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
                    "GlobalSettings:  {\n\tProperties70:  {\n"
                    "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n"
                    "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
                    "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n"
                    "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n"
                    "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
                    "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
                    "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
                    "\t}\n}\nObjects:  {\n"
                    "\tGeometry: 1, \"Geometry::leaf\", \"Mesh\" {\n"
                    "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
                    "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n\t\t}\n\t}\n";
    // Models take the ids 100 to 100 + depth - 1 and the geometry has id 1, so this line hangs the
    // geometry on the last model. The depth must be at least 1, or the line would name id 99,
    // which no model has.
    std::string connections = "Connections:  {\n\tC: \"OO\", 1, " + std::to_string(100 + depth - 1) + "\n";
    // Objects and connections are gathered in one pass but in two strings, because the Connections
    // section follows the closed Objects section.
    for (int i = 0; i < depth; ++i) {
        std::string const id = std::to_string(100 + i);
        f += "\tModel: " + id + ", \"Model::n" + std::to_string(i) + "\", \"" + (i + 1 == depth ? "Mesh" : "Null") +
             "\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,1\n"
             "\t\t}\n\t}\n";
        // Model i is connected to id 99 + i, the model before it, and the first one to 0, the
        // scene's root. A depth of 3 gives 100 to 0, 101 to 100 and 102 to 101.
        connections += "\tC: \"OO\", " + id + ", " + (i == 0 ? std::string("0") : std::to_string(99 + i)) + "\n";
    }
    return f + "}\n" + connections + "}\n";
}

TEST_F(Decoder, AChainOfAHundredThousandNodesDecodesOnASmallStack) {
    // Read, converted to metres and Y up, walked and torn down on the stack of a worker thread.
    std::string const bytes = deepChain(100000);
    // Declared outside the lambda so that the geometry outlives the small stack and the checks run
    // on the test's own stack.
    Decoded d;
    // A step that recursed once per node would need 100,000 frames here and overflow, so this
    // guards the whole path through the decoder, from reading to tearing down.
    fbxtest::RunOnSmallStack([&] { d = decode(bytes, key); });
    ASSERT_TRUE(d.geometry);
    ASSERT_EQ(d.geometry->getMeshes().size(), 1u);
    // 100,000 cm up; the quad spans 1 cm in x and in y (now -z).
    near3(d.geometry->getBoundingBox().getMin(), {0, 1000, -0.01});
    near3(d.geometry->getBoundingBox().getMax(), {0.01, 1000, 0});
    EXPECT_EQ(d.warnings, L"");
}

TEST_F(Decoder, EachNodeOfASharedMeshGivesAMeshWithItsOwnPlacementAndMaterials) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "shared", 3);
    // One material index per polygon: face i of the strip uses slot i, so a node needs three
    // materials to satisfy the mesh.
    fbxsdk::FbxLayerElementMaterial* element = mesh->CreateElementMaterial();
    element->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygon);
    element->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
    for (int i : {0, 1, 2})
        element->GetIndexArray().Add(i);
    fbxsdk::FbxNode* first = meshNode(scene, scene->GetRootNode(), "first", mesh);
    for (char const* name : {"red", "green", "blue"})
        first->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, name));
    fbxsdk::FbxNode* second = meshNode(scene, scene->GetRootNode(), "second", mesh);
    // The second node brings one material for a mesh that asks for three. Its slot 0 is "green",
    // and slots 1 and 2 have nothing behind them.
    second->AddMaterial(first->GetMaterial(1));
    second->LclTranslation.Set(fbxsdk::FbxDouble3(10, 0, 0));

    Decoded d = decode(exportScene(manager.m, scene, true), key);
    ASSERT_EQ(d.geometry->getMeshes().size(), 2u);
    auto names = [](mdrx::Mesh const& m) {
        std::vector<std::wstring> out;
        // A slot without a material shows up as "(none)", so a hole in the list fails the
        // comparison below instead of dereferencing null.
        for (auto const& material : m.getMaterials())
            out.push_back(material ? material->getName() : L"(none)");
        return out;
    };
    mdrx::Mesh const& a = *d.geometry->getMeshes()[0];
    mdrx::Mesh const& b = *d.geometry->getMeshes()[1];
    EXPECT_EQ(names(a), (std::vector<std::wstring>{L"red", L"green", L"blue"}));
    EXPECT_EQ(names(b), (std::vector<std::wstring>{L"green", L"default", L"default"}));
    EXPECT_EQ(a.getFaceMaterialIndex(2), 2u);
    // The face keeps index 2 although its slot had no material: the list is filled up with
    // defaults and the indices are not renumbered.
    EXPECT_EQ(b.getFaceMaterialIndex(2), 2u);
    EXPECT_EQ(a.getVertexCoords()[0], 0.0);
    // The node's placement is applied to the vertices themselves, so the shared mesh gives two
    // meshes with different coordinates.
    EXPECT_EQ(b.getVertexCoords()[0], 10.0);
    std::wstring const line = L"detected face material inconsistency. Expected material id that was not present\n";
    // One line for each missing slot, 1 and 2, of the second node. The warning carries no id,
    // which makes the lines equal; the log names the slot.
    EXPECT_EQ(d.warnings, line + line);
    EXPECT_TRUE(d.logged(mdr::LOG_WARNING,
                         "detected face material inconsistency. Expected material with id 1 but none present."));
    EXPECT_TRUE(d.logged(mdr::LOG_WARNING,
                         "detected face material inconsistency. Expected material with id 2 but none present."));
}

TEST_F(Decoder, AHoleAsFirstFaceIsAWarningButNoLogLine) {
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "holey", 2);
    fbxsdk::FbxLayerElementHole* holes = mesh->CreateElementHole();
    holes->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygon);
    // The flags go by polygon: face 0 is marked as a hole, face 1 is not. A hole needs an earlier
    // face to be cut from, which face 0 lacks, so the mesh keeps both faces and gets no hole
    // information.
    holes->GetDirectArray().Add(true);
    holes->GetDirectArray().Add(false);
    meshNode(scene, scene->GetRootNode(), "n", mesh);
    Decoded d = decode(exportScene(manager.m, scene, false), key);
    EXPECT_EQ(d.warnings, L"Detected a hole as the first face. This is not possible. Hole information is not set.\n");
    // The log is searched for the word itself, so a message with any other wording about the hole
    // would fail here too.
    for (auto const& line : d.log)
        EXPECT_EQ(line.second.find("hole"), std::string::npos) << line.second;
    ASSERT_EQ(d.geometry->getMeshes().size(), 1u);
    EXPECT_EQ(d.geometry->getMeshes()[0]->getFaceCount(), 2u);
    EXPECT_EQ(d.geometry->getMeshes()[0]->getHolesCount(), 0u);
}

// Media other than textures are left to the FBX library, which writes them into the decoder's
// extraction folder; the decoder removes that folder with what is in it.
TEST_F(Decoder, TheExtractionFolderIsRemovedWithWhatTheLibraryWroteIntoIt) {
    readertest::BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    // The name and the class are joined by the bytes 0 and 1. The length is passed along because
    // the literal would otherwise end at the zero: 1 + 2 + 5 = 8 characters.
    b.Begin("Sound").L(5).S(std::string("s\0\1Sound", 8)).S("");
    b.Begin("Filename").S("/media/sound.wav").End();
    b.Begin("Content").R("RIFF0000WAVE").End();
    b.End();
    b.End();
    std::vector<char> const raw = b.Finish();
    std::string const bytes(raw.begin(), raw.end());

    TempFolder tmp;
    {
        // The library does write such a file when given a folder.
        Manager m;
        // This probe proves the premise. If the library wrote nothing for such a file, the empty
        // folder at the end of the test would say nothing about the decoder's cleaning up.
        fbxsdk::FbxImporter* importer = fbxsdk::FbxImporter::Create(m.m, "");
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        FBXStreamReader reader(std::streampos(static_cast<std::streamoff>(bytes.size())), &in, 0, 0);
        importer->SetEmbeddingExtractionFolder((tmp.path / "probe").string().c_str());
        ASSERT_TRUE(importer->Initialize(&reader, nullptr, -1, nullptr)) << importer->GetStatus().GetErrorString();
        importer->Import(fbxsdk::FbxScene::Create(m.m, ""));
        ASSERT_TRUE(fs::exists(tmp.path / "probe" / "sound.wav"));
        // The probe's output has to go, since the final check expects the temporary folder to be
        // completely empty.
        fs::remove_all(tmp.path / "probe");
    }

    char const* previous = std::getenv("TMPDIR");
    // A copy is needed because setenv may invalidate the text getenv pointed to. From here on the
    // pointer serves just to tell an unset variable from an empty one.
    std::string const saved = previous != nullptr ? previous : "";
    setenv("TMPDIR", tmp.path.string().c_str(), 1);
    Decoded d = decode(bytes, key);
    // The environment is put back before the first assertion, which could leave the test early and
    // let later tests run with a deleted folder as TMPDIR.
    if (previous != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_TRUE(d.geometry);
    EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST_F(Decoder, AnImportThatFailsHalfWayIsReportedAndKeepsWhatWasRead) {
    readertest::BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    b.Begin("Geometry").L(7).S(std::string("g\0\1Geometry", 11)).S("Mesh");
    // Declares 12 doubles, compressed (encoding 1), in 8 bytes that are no zlib data. The record's
    // lengths add up, so the file opens and the failure comes later, while the array is being
    // read.
    b.Begin("Vertices").ArrayRaw('d', 12, 1, 8, "notzlib!").End();
    b.Begin("PolygonVertexIndex").ArrayI({0, 1, -3}).End();
    b.End();
    b.End();
    std::vector<char> const raw = b.Finish();
    Decoded d = decode(std::string(raw.begin(), raw.end()), key);
    // Failing to open throws, but failing during the import does not: a geometry is still
    // returned, and the error becomes the beginning of the warnings.
    ASSERT_TRUE(d.geometry);
    EXPECT_EQ(d.warnings.rfind(L"An error occurred during file import: ", 0), 0u)
        << std::string(d.warnings.begin(), d.warnings.end());
}

TEST_F(Decoder, AnExceptionDuringTheWalkIsAWarningAndWhatWasGatheredBeforeStays) {
    fbxsdk::FbxNode* first = meshNode(scene, scene->GetRootNode(), "first", quadStrip(manager.m, "first", 2));
    first->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "brick"));
    // The two strips differ in length, 2 faces against 1, so the face count below tells which of
    // the meshes was kept.
    fbxsdk::FbxNode* second = meshNode(scene, scene->GetRootNode(), "second", quadStrip(manager.m, "second", 1));
    second->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "tiles"));
    std::string const bytes = exportScene(manager.m, scene, true);
    // Naming the second material fails, which the material parser does not guard.
    mdrx::hooks::failCall("MaterialBuilder::setName", mdr::STATUS_OUT_OF_MEM, 1);
    Decoded d = decode(bytes, key);
    // Cleared before any assertion can return from the test, or the armed failure could hit a
    // later one.
    mdrx::hooks::clearFailures();

    // The second mesh is lost along with its material, while the first, gathered before the
    // exception, is still compiled into the geometry.
    ASSERT_EQ(d.geometry->getMeshes().size(), 1u);
    EXPECT_EQ(d.geometry->getMeshes()[0]->getFaceCount(), 2u);
    EXPECT_EQ(d.warnings,
              L"caught exception while processing the scene: injected failure of MaterialBuilder::setName\n");
    EXPECT_TRUE(d.logged(mdr::LOG_WARNING, "FBX decoder: caught exception while processing the scene: 'injected "
                                           "failure of MaterialBuilder::setName'"));
    EXPECT_TRUE(d.logged(mdr::LOG_INFO, "FBXDecoder::decode done"));
}

TEST_F(Decoder, ASlotWhoseMaterialFailedGetsTheDefaultMaterial) {
    fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "n", quadStrip(manager.m, "m", 3));
    for (char const* name : {"m0", "m1", "m2"})
        node->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, name));
    fbxsdk::FbxMesh* mesh = node->GetMesh();
    fbxsdk::FbxLayerElementMaterial* slots = mesh->CreateElementMaterial();
    slots->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygon);
    slots->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
    for (int i : {0, 1, 2})
        slots->GetIndexArray().Add(i);
    std::string const bytes = exportScene(manager.m, scene, true);
    // The failure is to hit m1 and spare m0 and m2. Unlike a failure in setName, it is caught for
    // the single material, so the walk goes on and the mesh is kept.
    mdrx::hooks::failCall("MaterialBuilder::setDiffuseColor", mdr::STATUS_ILLEGAL_VALUE, 1);
    Decoded d = decode(bytes, key);
    mdrx::hooks::clearFailures();

    ASSERT_EQ(d.geometry->getMeshes().size(), 1u);
    std::vector<std::wstring> names;
    for (auto const& m : d.geometry->getMeshes()[0]->getMaterials())
        names.push_back(m->getName());
    // The default's name is asked from a fresh builder, so the test holds whatever the host calls
    // it. The slot stays in place, which keeps m2 at index 2.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"m0", mdrx::MaterialBuilder().createShared()->getName(), L"m2"}));
    // An id the test does not know stands between head and tail, so the beginning and the end are
    // compared separately.
    std::wstring const head = L"An error occurred converting effect 'm1 (id: ";
    std::wstring const tail = L")': injected failure of MaterialBuilder::setDiffuseColor\n";
    EXPECT_EQ(d.warnings.compare(0, head.size(), head), 0) << std::string(d.warnings.begin(), d.warnings.end());
    ASSERT_GE(d.warnings.size(), tail.size());
    EXPECT_EQ(d.warnings.substr(d.warnings.size() - tail.size()), tail);
    // Exactly one line: a slot filled because its material failed must not also be reported as a
    // face material inconsistency.
    EXPECT_EQ(std::count(d.warnings.begin(), d.warnings.end(), L'\n'), 1);
}

TEST_F(Decoder, CompilingSkipsAnOccurrenceOfAMeshThatWasNotConvertedAndFillsMissingSlots) {
    Walk walk;
    fbxsdk::FbxMesh* mesh = quadStrip(manager.m, "m", 1);
    fbxsdk::FbxNode* node = meshNode(scene, scene->GetRootNode(), "n", mesh);
    node->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "m0"));
    node->AddMaterial(fbxsdk::FbxSurfaceLambert::Create(manager.m, "m1"));
    // The walk gives a mesh builder and one instance with slots 0 and 1, the valid base from which
    // the two damaged instances are made.
    walk.run(scene->GetRootNode());
    ASSERT_EQ(walk.interpreter.meshInstances.size(), 1u);
    // Taken by value, since the vector it comes from is replaced below.
    FBXInterpreter::MeshInst known = walk.interpreter.meshInstances[0];
    // An occurrence of a mesh that has no builder, and one of the known mesh that lacks slot 1.
    FBXInterpreter::MeshInst unknown = known;
    unknown.meshId = 4242;
    FBXInterpreter::MeshInst partial = known;
    partial.materialIds.erase(1);
    // The unknown mesh goes first to show that skipping it does not end the loop: the two
    // instances after it must still give two meshes.
    walk.interpreter.meshInstances = {unknown, known, partial};
    // Whatever the walk itself warned about is dropped, so the last check sees just what compiling
    // adds.
    walk.interpreter.warnings.clear();

    mdrx::GeometryBuilder builder;
    FBXDecoder::compileInstances(walk.interpreter, builder);
    std::shared_ptr<mdrx::Geometry> const geometry = builder.createShared();
    ASSERT_EQ(geometry->getMeshes().size(), 2u);
    EXPECT_EQ(geometry->getMeshes()[0]->getMaterials()[1]->getName(), L"m1");
    // Compares pointers, not names: the missing slot gets the interpreter's one default material
    // object, not a copy of it.
    EXPECT_EQ(geometry->getMeshes()[1]->getMaterials()[1], walk.interpreter.defaultMaterial);
    EXPECT_EQ(walk.count(mdr::LOG_WARNING, "Could not resolve mesh reference: 4242"), 1u);
    EXPECT_EQ(walk.count(mdr::LOG_WARNING,
                         "detected face material inconsistency. Expected material with id 1 but none present."),
              1u);
    // The unknown mesh is only logged; the missing slot is also a warning.
    EXPECT_EQ(
        walk.interpreter.warnings,
        std::vector<std::wstring>{L"detected face material inconsistency. Expected material id that was not present"});
}

} // namespace
