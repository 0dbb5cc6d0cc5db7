#pragma once

// Two independent readers of the files the exporter writes: Assimp (in process, with its log
// lines) and three.js's FBXLoader (run by Node.js), reduced to what both can tell: meshes as the
// nodes place them, triangles, the world bounding box and the texture paths.

#include <array>
#include <string>
#include <vector>

namespace harness {

struct ReaderView {
    std::string error;                 // empty when the file was read
    unsigned meshes = 0;               // mesh placements (a mesh on two nodes counts twice)
    unsigned triangles = 0;            // triangles of those placements (a polygon of n corners gives n - 2)
    std::array<double, 6> box{};       // world min x, y, z, max x, y, z
    unsigned nan = 0;                  // NaN values anywhere in what was read
    std::vector<std::string> textures; // as the reader names them (embedded: none, or blob: URLs)
    std::vector<std::string> logs;     // warnings (three.js) or error lines (Assimp)
};

// Reads the file with Assimp (no post-processing). Texture paths are as the file stores them
// (Assimp takes RelativeFilename); `logs` holds Assimp's error lines.
ReaderView readWithAssimp(std::string const& file);

// Reads the files with three.js's FBXLoader in one Node.js process. Texture paths are the files
// the loader asked for (resolved from the FBX file's folder; "blob:" URLs for embedded ones);
// `logs` holds its warnings. Fails the test when Node or three.js cannot run.
std::vector<ReaderView> readWithThree(std::vector<std::string> const& files);

// Reads every file with both readers and expects each to load in both, with the same meshes,
// triangles and bounding box and no NaN. Returns the three.js views, in file order.
std::vector<ReaderView> expectReadersAgree(std::vector<std::string> const& files);

} // namespace harness
