// Every fixture file parses into the records that the manifest (written by independent readers)
// lists: header, top-level records, objects, connections, geometry arrays and embedded content.
#include "Fixtures.h"

#include <fileio/reader/DocumentParser.h>
#include <fileio/reader/ObjectName.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using fbxsdk::reader::Element;
using fbxsdk::reader::ElementTree;
using fbxsdk::reader::Value;
using nlohmann::json;

namespace {

// The static inside the function is parsed on first use and lives until the program ends.
// FixtureNames() needs it before a test body runs, and the references and pointers that tests take
// into it stay valid.
const json& Manifest() {
    static const json manifest = [] {
        const std::vector<char> bytes = readertest::LoadFixture("manifest.json");
        return json::parse(bytes.begin(), bytes.end());
    }();
    return manifest;
}

// Searches in order and returns a reference into the static manifest. A reference cannot stand for
// "not found", so an unknown file name throws instead.
const json& Entry(const std::string& file) {
    for (const json& f : Manifest()["files"])
        if (f["file"] == file)
            return f;
    throw std::runtime_error("no manifest entry for " + file);
}

std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    for (const json& f : Manifest()["files"])
        names.push_back(f["file"]);
    return names;
}

// Each test gets its own parsed copy of one fixture file, while the expected records are shared
// through the manifest. Pointers from ObjectById() point into this tree and must not outlive the
// test.
class FixtureTree : public ::testing::TestWithParam<std::string> {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the bodies can use the tree and
    // dereference records without checking them again.
    void SetUp() override {
        fbxsdk::reader::ReadError error;
        ASSERT_TRUE(fbxsdk::reader::ParseDocument(readertest::LoadFixture(GetParam()),
                                                  fbxsdk::reader::DocumentFormat::Detect, tree, error))
            << error.message;
        records = &Entry(GetParam())["records"];
    }

    // The id is the first value of an object's record. Null means either that the file has no
    // "Objects" record or that no child carries the id; the callers treat both as a failure.
    const Element* ObjectById(std::int64_t id) const {
        const Element* objects = tree.FindChild(tree.Root(), "Objects");
        if (!objects)
            return nullptr;
        for (const Element& o : tree.Children(*objects))
            if (const Value* v = tree.GetValue(o, 0); v && v->AsInt64() == id)
                return &o;
        return nullptr;
    }

    // Uses EXPECT because ASSERT needs a function returning void. A missing record is reported and
    // gives an empty vector, so the caller's size check runs without a null dereference.
    template <class T> std::vector<T> Numbers(const Element& parent, const char* name) const {
        std::vector<T> out;
        const Element* e = tree.FindChild(parent, name);
        EXPECT_NE(e, nullptr) << name;
        if (e) {
            std::string error;
            EXPECT_TRUE(tree.ReadNumbers(*e, out, error)) << name << ": " << error;
        }
        return out;
    }

    ElementTree tree;
    const json* records = nullptr;
};

TEST_P(FixtureTree, HeaderAndTopLevelRecords) {
    const json& structure = (*records)["structure"];
    EXPECT_EQ(tree.IsBinary(), structure["format"] == "binary");
    // The header key is one flat string with a dot in it, not a path through nested JSON objects.
    EXPECT_EQ(tree.GetVersion(), Entry(GetParam())["header"]["FBXHeaderExtension.FBXVersion"].get<unsigned>());
    std::vector<std::string> names;
    for (const Element& e : tree.Children(tree.Root()))
        names.emplace_back(e.Name());
    // Comparing vectors checks the order and repeated names as well as the set of names.
    EXPECT_EQ(names, structure["top_level_nodes"].get<std::vector<std::string>>());
}

TEST_P(FixtureTree, ArraysAsStored) {
    const json& structure = (*records)["structure"];
    if (!structure.contains("arrays"))
        GTEST_SKIP() << "text files store no array encodings";
    int arrays = 0, compressed = 0;
    std::string error;
    std::vector<double> scratch;
    // Walks the elements by index instead of through Children(), so arrays inside nested records
    // are reached without recursion.
    for (std::uint32_t k = 0; k < tree.ElementCount(); ++k) {
        const Element& e = tree.At(k);
        for (std::uint32_t v = 0; v < e.valueCount; ++v) {
            const Value& value = tree.Values(e)[v];
            if (!value.IsArray())
                continue;
            ++arrays;
            // The comparison adds 0 or 1; encoding 1 is the one the manifest counts as
            // zlib-compressed.
            compressed += value.encoding == 1;
            // The vector is reused between arrays, so the size check below also requires
            // ReadArray() to replace the old contents, not append to them.
            EXPECT_TRUE(tree.ReadArray(value, scratch, error)) << e.Name() << ": " << error;
            EXPECT_EQ(scratch.size(), value.count);
        }
    }
    EXPECT_EQ(arrays, structure["arrays"]["count"].get<int>());
    EXPECT_EQ(compressed, structure["arrays"]["zlib_compressed"].get<int>());
}

TEST_P(FixtureTree, ObjectsAndConnections) {
    for (const json& o : (*records)["objects"]) {
        const Element* e = ObjectById(o["id"].get<std::int64_t>());
        ASSERT_NE(e, nullptr) << o.dump();
        EXPECT_EQ(e->Name(), o["element"].get<std::string>());
        // Values 1 and 2 are dereferenced below without a null check, so a shorter record has to
        // stop the test here.
        ASSERT_GE(e->valueCount, 3u);
        // One stored string holds both name and class. How they are joined depends on the file
        // being binary or text, hence the flag.
        const auto [name, cls] = fbxsdk::reader::SplitObjectName(tree.GetValue(*e, 1)->AsString(), tree.IsBinary());
        EXPECT_EQ(name, o["name"].get<std::string>());
        EXPECT_EQ(cls, o["class"].get<std::string>());
        EXPECT_EQ(tree.GetValue(*e, 2)->AsString(), o["subtype"].get<std::string>());
    }
    const Element* connections = tree.FindChild(tree.Root(), "Connections");
    ASSERT_NE(connections, nullptr);
    std::vector<const Element*> cs;
    for (const Element& c : tree.Children(*connections))
        cs.push_back(&c);
    const json& expected = (*records)["connections"];
    // Connections are compared by position, so their order matters, and the counts must agree
    // before expected[k] is indexed.
    ASSERT_EQ(cs.size(), expected.size());
    for (size_t k = 0; k < cs.size(); ++k) {
        const json& c = expected[k];
        EXPECT_EQ(tree.GetValue(*cs[k], 0)->AsString(), c["type"].get<std::string>());
        EXPECT_EQ(tree.GetValue(*cs[k], 1)->AsInt64(), c["src"].get<std::int64_t>());
        EXPECT_EQ(tree.GetValue(*cs[k], 2)->AsInt64(), c["dst"].get<std::int64_t>());
        if (!c["property"].is_null()) {
            EXPECT_EQ(tree.GetValue(*cs[k], 3)->AsString(), c["property"].get<std::string>());
        }
    }
}

TEST_P(FixtureTree, GeometryArrays) {
    for (const json& g : (*records)["geometries"]) {
        const Element* geometry = ObjectById(g["id"].get<std::int64_t>());
        ASSERT_NE(geometry, nullptr);
        const std::vector<double> points = Numbers<double>(*geometry, "Vertices");
        // Coordinates lie flat as x, y, z: 8 control points need 24 numbers.
        ASSERT_EQ(points.size(), 3 * g["control_points"].get<size_t>());
        for (int axis = 0; axis < 3; ++axis) {
            double lo = points[axis], hi = points[axis];
            // Steps over one axis at a time; for axis 1 it visits indices 1, 4, 7 and so on.
            for (size_t k = axis; k < points.size(); k += 3) {
                lo = std::min(lo, points[k]);
                hi = std::max(hi, points[k]);
            }
            EXPECT_NEAR(lo, g["control_points_bbox_min"][axis].get<double>(), 1e-5);
            EXPECT_NEAR(hi, g["control_points_bbox_max"][axis].get<double>(), 1e-5);
        }
        const std::vector<std::int32_t> corners = Numbers<std::int32_t>(*geometry, "PolygonVertexIndex");
        ASSERT_EQ(corners.size(), g["polygon_vertex_count"].get<size_t>());
        std::map<std::string, int> sizes;
        int run = 0;
        for (std::int32_t c : corners) {
            ++run;
            // A negative index marks the last corner of a polygon and holds the bitwise complement
            // of the real index. For 0, 1, 2, -4 the run reaches 4 at -4 (which is ~3), so
            // sizes["4"] grows by one. Only lengths matter here, so the index is not decoded.
            if (c < 0) {
                ++sizes[std::to_string(run)];
                run = 0;
            }
        }
        // The extra parentheses keep the comma in the map type from splitting the macro's
        // arguments. The keys are strings because JSON object keys are.
        EXPECT_EQ(sizes, (g["face_sizes"].get<std::map<std::string, int>>()));
        if (!g["edges_len"].is_null()) {
            EXPECT_EQ(Numbers<std::int32_t>(*geometry, "Edges").size(), g["edges_len"].get<size_t>());
        }
        const Element* normal = tree.FindChild(*geometry, "LayerElementNormal");
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(Numbers<double>(*normal, "Normals").size(), 3 * g["normals"][0]["values"].get<size_t>());
        for (const json& uv : g["uv_sets"]) {
            // A geometry can hold several UV layers under the same record name, so the index
            // chooses among them.
            const Element* e = tree.FindChild(*geometry, "LayerElementUV", uv["index"].get<int>());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(tree.GetValue(*tree.FindChild(*e, "Name"), 0)->AsString(), uv["name"].get<std::string>());
            EXPECT_EQ(Numbers<double>(*e, "UV").size(), 2 * uv["uv_values"].get<size_t>());
            EXPECT_EQ(Numbers<std::int32_t>(*e, "UVIndex").size(), uv["uv_index_len"].get<size_t>());
        }
    }
}

TEST_P(FixtureTree, VideoContent) {
    for (const json& v : (*records)["videos"]) {
        const Element* video = ObjectById(v["id"].get<std::int64_t>());
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(tree.GetValue(*tree.FindChild(*video, "Filename"), 0)->AsString(), v["Filename"].get<std::string>());
        const Element* content = tree.FindChild(*video, "Content");
        // Checks both directions: content that is missing and content that should not be there.
        // Past this line a null only means that the manifest expects none.
        ASSERT_EQ(content != nullptr, v["content_present"].get<bool>());
        if (!content)
            continue;
        const std::string_view bytes = tree.GetValue(*content, 0)->AsString();
        EXPECT_EQ(bytes.size(), v["content_bytes"].get<size_t>());
        // These are the eight bytes that open a PNG file, so this shows that the content starts at
        // the right place, which its size alone would not.
        EXPECT_EQ(bytes.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTree, ::testing::ValuesIn(FixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Cuts at the first dot, since test names may not contain one:
                             // "blender_basic.fbx" becomes "blender_basic". Names must also be
                             // unique, so two fixtures may not differ only after that dot.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

} // namespace
