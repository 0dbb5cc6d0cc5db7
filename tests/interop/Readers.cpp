/*
 * Reads FBX files with two independent readers, Assimp in this process and three.js in a Node
 * process, and reduces each file to a ReaderView of counts, bounds, texture paths and messages
 * that can be compared. The Assimp side walks the node tree and gathers world-space figures; the
 * three.js side runs a script once for a list of files and parses the JSON it prints.
 * expectReadersAgree runs both and reports differences as test failures. Assimp's logger is global
 * to the process, so these reads must not overlap.
 */
#include "Readers.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace harness {

namespace {

namespace fs = boost::filesystem;

// Assimp's error lines while it reads one file.
class ErrorLines : public Assimp::LogStream {
public:
    // Keeps a reference, so the list has to outlive the logger that owns this stream.
    explicit ErrorLines(std::vector<std::string>& lines) : mLines(lines) {}
    void write(char const* message) override { mLines.emplace_back(message); }

private:
    std::vector<std::string>& mLines;
};

// Ties the global logger to a scope, so it is taken down on each way out of the function, early
// returns included. Two of these must not be alive at once, since the first to go would end the
// logging of both.
struct AssimpLog {
    explicit AssimpLog(std::vector<std::string>& lines) {
        // The 0 turns off Assimp's default outputs, so messages reach only the stream attached
        // next.
        Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
        Assimp::DefaultLogger::get()->attachStream(new ErrorLines(lines), Assimp::Logger::Err); // the logger owns it
    }
    ~AssimpLog() { Assimp::DefaultLogger::kill(); }
};

// Starts inside out, so the first point sets all six values. lowest is needed for the maxima,
// because min would be the smallest positive number. A NaN coordinate fails both comparisons and
// leaves the box as it was, which is why NaNs are counted separately.
struct Box {
    std::array<double, 6> b{std::numeric_limits<double>::max(),    std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::max(),    std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    void add(double x, double y, double z) {
        b = {std::min(b[0], x), std::min(b[1], y), std::min(b[2], z),
             std::max(b[3], x), std::max(b[4], y), std::max(b[5], z)};
    }
};

// Counts components, not vectors. A null array, as Assimp has for missing normals or unused
// texture channels, counts as 0.
unsigned countNaN(aiVector3D const* v, unsigned n) {
    unsigned count = 0;
    for (unsigned i = 0; v != nullptr && i < n; ++i)
        count += std::isnan(v[i].x) + std::isnan(v[i].y) + std::isnan(v[i].z);
    return count;
}

// A mesh carried by two nodes is counted twice, as it would be drawn. A face with n corners counts
// as n - 2 triangles, so a quad gives 2; points and lines are left out, as the unsigned
// subtraction would wrap for a single corner.
void walk(aiScene const* scene, aiNode const* node, aiMatrix4x4 const& parent, ReaderView& view, Box& box) {
    aiMatrix4x4 const world = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        aiMesh const* mesh = scene->mMeshes[node->mMeshes[i]];
        ++view.meshes;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            if (mesh->mFaces[f].mNumIndices >= 3)
                view.triangles += mesh->mFaces[f].mNumIndices - 2;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            aiVector3D const p = world * mesh->mVertices[v];
            box.add(p.x, p.y, p.z);
        }
        view.nan += countNaN(mesh->mVertices, mesh->mNumVertices) + countNaN(mesh->mNormals, mesh->mNumVertices);
        for (unsigned c = 0; c < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++c)
            view.nan += countNaN(mesh->mTextureCoords[c], mesh->mNumVertices);
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        walk(scene, node->mChildren[i], world, view, box);
}

std::string decodeFileURL(std::string const& url) {
    std::string path;
    for (size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return fs::path(path).lexically_normal().string();
}

} // namespace

ReaderView readWithAssimp(std::string const& file) {
    ReaderView view;
    // Must exist before ReadFile, or the messages of the import would be lost.
    AssimpLog log(view.logs);
    Assimp::Importer importer;
    aiScene const* scene = importer.ReadFile(file, 0);
    if (scene == nullptr) {
        view.error = importer.GetErrorString();
        return view;
    }
    Box box;
    walk(scene, scene->mRootNode, aiMatrix4x4(), view, box);
    view.box = box.b;
    for (unsigned m = 0; m < scene->mNumMaterials; ++m)
        for (int type = aiTextureType_DIFFUSE; type < AI_TEXTURE_TYPE_MAX; ++type)
            for (unsigned k = 0; k < scene->mMaterials[m]->GetTextureCount(static_cast<aiTextureType>(type)); ++k) {
                aiString path;
                scene->mMaterials[m]->GetTexture(static_cast<aiTextureType>(type), k, &path);
                if (path.length > 0 && path.data[0] != '*') // not an embedded one
                    view.textures.emplace_back(path.C_Str());
            }
    return view;
}

// Gives one view per file, in the order of the files, even when the script fails, so callers can
// index the result without checking its size.
std::vector<ReaderView> readWithThree(std::vector<std::string> const& files) {
    std::string command = std::string("'") + NODE_EXECUTABLE + "' '" + THREE_READER_SCRIPT + "'";
    for (std::string const& f : files) {
        // The paths are put in single quotes for the shell, so a quote inside one would end the
        // argument early.
        EXPECT_EQ(f.find('\''), std::string::npos) << f;
        command += " '" + f + "'";
    }
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        int const status = ::pclose(pipe);
        EXPECT_EQ(status, 0) << command << "\n(three.js comes from scripts/setup, which runs npm ci in "
                             << fs::path(THREE_READER_SCRIPT).parent_path().string() << ")";
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    std::vector<ReaderView> views(files.size());
    // With exceptions turned off, unreadable output gives a discarded value. That isn't an array,
    // so it ends in the branch below like any other bad result.
    nlohmann::json const results = nlohmann::json::parse(output, nullptr, false);
    if (!results.is_array() || results.size() != files.size()) {
        ADD_FAILURE() << "three.js reader printed no result for each file: " << output;
        for (ReaderView& v : views)
            v.error = "no result";
        return views;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        nlohmann::json const& r = results[i];
        ReaderView& v = views[i];
        if (r.contains("error")) {
            v.error = r["error"].get<std::string>();
            continue;
        }
        v.meshes = r["meshes"].get<unsigned>();
        v.triangles = r["triangles"].get<unsigned>();
        v.nan = r["nan"].get<unsigned>();
        if (r.contains("box")) // JSON writes NaN as null
            for (size_t k = 0; k < 6; ++k)
                v.box[k] = r["box"][k].is_number() ? r["box"][k].get<double>() : std::nan("");
        for (auto const& t : r["textures"]) {
            std::string const url = t.get<std::string>();
            v.textures.push_back(url.rfind("file://", 0) == 0 ? decodeFileURL(url) : url);
        }
        for (auto const& w : r["warnings"])
            v.logs.push_back(w.get<std::string>());
    }
    return views;
}

std::vector<ReaderView> expectReadersAgree(std::vector<std::string> const& files) {
    std::vector<ReaderView> three = readWithThree(files);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ReaderView const assimp = readWithAssimp(files[i]);
        ReaderView const& t = three[i];
        EXPECT_EQ(assimp.error, "");
        EXPECT_EQ(t.error, "");
        // After a failed read the counts mean nothing, so comparing them would only bury the real
        // error.
        if (!assimp.error.empty() || !t.error.empty())
            continue;
        EXPECT_EQ(assimp.nan, 0u);
        EXPECT_EQ(t.nan, 0u);
        EXPECT_GT(t.meshes, 0u);
        EXPECT_EQ(t.meshes, assimp.meshes);
        EXPECT_EQ(t.triangles, assimp.triangles);
        // The tolerance grows with the coordinate: 0.01 at 1000, but never less than 0.00001, so
        // values near zero aren't held to an impossible precision.
        for (size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(t.box[k], assimp.box[k], 1e-5 * std::max(1.0, std::fabs(assimp.box[k]))) << "box " << k;
    }
    return three;
}

} // namespace harness
