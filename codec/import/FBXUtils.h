#pragma once

#include <fbxsdk/core/FbxCallback.h>
#include <fbxsdk/core/FbxClassId.h>

#include <cstddef>
#include <istream>
#include <set>
#include <string>

namespace FBXUtils {

// Receives the files embedded in an FBX file. Handlers live on the stack of the function that
// scans, so they are never deleted through this base.
class CallbackHandler {
public:
    // Whether the scan shall read the bytes of the embedded file of this name.
    virtual bool shouldReadTextureBinary(char const* name) = 0;
    virtual void handleTexture(char const* name, void const* data, size_t size) = 0;

    // The FBX SDK's read function for embedded files; the user data is the handler. Textures
    // with bytes go to the handler (2, handled); empty ones are skipped (0); other kinds of
    // media are left to the SDK (1).
    static fbxsdk::FbxCallback::State onEmbeddedFileRead(void* userData, fbxsdk::FbxClassId classId, char const* name,
                                                         void const* data, size_t size);

protected:
    ~CallbackHandler() = default;
};

// Records the name of every embedded file; the bytes are dropped.
class EmbeddedNameCollector : public CallbackHandler {
public:
    bool shouldReadTextureBinary(char const* name) override;
    void handleTexture(char const* name, void const* data, size_t size) override;

    std::set<std::string> names;
};

// Where an embedded file is listed: the resolve map's key is its name with '/' as the separator,
// and the key leads to an "fbx" URI whose path is the key with a leading '/'. An empty key: the
// name has no text, and the file is not listed.
struct EmbeddedListing {
    std::wstring key;
    std::wstring path;
};
EmbeddedListing listEmbeddedFile(std::string const& name);
// The inverse: whether the path of an "fbx" URI names the embedded file `name`, by its listed
// path or by its key.
bool isEmbeddedFileAt(std::string const& name, std::wstring const& path);

// Hands every embedded file of a binary FBX file that the handler asks for to the handler.
// Throws mdrx::StatusException 30 when the file cannot be read as binary FBX.
void importToCallback(CallbackHandler& handler, char const* path);
void importToCallback(CallbackHandler& handler, std::istream& stream);

} // namespace FBXUtils
