#pragma once

#include <fbxsdk/core/FbxString.h>

#include <vector>

namespace fbxsdk {

// The file formats the manager can write and read, each known by an id and a description.
class FbxIOPluginRegistry {
public:
    FbxIOPluginRegistry();

    // The writer id of a description ("FBX binary (*.fbx)", "FBX ascii (*.fbx)"), or -1.
    int FindWriterIDByDescription(const char* description) const;
    int FindReaderIDByDescription(const char* description) const;
    int FindWriterIDByExtension(const char* extension) const;
    int GetWriterFormatCount() const { return static_cast<int>(mWriters.size()); }
    int GetReaderFormatCount() const { return static_cast<int>(mReaders.size()); }
    const char* GetWriterFormatDescription(int id) const;
    const char* GetWriterFormatExtension(int id) const;
    const char* GetReaderFormatDescription(int id) const;
    int GetNativeWriterFormat() const { return 0; }
    bool WriterIsFBX(int id) const { return id >= 0 && id < GetWriterFormatCount(); }

    // Adds a reader format (for reader implementations); answers its id.
    int RegisterReader(const char* description, const char* extension);

private:
    struct Format {
        FbxString description;
        FbxString extension;
    };
    std::vector<Format> mWriters;
    std::vector<Format> mReaders;
};

// The description of the FBX reader (binary and text, detected from the file).
#define FBXSDK_READER_FBX_DESCRIPTION "FBX (*.fbx)"

// Writer ids of the two FBX writers.
constexpr int FBXSDK_WRITER_FBX_BINARY = 0;
constexpr int FBXSDK_WRITER_FBX_ASCII = 1;

} // namespace fbxsdk
