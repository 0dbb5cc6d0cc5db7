// Structure of written files, checked record by record.
#include "FbxTree.h"
#include "TestScenes.h"

#include "fileio/writer/FileStamp.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace fbxsdk;
using fbxtest::FbxTree;
using fbxtest::FbxTreeNode;

namespace {

// The checks are EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
// that return void. The tree therefore comes back even after a failed export or parse, and callers
// that go on to rely on it assert that `error` is empty first.
FbxTree WriteAndParse(fbxtest::SampleScene& b, bool binary, std::vector<unsigned char>* bytes = nullptr) {
    fbxtest::MemoryStream stream;
    std::string error;
    EXPECT_TRUE(fbxtest::ExportScene(b.holder.manager, b.scene, binary, stream, &error)) << error;
    // A copy of the raw file for tests that look at bytes the tree does not keep, such as the
    // header.
    if (bytes)
        *bytes = stream.bytes;
    FbxTree tree = FbxTree::Parse(stream.bytes);
    EXPECT_EQ(tree.error, "");
    EXPECT_EQ(tree.binary, binary);
    return tree;
}

// Turns a missing record into an exception that names it, so nested lookups can be chained without
// a null check at each level. The reference points into the tree of `n` and is valid only as long
// as that tree.
const FbxTreeNode& Required(const FbxTreeNode& n, const std::string& name) {
    const FbxTreeNode* c = n.Child(name);
    if (!c)
        throw std::runtime_error("missing " + name);
    return *c;
}

// The object of the given record whose name (without class) is `name`.
const FbxTreeNode* Object(const FbxTree& t, const std::string& record, const std::string& name) {
    // An object record holds its id in value 0 and its packed name in value 1. The packing differs
    // between the formats, so the tree's own `binary` flag picks how it is split. The first match
    // wins, and null means there is none.
    for (const FbxTreeNode* o : Required(t.root, "Objects").Children(record))
        if (fbxtest::SplitObjectName(o->values.at(1).s, t.binary).first == name)
            return o;
    return nullptr;
}

// Finds a P record by its name in value 0. Three more strings follow the name, so the data starts
// at value 4: in "UpAxis", "int", "Integer", "", 1 the number is `values.at(4)`, and a vector
// takes 4, 5 and 6. Null means either no such property or no Properties70 block.
const FbxTreeNode* Property(const FbxTreeNode& object, const std::string& name) {
    const FbxTreeNode* props = object.Child("Properties70");
    if (!props)
        return nullptr;
    for (const FbxTreeNode* p : props->Children("P"))
        if (p->values.at(0).s == name)
            return p;
    return nullptr;
}

} // namespace

// The parameter is true for binary and false for text, so each TEST_P body runs once per format.
class StructureTest : public ::testing::TestWithParam<bool> {};

TEST_P(StructureTest, DefinitionCountsMatchObjectsAndConnectionsNameObjects) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    const FbxTree t = WriteAndParse(b, GetParam());
    ASSERT_EQ(t.error, "");

    // Top-level order.
    std::vector<std::string> top;
    for (const auto& n : t.root.children)
        top.push_back(n->name);
    std::vector<std::string> expected = {"FBXHeaderExtension", "GlobalSettings", "Documents",   "References",
                                         "Definitions",        "Objects",        "Connections", "Takes"};
    // Only binary files carry these three at top level, right behind the header extension: the
    // insert gives FBXHeaderExtension, FileId, CreationTime, Creator, GlobalSettings and so on.
    if (GetParam())
        expected.insert(expected.begin() + 1, {"FileId", "CreationTime", "Creator"});
    EXPECT_EQ(top, expected);

    std::map<std::string, int> objects;
    std::set<std::int64_t> ids;
    for (const auto& o : Required(t.root, "Objects").children) {
        ++objects[o->name];
        // `insert` reports false in `second` when the id is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(ids.insert(o->values.at(0).i).second) << "duplicate id";
        // Id 0 is reserved for the scene root, which connections name as a destination although it
        // has no record under Objects.
        EXPECT_NE(o->values.at(0).i, 0);
    }
    // GlobalSettings is a top-level record and so was not counted in the loop, yet Definitions
    // lists it as a type with one instance. Without this entry the maps compared below would
    // differ.
    objects["GlobalSettings"] = 1;
    const FbxTreeNode& definitions = Required(t.root, "Definitions");
    int total = 0;
    std::map<std::string, int> defined;
    for (const FbxTreeNode* type : definitions.Children("ObjectType")) {
        defined[type->values.at(0).s] = static_cast<int>(Required(*type, "Count").values.at(0).i);
        total += defined[type->values.at(0).s];
    }
    // Comparing whole maps catches a type that is defined but not written and one that is written
    // but not defined, as well as a wrong count.
    EXPECT_EQ(defined, objects);
    EXPECT_EQ(Required(definitions, "Count").values.at(0).i, total);
    // These lookups have to stay below the map comparison, since `operator[]` adds a zero entry
    // for a type that is absent. The four models are group, gridA, gridB and prism; the root node
    // gets no record.
    EXPECT_EQ(objects["Model"], 4);
    EXPECT_EQ(objects["Geometry"], 2);
    EXPECT_EQ(objects["Material"], 2);
    EXPECT_EQ(objects["Texture"], 3);
    EXPECT_EQ(objects["LayeredTexture"], 1);
    EXPECT_EQ(objects["Video"], 3);

    for (const FbxTreeNode* c : Required(t.root, "Connections").Children("C")) {
        const std::string kind = c->values.at(0).s;
        ASSERT_TRUE(kind == "OO" || kind == "OP") << kind;
        EXPECT_TRUE(ids.count(c->values.at(1).i)) << "source " << c->values.at(1).i;
        // A destination may be the root, id 0, but a source has to be a written object.
        EXPECT_TRUE(c->values.at(2).i == 0 || ids.count(c->values.at(2).i)) << "destination " << c->values.at(2).i;
        if (kind == "OP") {
            // A property connection has a fourth value, the name of the property it feeds: "OP",
            // source, destination, "DiffuseColor".
            EXPECT_EQ(c->values.size(), 4u);
        }
    }
}

TEST_P(StructureTest, AMeshUnderTwoNodesIsWrittenOnce) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    const FbxTree t = WriteAndParse(b, GetParam());
    int grids = 0;
    std::int64_t gridId = 0;
    // Walks the geometries itself instead of calling `Object`, which stops at the first match and
    // would hide a second copy.
    for (const FbxTreeNode* g : Required(t.root, "Objects").Children("Geometry"))
        if (fbxtest::SplitObjectName(g->values.at(1).s, t.binary).first == "gridMesh") {
            ++grids;
            gridId = g->values.at(0).i;
        }
    ASSERT_EQ(grids, 1);
    std::set<std::int64_t> models;
    for (const FbxTreeNode* c : Required(t.root, "Connections").Children("C"))
        if (c->values.at(1).i == gridId)
            models.insert(c->values.at(2).i);
    // The shared mesh has one id and is the source of a connection to each node. Set equality also
    // rules out a connection from it to anything else.
    EXPECT_EQ(models, (std::set<std::int64_t>{Object(t, "Model", "gridA")->values.at(0).i,
                                              Object(t, "Model", "gridB")->values.at(0).i}));
}

TEST_P(StructureTest, SettingsLayersAndProperties) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    // The quotes inside the value test escaping: the text format delimits strings with the same
    // character, and both formats have to give back the identical string.
    b.scene->GetDocumentInfo()->Original_ApplicationVendor.Set(FbxString("Vendor \"V\""));
    b.scene->GetDocumentInfo()->SetTitle("scene_base_name_0");
    const FbxTree t = WriteAndParse(b, GetParam());
    const FbxTreeNode& header = Required(t.root, "FBXHeaderExtension");
    EXPECT_EQ(Required(header, "FBXVersion").values.at(0).i, 7700);
    EXPECT_EQ(Required(header, "FBXHeaderVersion").values.at(0).i, 1004);
    EXPECT_EQ(Required(Required(header, "OtherFlags"), "TCDefinition").values.at(0).i, 127);
    const FbxTreeNode& info = Required(header, "SceneInfo");
    EXPECT_EQ(Required(Required(info, "MetaData"), "Title").values.at(0).s, "scene_base_name_0");
    ASSERT_NE(Property(info, "Original|ApplicationVendor"), nullptr);
    EXPECT_EQ(Property(info, "Original|ApplicationVendor")->values.at(4).s, "Vendor \"V\"");

    const FbxTreeNode& global = Required(t.root, "GlobalSettings");
    EXPECT_EQ(Property(global, "UnitScaleFactor")->values.at(4).d, 100.0);
    EXPECT_EQ(Property(global, "UpAxis")->values.at(4).i, 1);
    EXPECT_EQ(Property(global, "FrontAxis")->values.at(4).i, 2);
    EXPECT_EQ(Property(global, "CoordAxisSign")->values.at(4).i, 1);

    // Layers: uvSet0 on layer 0, an empty layer 1, uvSet2 on layer 2 (typed index 1).
    const FbxTreeNode* grid = Object(t, "Geometry", "gridMesh");
    ASSERT_NE(grid, nullptr);
    const auto uvs = grid->Children("LayerElementUV");
    ASSERT_EQ(uvs.size(), 2u);
    // Typed index and layer number are different counts. uvSet2 sits on layer 2 but is the second
    // UV element, so its typed index is 1, and layer 2 refers to it by type and that index.
    EXPECT_EQ(Required(*uvs[1], "Name").values.at(0).s, "uvSet2");
    EXPECT_EQ(uvs[1]->values.at(0).i, 1);
    const auto layers = grid->Children("Layer");
    ASSERT_EQ(layers.size(), 3u);
    // The empty layer still gets its record. Leaving it out would move uvSet2 from layer 2 to
    // layer 1 for a reader that counts Layer records.
    EXPECT_TRUE(layers[1]->Children("LayerElement").empty());
    const auto l2 = layers[2]->Children("LayerElement");
    ASSERT_EQ(l2.size(), 1u);
    EXPECT_EQ(Required(*l2[0], "Type").values.at(0).s, "LayerElementUV");
    EXPECT_EQ(Required(*l2[0], "TypedIndex").values.at(0).i, 1);
    EXPECT_EQ(Required(Required(*grid, "LayerElementMaterial"), "MappingInformationType").values.at(0).s, "AllSame");
    // Polygon corners end with the complement of the last index.
    const auto& pvi = Required(*grid, "PolygonVertexIndex").values.at(0).numbers;
    // Six quads with four corners each.
    ASSERT_EQ(pvi.size(), 24u);
    // -(i) - 1 marks the end of a polygon and keeps the index recoverable: 5 is stored as -6, and
    // even 0 becomes a negative number, -1. Entry 3 closes the first quad, and entry 4 opens the
    // second with its plain index.
    EXPECT_EQ(pvi[3], -(b.grid.polygons[0][3]) - 1);
    EXPECT_EQ(pvi[4], b.grid.polygons[1][0]);

    const FbxTreeNode* model = Object(t, "Model", "gridB");
    ASSERT_NE(model, nullptr);
    const FbxVector4 r = b.gridTransform.GetR();
    // Values 4, 5 and 6 are x, y and z, so index 5 pairs with `r[1]`. The tolerance allows for
    // rounding, as the angle is derived from a matrix.
    EXPECT_NEAR(Property(*model, "Lcl Rotation")->values.at(5).d, r[1], 1e-9);
    EXPECT_EQ(Property(*model, "InheritType")->values.at(4).i, 1);
    EXPECT_EQ(Property(*model, "DefaultAttributeIndex")->values.at(4).i, 0);

    const FbxTreeNode* layered = Object(t, "LayeredTexture", "DiffuseLayeredTexture");
    ASSERT_NE(layered, nullptr);
    const auto& modes = Required(*layered, "BlendModes").values;
    ASSERT_EQ(modes.size(), 2u);
    // The modes are compared by position, so swapped entries fail even though the count is right.
    EXPECT_EQ(modes[0].i, 4);
    EXPECT_EQ(modes[1].i, 2);
    const FbxTreeNode* phong = Object(t, "Material", "shiny_mat");
    EXPECT_EQ(Required(*phong, "ShadingModel").values.at(0).s, "phong");
    EXPECT_EQ(Property(*phong, "ShininessExponent")->values.at(4).d, 32.0);
}

TEST_P(StructureTest, HoleFlagsAreWrittenPerPolygon) {
    fbxtest::ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    fbxtest::MeshSpec spec = fbxtest::GridSpec("holed", 3, 1, 1);
    // One flag per polygon: 3 columns by 1 row makes three quads, and only the middle one is a
    // hole.
    spec.holes = {false, true, false};
    FbxNode* node = FbxNode::Create(h.manager, "n");
    node->AddNodeAttribute(fbxtest::BuildMesh(h.manager, spec));
    scene->GetRootNode()->AddChild(node);
    fbxtest::MemoryStream stream;
    ASSERT_TRUE(fbxtest::ExportScene(h.manager, scene, GetParam(), stream));
    const FbxTree t = FbxTree::Parse(stream.bytes);
    ASSERT_EQ(t.error, "");
    const FbxTreeNode& hole = Required(*Object(t, "Geometry", "holed"), "LayerElementHole");
    EXPECT_EQ(Required(hole, "MappingInformationType").values.at(0).s, "ByPolygon");
    // The parser keeps array elements as doubles whatever their stored type, so the flags compare
    // as 0 and 1 in both formats.
    EXPECT_EQ(Required(hole, "Hole").values.at(0).numbers, (std::vector<double>{0, 1, 0}));
    // No animation stack: no Takes entries, an empty current take.
    EXPECT_EQ(Required(Required(t.root, "Takes"), "Current").values.at(0).s, "");
}

TEST_P(StructureTest, WithoutMaterialsNoMaterialElementIsWritten) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    // The export is spelled out here because `ExportScene` has no parameter for settings.
    FbxIOSettings* settings = FbxIOSettings::Create(b.holder.manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Material", false);
    FbxExporter* exporter = FbxExporter::Create(b.holder.manager, "");
    fbxtest::MemoryStream stream;
    // The third argument selects the format, 0 for binary and 1 for text. The && keeps Export from
    // running on an exporter that failed to initialize, and the status text covers a failure of
    // either call.
    ASSERT_TRUE(exporter->Initialize(&stream, nullptr, GetParam() ? 0 : 1, settings) && exporter->Export(b.scene))
        << exporter->GetStatus().GetErrorString();
    const FbxTree t = FbxTree::Parse(stream.bytes);
    ASSERT_EQ(t.error, "");
    EXPECT_TRUE(Required(t.root, "Objects").Children("Material").empty());
    const auto geometries = Required(t.root, "Objects").Children("Geometry");
    ASSERT_EQ(geometries.size(), 2u);
    // Both the element and the Layer entry that refers to it have to go, or the entry would point
    // at nothing. The normals are checked alongside to show that only the material element was
    // dropped.
    for (const FbxTreeNode* g : geometries) {
        EXPECT_EQ(g->Child("LayerElementMaterial"), nullptr);
        EXPECT_NE(g->Child("LayerElementNormal"), nullptr);
        std::set<std::string> types;
        for (const FbxTreeNode* layer : g->Children("Layer"))
            for (const FbxTreeNode* e : layer->Children("LayerElement"))
                types.insert(Required(*e, "Type").values.at(0).s);
        EXPECT_EQ(types.count("LayerElementMaterial"), 0u);
        EXPECT_EQ(types.count("LayerElementNormal"), 1u);
    }
}

// The lambda supplies the name suffix, so a failure reads as Binary or Text instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Formats, StructureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Binary" : "Text"; });

TEST(BinaryFileTest, HeaderFooterAndIdsFollowTheCreationTime) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    std::vector<unsigned char> bytes;
    const FbxTree t = WriteAndParse(b, true, &bytes);
    ASSERT_EQ(t.error, "");
    // The explicit length of 23 is needed because the signature contains zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 23), std::string("Kaydara FBX Binary  \0\x1a\0", 23));
    EXPECT_EQ(t.version, 7700u);
    EXPECT_EQ(bytes.size() % 16, 0u);

    const std::string created = Required(t.root, "CreationTime").values.at(0).s;
    ASSERT_EQ(created.size(), 23u);
    const auto fileId = fbxsdk::writer::FileIdFromCreationTime(created);
    // The id is recomputed from the time string in the file itself, so the check does not depend
    // on the clock.
    EXPECT_EQ(Required(t.root, "FileId").values.at(0).s, std::string(fileId.begin(), fileId.end()));

    // Footer: id, 1 to 16 zero bytes up to a 16-byte boundary, 4 zero bytes, version, 120 zero
    // bytes, magic.
    const auto footerId = fbxsdk::writer::FooterIdFromCreationTime(created);
    const std::vector<unsigned char>& f = t.footer;
    // 161 bytes is the smallest footer, with one byte of padding. This has to be fatal: with a
    // shorter footer the unsigned subtraction for `pad` would wrap around.
    ASSERT_GE(f.size(), 16u + 1 + 4 + 4 + 120 + 16);
    EXPECT_TRUE(std::equal(footerId.begin(), footerId.end(), f.begin()));
    const size_t pad = f.size() - (16 + 4 + 4 + 120 + 16);
    EXPECT_GE(pad, 1u);
    // Padding is never zero: a null record ending at 1000 puts the id's end at 1016 and needs 8
    // bytes, while one ending at 1008 is already aligned at 1024 and gets a full 16. The 144 bytes
    // after the padding are 9 times 16, so the file length stays a multiple of 16.
    EXPECT_LE(pad, 16u);
    EXPECT_EQ((t.nullRecordEnd + 16 + pad) % 16, 0u);
    for (size_t i = 16; i < 16 + pad + 4; ++i)
        EXPECT_EQ(f[i], 0) << i;
    std::uint32_t version = 0;
    // Padding varies, so the field has no fixed offset and is copied out instead of read through a
    // cast pointer. The comparison expects a little-endian host, like the file.
    std::memcpy(&version, f.data() + 16 + pad + 4, 4);
    EXPECT_EQ(version, 7700u);
    const unsigned char magic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                     0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
    EXPECT_TRUE(std::equal(magic, magic + 16, f.end() - 16));

    // Large arrays are zlib streams, small ones raw.
    const FbxTreeNode* grid = Object(t, "Geometry", "gridMesh");
    EXPECT_EQ(Required(*grid, "Vertices").values.at(0).encoding, 1u);
    EXPECT_EQ(Required(Required(*grid, "LayerElementMaterial"), "Materials").values.at(0).encoding, 0u);
}

// The test above computes its expected ids with the same functions as the code under test and
// would miss an error in them. Fixed results for one fixed time catch that.
TEST(BinaryFileTest, FileAndFooterIdsMatchTheKnownVector) {
    const auto fileId = fbxsdk::writer::FileIdFromCreationTime("1970-01-01 10:00:00:000");
    const auto footerId = fbxsdk::writer::FooterIdFromCreationTime("1970-01-01 10:00:00:000");
    const std::array<unsigned char, 16> expectedFile = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                                        0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
    const std::array<unsigned char, 16> expectedFooter = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                                          0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
    EXPECT_EQ(fileId, expectedFile);
    EXPECT_EQ(footerId, expectedFooter);
}

TEST(TextFileTest, StartsWithTheVersionComment) {
    fbxtest::SampleScene b;
    fbxtest::BuildSampleScene(b);
    std::vector<unsigned char> bytes;
    const FbxTree t = WriteAndParse(b, false, &bytes);
    const std::string text(bytes.begin(), bytes.end());
    // `rfind` with position 0 tries only the start of the text, so this means "starts with".
    EXPECT_EQ(text.rfind("; FBX 7.7.0 project file\n", 0), 0u);
    EXPECT_NE(text.find("\tFBXVersion: 7700\n"), std::string::npos);
    EXPECT_EQ(text.find("FileId"), std::string::npos);
    EXPECT_EQ(t.root.Child("FBXHeaderExtension")->Child("EncryptionType"), nullptr);
}
