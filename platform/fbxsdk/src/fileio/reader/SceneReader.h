#pragma once

#include "ElementTree.h"

#include <memory>
#include <string>
#include <vector>

namespace fbxsdk {
class FbxScene;
class FbxEmbeddedFileCallback;
} // namespace fbxsdk

namespace fbxsdk::reader {

struct SceneReadOptions {
    FbxEmbeddedFileCallback* embeddedFileCallback = nullptr;
    std::string extractionFolder; // empty: embedded files no callback takes are not written
    bool animation = true;        // animation stacks and layers
};

// Builds an FBX 7 document's objects and connections into a scene. Properties come from the
// built-in defaults, then the file's property templates, then the object's own records.
class SceneReader {
public:
    SceneReader(const ElementTree& tree, FbxScene& scene, const SceneReadOptions& options);
    ~SceneReader();
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // False, with the reason in `error`, when the content is malformed (what was read until then
    // stays in the scene). Recoverable problems are added to `warnings`.
    bool Read(std::string& error, std::vector<std::string>& warnings);
    // The failure of Read was for want of memory.
    bool OutOfMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace fbxsdk::reader
