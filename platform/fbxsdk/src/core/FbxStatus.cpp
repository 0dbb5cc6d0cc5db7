/*
 * Gives the text for a status: its message if one is set, otherwise a fixed phrase chosen by the
 * code.
 */
#include <fbxsdk/core/FbxStatus.h>

namespace fbxsdk {

const char* FbxStatus::GetErrorString() const {
    // Success returns the buffer even when it is empty, so "Failure" is never reported for it.
    if (!mMessage.IsEmpty() || mCode == eSuccess)
        return mMessage.Buffer();
    switch (mCode) {
    case eInsufficientMemory:
        return "Insufficient memory";
    case eInvalidParameter:
        return "Invalid parameter";
    case eIndexOutOfRange:
        return "Index out of range";
    case ePasswordError:
        return "Password error";
    case eInvalidFileVersion:
        return "Invalid file version";
    case eInvalidFile:
        return "Invalid file";
    case eSceneCheckFail:
        return "Scene check failed";
    default:
        return "Failure";
    }
}

} // namespace fbxsdk
