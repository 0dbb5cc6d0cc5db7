#pragma once

#include <fbxsdk/core/FbxString.h>

namespace fbxsdk {

// Outcome of an operation: a code and, for anything but success, a readable message.
class FbxStatus {
public:
    enum EStatusCode {
        eSuccess = 0,
        eFailure,
        eInsufficientMemory,
        eInvalidParameter,
        eIndexOutOfRange,
        ePasswordError,
        eInvalidFileVersion,
        eInvalidFile,
        eSceneCheckFail
    };

    FbxStatus() = default;
    explicit FbxStatus(EStatusCode code) : mCode(code) {}
    FbxStatus(EStatusCode code, const char* message) : mCode(code), mMessage(message) {}

    EStatusCode GetCode() const { return mCode; }
    void SetCode(EStatusCode code) { mCode = code; }
    void SetCode(EStatusCode code, const char* message) {
        mCode = code;
        mMessage = message;
    }
    // Keeps the code and replaces the message (used for warnings on a successful operation).
    void SetMessage(const char* message) { mMessage = message; }
    void Clear() {
        mCode = eSuccess;
        mMessage.Clear();
    }
    bool Error() const { return mCode != eSuccess; }
    // The message; for a failure without one, the code's name.
    const char* GetErrorString() const;

    bool operator==(EStatusCode code) const { return mCode == code; }
    bool operator!=(EStatusCode code) const { return mCode != code; }

private:
    EStatusCode mCode = eSuccess;
    FbxString mMessage;
};

} // namespace fbxsdk
