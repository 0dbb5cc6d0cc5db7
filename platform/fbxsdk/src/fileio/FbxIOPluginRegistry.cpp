/*
 * Keeps the lists of file formats that can be written and read, where a format's id is its index
 * in its list. The constructor adds the built-in formats and RegisterReader appends to the
 * readers, so ids handed out earlier keep their meaning. Lookups answer -1 when nothing matches,
 * and the getters answer null for an id out of range.
 */
#include <fbxsdk/fileio/FbxIOPluginRegistry.h>

#include <cstring>
#include <strings.h>

namespace fbxsdk {

FbxIOPluginRegistry::FbxIOPluginRegistry() {
    // The order gives the ids: FBXSDK_WRITER_FBX_BINARY, FBXSDK_WRITER_FBX_ASCII.
    mWriters.push_back({"FBX binary (*.fbx)", "fbx"});
    mWriters.push_back({"FBX ascii (*.fbx)", "fbx"});
    // One reader for both encodings: FbxImporter tells them apart by the file's first bytes.
    mReaders.push_back({FBXSDK_READER_FBX_DESCRIPTION, "fbx"});
}

namespace {
template <class List> int FindByDescription(const List& list, const char* description) {
    if (!description)
        return -1;
    // The first match wins, so a reader registered later under an existing description is not
    // found by it.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].description == description)
            return static_cast<int>(i);
    return -1;
}
} // namespace

int FbxIOPluginRegistry::FindWriterIDByDescription(const char* description) const {
    return FindByDescription(mWriters, description);
}

int FbxIOPluginRegistry::FindReaderIDByDescription(const char* description) const {
    return FindByDescription(mReaders, description);
}

int FbxIOPluginRegistry::FindWriterIDByExtension(const char* extension) const {
    if (!extension)
        return -1;
    // Both writers share the extension "fbx", so this finds the binary one, id 0; the ascii writer
    // has to be chosen by description or id. Case is ignored, but a leading dot is not: "FBX"
    // matches and ".fbx" does not.
    for (size_t i = 0; i < mWriters.size(); ++i)
        if (strcasecmp(mWriters[i].extension.Buffer(), extension) == 0)
            return static_cast<int>(i);
    return -1;
}

const char* FbxIOPluginRegistry::GetWriterFormatDescription(int id) const {
    // The text belongs to the registry's entry, so a caller that needs it for longer must copy it.
    return id >= 0 && id < GetWriterFormatCount() ? mWriters[static_cast<size_t>(id)].description.Buffer() : nullptr;
}

const char* FbxIOPluginRegistry::GetWriterFormatExtension(int id) const {
    return id >= 0 && id < GetWriterFormatCount() ? mWriters[static_cast<size_t>(id)].extension.Buffer() : nullptr;
}

const char* FbxIOPluginRegistry::GetReaderFormatDescription(int id) const {
    return id >= 0 && id < GetReaderFormatCount() ? mReaders[static_cast<size_t>(id)].description.Buffer() : nullptr;
}

int FbxIOPluginRegistry::RegisterReader(const char* description, const char* extension) {
    mReaders.push_back({description, extension});
    // The new id is the last index: with one built-in reader, the first one registered gets 1.
    return static_cast<int>(mReaders.size()) - 1;
}

} // namespace fbxsdk
