/*
 * Lets encoder tests run an export without files or a real host. The fixture registers start
 * shapes in a generate context, each with a callback that builds its leaves on demand, and then
 * drives an encoder through init, encode and finish. Output, statistics and failure reports end up
 * in the in-memory callbacks, and log lines in the fixture, where tests read them back. The
 * builders make small quads, geometries and textures as input, and the scene helpers collect nodes
 * and meshes from an FBX scene for checking.
 */
#pragma once

// What the encoder tests share: output blocks kept in memory, option maps, start shapes with
// leaves built in the test, and a fixture that captures the log.

#include "export/FBXEncoder.h"
#include "export/FBXEncoderContext.h"

#include "mdrx/GenerateContext.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/Shape.h"
#include "mdrx/StatusException.h"

#include <fbxsdk.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace encodertest {

// Blocks kept in memory. A name in `openFailures` fails to open once with its status; with
// `failWrites` every write fails.
class MemoryCallbacks : public mdr::SimpleOutputCallbacks {
public:
    bool canWriteBinary() const override { return binary; }
    // The handle is the block's index in `blocks`; blocks are never removed, so it stays valid
    // after close. Opening the same name twice gives two blocks, not one overwritten.
    uint64_t open(wchar_t const*, mdr::ContentType, wchar_t const* name, StringEncoding, OpenMode mode,
                  mdr::Status* stat) override {
        // Recorded before the failure check, so `opens` also lists attempts that failed.
        opens.emplace_back(name, mode);
        auto failure = openFailures.find(name);
        if (failure != openFailures.end()) {
            *stat = failure->second;
            // Removed after use, so a second open of the same name succeeds and a retry can be
            // tested.
            openFailures.erase(failure);
            return UINT64_MAX;
        }
        blocks.emplace_back(name, std::string());
        *stat = mdr::STATUS_OK;
        return blocks.size() - 1;
    }
    // Writes at the current position, overwriting what is there and growing the block when needed.
    // With a block of 10 bytes, position 4 and size 8, it grows to 12 and bytes 4 to 11 are
    // replaced.
    mdr::Status write(uint64_t h, char const* data, size_t size) override {
        if (failWrites)
            return mdr::STATUS_UNSPECIFIED_ERROR;
        std::string& b = blocks[h].second;
        if (b.size() < pos + size)
            b.resize(pos + size);
        b.replace(pos, size, data, size);
        pos += size;
        return mdr::STATUS_OK;
    }
    mdr::Status seek(uint64_t h, int64_t offset, SeekOrigin origin) override {
        // Any origin other than begin or current counts from the block's end: with 10 bytes and
        // offset -4 the position becomes 6. Seeking past the end is allowed; the next write fills
        // the gap with zero bytes.
        pos = origin == SO_BEGIN ? offset : origin == SO_CURRENT ? pos + offset : blocks[h].second.size() + offset;
        return mdr::STATUS_OK;
    }
    uint64_t tell(uint64_t, mdr::Status* stat) override {
        *stat = mdr::STATUS_OK;
        return pos;
    }
    mdr::Status close(uint64_t, size_t const*, size_t) override {
        // There is one position for all blocks, and only close sets it back to 0. A block must
        // therefore be closed before the next is opened, or the new one would start at the old
        // position.
        pos = 0;
        return mdr::STATUS_OK;
    }
    // Copies the record as text, so nothing refers to the caller's map afterwards. An int 7
    // becomes one entry "7", an int array {1, 2} becomes "1" and "2", and types not handled here
    // leave a "?" so that the key still shows up.
    void logStats(uint64_t, size_t const* indices, size_t count, int type, mdr::AttributeMap const* map) override {
        Stats s{type, std::vector<size_t>(indices, indices + count), {}};
        size_t keyCount = 0;
        wchar_t const* const* keys = map->getKeys(&keyCount);
        for (size_t k = 0; k < keyCount; ++k) {
            // Creates the entry even if the array turns out empty, so a test can tell an empty
            // value from a missing key.
            std::vector<std::wstring>& values = s.values[keys[k]];
            size_t n = 0;
            switch (map->getType(keys[k])) {
            case mdr::Attributable::PT_INT:
                values.push_back(std::to_wstring(map->getInt(keys[k])));
                break;
            case mdr::Attributable::PT_INT_ARRAY: {
                int32_t const* v = map->getIntArray(keys[k], &n);
                for (size_t i = 0; i < n; ++i)
                    values.push_back(std::to_wstring(v[i]));
                break;
            }
            case mdr::Attributable::PT_STRING_ARRAY: {
                wchar_t const* const* v = map->getStringArray(keys[k], &n);
                values.assign(v, v + n);
                break;
            }
            default:
                values.push_back(L"?");
            }
        }
        stats.push_back(std::move(s));
    }
    // Keeps the index and status and drops the message. Returning OK tells the caller that the
    // report was accepted.
    mdr::Status reportFailedStartShape(size_t index, mdr::Status status, wchar_t const*) override {
        failures.emplace_back(index, status);
        return mdr::STATUS_OK;
    }

    std::vector<std::wstring> names() const {
        std::vector<std::wstring> n;
        for (auto const& b : blocks)
            n.push_back(b.first);
        return n;
    }
    // Number of blocks whose name ends with the given text. The length test comes first because
    // the subtraction would wrap around for shorter names. For "a.fbx" and ".fbx" the comparison
    // starts at 5 - 4 = 1.
    size_t count(std::wstring const& extension) const {
        size_t n = 0;
        for (auto const& b : blocks)
            n += b.first.size() >= extension.size() &&
                 b.first.compare(b.first.size() - extension.size(), extension.size(), extension) == 0;
        return n;
    }

    // A statistics record: its type, start shapes and every key's values as text.
    struct Stats {
        int type;
        std::vector<size_t> shapes;
        std::map<std::wstring, std::vector<std::wstring>> values;
    };

    bool binary = true;
    bool failWrites = false;
    // Filled by the test before the export; what is left afterwards are names that were never
    // opened.
    std::map<std::wstring, mdr::Status> openFailures;
    size_t pos = 0;
    std::vector<std::pair<std::wstring, OpenMode>> opens;
    std::vector<std::pair<std::wstring, std::string>> blocks;
    std::vector<std::pair<size_t, mdr::Status>> failures;
    std::vector<Stats> stats;
};

// Derives from the plain callbacks base, so a dynamic_cast to SimpleOutputCallbacks gives null.
class OtherCallbacks : public mdr::Callbacks {};

using Value = std::variant<bool, int, double, std::wstring, std::vector<double>>;

// Picks the setter from the type held in the variant, so 1 and 1.0 give options of different
// types. Pass text as std::wstring: with older standard libraries a bare wide literal converts to
// bool instead.
inline mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> options(std::map<std::wstring, Value> const& in) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    for (auto const& kv : in) {
        wchar_t const* k = kv.first.c_str();
        if (auto const* v = std::get_if<bool>(&kv.second))
            b->setBool(k, *v);
        else if (auto const* i = std::get_if<int>(&kv.second))
            b->setInt(k, *i);
        else if (auto const* d = std::get_if<double>(&kv.second))
            b->setFloat(k, *d);
        else if (auto const* s = std::get_if<std::wstring>(&kv.second))
            b->setString(k, s->c_str());
        else {
            // The vector is the only alternative left at this point, so std::get cannot throw.
            auto const& a = std::get<std::vector<double>>(kv.second);
            b->setFloatArray(k, a.data(), a.size());
        }
    }
    return mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const>(b->createAttributeMap());
}

// A quad in the y = 0 plane, from (x, 0, z) to (x + 1, 0, z + 1).
inline std::shared_ptr<mdrx::Mesh> quad(double x = 0, double z = 0) {
    mdrx::MeshBuilder mb;
    mb.setName(L"quad");
    // Corners run from (x, z) along x first, then along z. By the right-hand rule the face normal
    // points to -y: (1,0,0) x (0,0,1) = (0,-1,0).
    mb.addVertexCoords({x, 0, z, x + 1, 0, z, x + 1, 0, z + 1, x, 0, z + 1});
    uint32_t f = mb.addFace();
    for (uint32_t i : {0u, 1u, 2u, 3u})
        mb.addFaceVertexIndex(f, i);
    return mb.createShared();
}

// Unless a URI is given, all geometries share the same one, so pass your own where a test must
// tell them apart.
inline std::shared_ptr<mdrx::Geometry> geometry(std::vector<std::shared_ptr<mdrx::Mesh>> meshes,
                                                std::wstring const& uri = L"memory:/quad") {
    return std::make_shared<mdrx::Geometry>(mdrx::URI::create(uri), std::move(meshes));
}

inline std::shared_ptr<mdrx::Material> defaultMaterial() {
    return mdrx::MaterialBuilder().createShared();
}

// Builds a leaf with one material entry per mesh, all pointing to the same material. The default
// material is evaluated at each call, so two leaves made without one get separate material
// objects.
inline std::shared_ptr<mdrx::Shape> leaf(size_t initialShapeIndex, std::shared_ptr<mdrx::Geometry> g,
                                         std::shared_ptr<mdrx::Material> material = defaultMaterial(),
                                         std::vector<double> transformation = mdrx::Shape::identity()) {
    // Must come before the next statement, which moves `g` away.
    std::vector<std::shared_ptr<mdrx::Material>> materials(g->getMeshes().size(), material);
    return std::make_shared<mdrx::Shape>(L"quad", 1, initialShapeIndex, std::move(g), std::move(materials),
                                         std::move(transformation));
}

inline std::shared_ptr<mdrx::Shape> quadLeaf(size_t initialShapeIndex) {
    return leaf(initialShapeIndex, geometry({quad()}));
}

// An in-memory RGB texture of 2 by 2 pixels of one shade.
inline std::shared_ptr<mdrx::Texture> texture(std::wstring const& name, uint8_t shade) {
    return std::make_shared<mdrx::Texture>(mdrx::URI::create(L"memory:/" + name), 2, 2, mdrx::Texture::PF_RGB8,
                                           std::vector<uint8_t>(2 * 2 * 3, shade));
}

class EncoderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. A derived fixture with its own SetUp or TearDown must call
        // these too.
        previous = mdrx::setLogHandler([this](mdr::LogLevel l, std::string const& t) { log.emplace_back(l, t); });
    }
    void TearDown() override { mdrx::setLogHandler(previous); }

    // A start shape whose generation gives `leaves` quads (failing at once when `fails`).
    size_t addShape(std::wstring const& name, size_t leaves, bool fails = false, bool attributes = true) {
        // `leaves` is captured by value because the callback runs during generation, long after
        // this call has returned.
        return addShapeWith(
            name,
            [leaves](size_t index) {
                std::vector<std::shared_ptr<mdrx::Shape>> l;
                for (size_t i = 0; i < leaves; ++i)
                    l.push_back(quadLeaf(index));
                return l;
            },
            fails, attributes);
    }
    // A start shape whose leaves `make` builds each time it is generated; its own geometry is
    // `own` (a quad when none is given).
    size_t addShapeWith(std::wstring const& name, std::function<std::vector<std::shared_ptr<mdrx::Shape>>(size_t)> make,
                        bool fails = false, bool attributes = true, std::shared_ptr<mdrx::Geometry> own = nullptr) {
        // The count before adding is the index the new shape will get, so its leaves can carry it:
        // the third shape added has index 2.
        size_t index = context().getInitialShapeCount();
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        // Without `attributes` the shape gets a null map, which is not the same as the empty map
        // it gets otherwise.
        auto shape = std::make_shared<mdrx::InitialShape>(name, attributes ? b->createAttributeMap() : nullptr,
                                                          own ? own : geometry({quad()}));
        // Everything is captured by copy, since the callback outlives this function. `make` runs
        // on each generation and returns new leaves, and it runs even for a shape that fails.
        return context().addInitialShape(shape, [=]() {
            mdrx::GenerateContext::Generation g;
            g.leaves = make(index);
            if (fails)
                g.failAfter = 0;
            return g;
        });
    }
    // The full life cycle in the order an encoder expects: init once, every start shape by
    // ascending index, then finish. An exception from any step leaves at once, so finish is not
    // called after it.
    void runAll(FBXEncoder& e) {
        e.init(context());
        for (size_t i = 0; i < context().getInitialShapeCount(); ++i)
            e.encode(context(), i);
        e.finish(context());
    }
    // Counts exact matches of level and whole text, for checking that a message appears once or
    // not at all.
    size_t logged(mdr::LogLevel level, std::string const& text) const {
        size_t n = 0;
        for (auto const& l : log)
            n += l.first == level && l.second == text;
        return n;
    }
    // Log lines of a level that begin with `prefix`.
    std::vector<std::string> loggedStarting(mdr::LogLevel level, std::string const& prefix) const {
        std::vector<std::string> lines;
        for (auto const& l : log)
            if (l.first == level && l.second.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(l.second);
        return lines;
    }

    std::unique_ptr<mdrx::GenerateContext> contextHolder{new mdrx::GenerateContext()};
    // Goes through the pointer on every call, so a test that replaces the context gets the new one
    // here. References taken earlier then dangle.
    mdrx::GenerateContext& context() { return *contextHolder; }
    MemoryCallbacks callbacks;
    std::vector<std::pair<mdr::LogLevel, std::string>> log;
    mdrx::LogHandler previous;
};

// The nodes below `node` (itself included), depth first in child order.
inline std::vector<fbxsdk::FbxNode*> nodesBelow(fbxsdk::FbxNode* node) {
    // The node must not be null. For a root with children A and B, where A has a child A1, the
    // result is root, A, A1, B.
    std::vector<fbxsdk::FbxNode*> out{node};
    for (int i = 0; i < node->GetChildCount(); ++i)
        for (fbxsdk::FbxNode* n : nodesBelow(node->GetChild(i)))
            out.push_back(n);
    return out;
}

// The meshes of a scene's nodes, in node order.
inline std::vector<fbxsdk::FbxMesh*> meshesOf(fbxsdk::FbxScene* scene) {
    // Nodes without a mesh are skipped, and a mesh attached to two nodes is listed twice, so the
    // size counts uses rather than distinct meshes.
    std::vector<fbxsdk::FbxMesh*> out;
    for (fbxsdk::FbxNode* n : nodesBelow(scene->GetRootNode()))
        if (n->GetMesh() != nullptr)
            out.push_back(n->GetMesh());
    return out;
}

// The status of what `f` throws, or -1 when it throws nothing or something else.
inline int thrownStatus(std::function<void()> const& f) {
    // The status exception is caught first because the catch-all would swallow it. Anything else
    // thrown gives -2, and -1 means that `f` returned normally.
    try {
        f();
    } catch (mdrx::StatusException const& e) {
        return static_cast<int>(e.getStatus());
    } catch (...) {
        return -2;
    }
    return -1;
}

} // namespace encodertest
