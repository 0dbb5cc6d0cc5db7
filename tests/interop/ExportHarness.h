/*
 * Builds small meshes, textures, materials and start shapes in memory, sends them through the
 * encoder and gathers all it reported. A test loads the plug-in, creates an ExportRun, adds start
 * shapes to its context and calls run. That call validates the options, takes the encoder through
 * init, validate and encode for the start shapes, then finish, and returns a Result with blocks,
 * statistics, failures and log lines. The ExportRun owns the output folder, so files named in a
 * Result must be read while it is alive.
 */
#pragma once

// Runs the FBX encoder of the loaded plug-in over start shapes built in the test, into a
// fresh output folder, and reads what it wrote with Assimp.

#include "../support/OptionMap.h"

#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/Geometry.h"
#include "mdrx/InitialShape.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/Shape.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace harness {

namespace fs = boost::filesystem;
using OptionValue = testsupport::OptionValue;
using Options = testsupport::Options;

inline std::wstring const FBX_ENCODER = L"com.talo.mdr.codecs.FBXEncoder";

// Looks for the factory first, so a call after a successful load does nothing and several fixtures
// may call this.
inline void loadPlugin() {
    if (mdrx::ExtensionManager::instance().findFactory(FBX_ENCODER) == nullptr)
        mdrx::ExtensionManager::instance().loadPlugin(FBX_PLUGIN_PATH);
}

// A box of the given size centred on the origin: six quads with face normals and one UV set.
inline std::shared_ptr<mdrx::Mesh> box(std::wstring const& name, double sx, double sy, double sz) {
    mdrx::MeshBuilder b;
    b.setName(name);
    double const x = sx / 2, y = sy / 2, z = sz / 2;
    // Corners 0 to 3 lie at -z and 4 to 7 at +z, both rings in the same order, so corner k + 4 is
    // straight across from corner k.
    b.addVertexCoords({-x, -y, -z, x, -y, -z, x, y, -z, -x, y, -z, -x, -y, z, x, -y, z, x, y, z, -x, y, z});
    b.addNormalCoords({0, 0, -1, 0, 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0});
    b.addUVCoords(0, {0, 0, 1, 0, 1, 1, 0, 1});
    // The faces follow the order of the normals above, so face f uses normal f. Corners run
    // counter-clockwise seen from outside, which makes winding and stored normal agree: 0, 3, 2, 1
    // turns towards -z.
    uint32_t const faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (uint32_t f = 0; f < 6; ++f) {
        uint32_t face = b.addFace();
        for (uint32_t k = 0; k < 4; ++k) {
            b.addFaceVertexIndex(face, faces[f][k]);
            b.addFaceNormalIndex(face, f);
            // All six faces share the same four UV corners, so each face shows the whole texture.
            b.addFaceUVIndex(face, 0, k);
        }
    }
    return b.createShared();
}

// A square wall in the x-z plane with a square window as a hole.
inline std::shared_ptr<mdrx::Mesh> wallWithWindow(std::wstring const& name) {
    mdrx::MeshBuilder b;
    b.setName(name);
    // Corners 0 to 3 are the 4 x 4 outline and 4 to 7 the 2 x 2 window, from 1 to 3 on both axes.
    b.addVertexCoords({0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 4, 1, 0, 1, 3, 0, 1, 3, 0, 3, 1, 0, 3});
    b.addNormalCoords({0, 1, 0});
    uint32_t outer = b.addFace();
    for (uint32_t i : {0u, 1u, 2u, 3u}) {
        b.addFaceVertexIndex(outer, i);
        b.addFaceNormalIndex(outer, 0);
    }
    uint32_t hole = b.addFace();
    // The window is walked against the direction of the outline.
    for (uint32_t i : {7u, 6u, 5u, 4u}) {
        b.addFaceVertexIndex(hole, i);
        b.addFaceNormalIndex(hole, 0);
    }
    // The hole is first added as a face of its own and becomes a hole only through this link to
    // the outer face.
    b.addFaceHoleIndex(outer, hole);
    return b.createShared();
}

inline std::shared_ptr<mdrx::Texture> memoryTexture(std::wstring const& name, uint8_t shade) {
    // Three bytes for each of the 4 x 4 pixels, 48 in all, every one with the same shade.
    std::vector<uint8_t> pixels(4 * 4 * 3, shade);
    return std::make_shared<mdrx::Texture>(mdrx::URI::create(L"memory:/" + name), 4, 4, mdrx::Texture::PF_RGB8, pixels);
}

inline std::shared_ptr<mdrx::Material> material(std::wstring const& name, std::vector<double> diffuse,
                                                std::vector<std::shared_ptr<mdrx::Texture>> colorMaps = {}) {
    mdrx::MaterialBuilder b;
    b.setName(name);
    b.setDiffuseColor(diffuse);
    if (!colorMaps.empty())
        b.setColorMaps(colorMaps, {});
    return b.createShared();
}

// Elements 12 to 14 hold the offset, as in a column-major matrix; the rest stays identity.
inline std::vector<double> translation(double x, double y, double z) {
    std::vector<double> m = mdrx::Shape::identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// What one run of the encoder left behind.
struct Result {
    fs::path folder;
    std::vector<mdr::FileOutputCallbacks::WrittenBlock> blocks;
    std::vector<mdr::FileOutputCallbacks::StatisticsRecord> records;
    std::vector<mdr::FileOutputCallbacks::FailedStartShape> failures;
    std::vector<std::pair<mdr::LogLevel, std::string>> log;

    // Keeps the order of the written blocks and leaves out textures and other files by their
    // extension.
    std::vector<std::string> fbxFiles() const {
        std::vector<std::string> files;
        for (auto const& b : blocks)
            if (fs::path(b.path).extension() == ".fbx")
                files.push_back(b.path);
        return files;
    }
};

class ExportRun {
public:
    ExportRun() {
        folder = fs::temp_directory_path() / fs::unique_path("fbx-export-%%%%-%%%%-%%%%");
        fs::create_directories(folder);
    }
    ~ExportRun() {
        // The error code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        boost::system::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Adds a start shape whose own geometry is a unit box and whose generation hands back the
    // given leaves. The function captures the leaves by value, since it can run long after this
    // call has returned. With fails set it also asks for a failure at once, with the message "rule
    // failed".
    size_t addStartShape(std::wstring const& name, std::vector<std::shared_ptr<mdrx::Shape>> leaves,
                         bool fails = false) {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> attrs(mdr::AttributeMapBuilder::create());
        attrs->setString(L"name", name.c_str());
        auto own = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/own/" + name),
                                                    std::vector<std::shared_ptr<mdrx::Mesh>>{box(name, 1, 1, 1)});
        auto shape = std::make_shared<mdrx::InitialShape>(name, attrs->createAttributeMap(), own);
        return context.addInitialShape(shape, [leaves, fails]() {
            mdrx::GenerateContext::Generation g;
            g.leaves = leaves;
            if (fails) {
                g.failAfter = 0;
                g.failureMessage = "rule failed";
            }
            return g;
        });
    }

    // A reused asset: cached geometry, as the host's generation would have loaded it.
    std::shared_ptr<mdrx::Geometry> asset(std::wstring const& uri, std::vector<std::shared_ptr<mdrx::Mesh>> meshes) {
        auto g = std::make_shared<mdrx::Geometry>(mdrx::URI::create(uri), meshes);
        context.getCache()->insert(mdr::CT_GEOMETRY, uri.c_str(), g);
        return g;
    }

    Result run(Options const& user) {
        Result r;
        r.folder = folder;
        // The handler writes into the local r, so the previous one must be put back on both the
        // normal and the throwing way out.
        mdrx::LogHandler previous =
            mdrx::setLogHandler([&r](mdr::LogLevel l, std::string const& t) { r.log.emplace_back(l, t); });
        try {
            mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
            b->setString(L"outputPath", folder.wstring().c_str());
            testsupport::setOptions(*b, user);
            mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> options(b->createAttributeMap());
            mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> info(mdr::createEncoderInfo(FBX_ENCODER.c_str()));
            // The encoder is given these validated options, not the ones the test passed in.
            mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> validated(info->createValidatedOptions(options.get()));
            mdr::Status st = mdr::STATUS_OK;
            mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> callbacks(mdr::FileOutputCallbacks::create(
                folder.wstring().c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE, nullptr, &st));
            EXPECT_EQ(st, mdr::STATUS_OK);
            {
                // The inner scope ends the encoder's life before the callbacks are read and before
                // they are released.
                auto encoder =
                    mdrx::ExtensionManager::instance().createEncoder(FBX_ENCODER, validated.get(), callbacks.get());
                encoder->init(context);
                // A start shape that validate turns down is not encoded; finish still runs once
                // for the whole context.
                for (size_t i = 0; i < context.getInitialShapeCount(); ++i)
                    if (encoder->validate(context, i))
                        encoder->encode(context, i);
                encoder->finish(context);
            }
            r.blocks = callbacks->getWrittenBlocks();
            r.records = callbacks->getStatisticsRecords();
            r.failures = callbacks->getFailedStartShapes();
        } catch (...) {
            mdrx::setLogHandler(previous);
            throw;
        }
        mdrx::setLogHandler(previous);
        return r;
    }

    fs::path folder;
    mdrx::GenerateContext context;
};

// Nodes of an Assimp scene by name (the first of each name).
inline void collectNodes(aiNode const* n, std::map<std::string, aiNode const*>& out) {
    // emplace leaves an existing entry alone, and a parent goes in before its children, so the
    // first node met from the root keeps the name.
    out.emplace(n->mName.C_Str(), n);
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        collectNodes(n->mChildren[i], out);
}

} // namespace harness
