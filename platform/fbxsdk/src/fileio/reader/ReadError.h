#pragma once

#include <fbxsdk/core/FbxStatus.h>

#include <string>
#include <utility>

namespace fbxsdk::reader {

// Why a file could not be parsed: the kind of the failure as a status code, which the importer
// passes on, and a readable reason. A file of a version the reader does not read fails with
// eInvalidFileVersion, any other unreadable content with eInvalidFile.
struct ReadError {
    FbxStatus::EStatusCode code = FbxStatus::eSuccess;
    std::string message;

    // Records the failure; false, so that a parser can return it.
    bool Fail(FbxStatus::EStatusCode kind, std::string reason) {
        code = kind;
        message = std::move(reason);
        return false;
    }
};

} // namespace fbxsdk::reader
