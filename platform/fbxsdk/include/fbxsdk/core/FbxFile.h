#pragma once

namespace fbxsdk {

// File-related constants shared by streams.
class FbxFile {
public:
    enum ESeekPos { eBegin, eCurrent, eEnd };
};

} // namespace fbxsdk
