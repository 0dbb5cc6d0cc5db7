#pragma once

#include <fbxsdk/core/FbxCallback.h>
#include <fbxsdk/core/FbxClassId.h>

#include <cstddef>

namespace fbxsdk {

// Receives the files embedded in an FBX file as the readers meet them (FbxImporter::Import,
// FbxIO::FieldReadEmbeddedFile), instead of their being written into an extraction folder.
class FbxEmbeddedFileCallback : public FbxCallback {
    FBXSDK_OBJECT_DECLARE(FbxEmbeddedFileCallback, FbxCallback)
public:
    // userData as registered; classId the kind of object that holds the file (FbxVideo::ClassId
    // for textures and other media); fileName the file's name as stored; data and size its bytes
    // (null and 0 for an embedded file without content).
    using ReadFunction = State (*)(void* userData, FbxClassId classId, const char* fileName, const void* data,
                                   size_t size);

    void RegisterReadFunction(ReadFunction function, void* userData = nullptr) {
        mReadFunction = function;
        mUserData = userData;
    }
    bool HasReadFunction() const { return mReadFunction != nullptr; }
    // Hands one file to the read function; eNotHandled when none is registered.
    State Read(FbxClassId classId, const char* fileName, const void* data, size_t size) const {
        return mReadFunction ? mReadFunction(mUserData, classId, fileName, data, size) : eNotHandled;
    }

protected:
    FbxEmbeddedFileCallback(FbxManager& manager, const char* name) : FbxCallback(manager, name) {}

private:
    ReadFunction mReadFunction = nullptr;
    void* mUserData = nullptr;
};

} // namespace fbxsdk
