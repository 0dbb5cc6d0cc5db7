#pragma once

#include <fbxsdk/scene/FbxCollection.h>

namespace fbxsdk {

// An animation take: a collection of animation layers (its members) with a time span.
class FbxAnimStack : public FbxCollection {
    FBXSDK_OBJECT_DECLARE(FbxAnimStack, FbxCollection)
public:
    FbxPropertyT<FbxString> Description;
    FbxPropertyT<FbxTime> LocalStart;
    FbxPropertyT<FbxTime> LocalStop;
    FbxPropertyT<FbxTime> ReferenceStart;
    FbxPropertyT<FbxTime> ReferenceStop;

protected:
    FbxAnimStack(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
