#pragma once

#include "DocumentWriter.h"

#include <fbxsdk/core/FbxStream.h>

#include <string>
#include <vector>

namespace fbxsdk::writer {

struct FileWriteResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> notEmbedded;
};

// Writes a whole FBX 7.7 file (binary with header and footer, or text) for a scene through the
// stream, which must be open.
FileWriteResult WriteFbxFile(FbxStream& stream, const FbxScene& scene, const DocumentOptions& options);

} // namespace fbxsdk::writer
