#pragma once

#include "FileStamp.h"
#include "NodeWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace fbxsdk {
class FbxScene;
}

namespace fbxsdk::writer {

struct DocumentOptions {
    bool binary = true;
    bool materials = true;
    bool textures = true;
    bool embedMedia = false;
    bool animation = true;
};

// Writes the top-level nodes of an FBX 7.7 document for a scene: header extension, global
// settings, documents, references, definitions, objects, connections and takes.
class DocumentWriter {
public:
    static constexpr int kVersion = 7700;

    DocumentWriter(const FbxScene& scene, const DocumentOptions& options, const FileStamp& stamp, NodeWriter& out);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    // False when the scene cannot be written (the reason in Error()); nothing is written then.
    bool Prepare();
    void Write();
    const std::string& Error() const { return mError; }
    // Media files that were to be embedded but could not be read (they are referenced only).
    const std::vector<std::string>& NotEmbedded() const { return mNotEmbedded; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mError;
    std::vector<std::string> mNotEmbedded;
};

} // namespace fbxsdk::writer
