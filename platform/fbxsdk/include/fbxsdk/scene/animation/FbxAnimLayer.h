/*
 * Keeps a layer's weight, switches, colour and blend modes as typed properties on a collection;
 * the constructor is protected, so outside code cannot build one directly and must supply no
 * storage itself.
 */
#pragma once

#include <fbxsdk/scene/FbxCollection.h>

namespace fbxsdk {

// A layer of animation inside an animation stack.
class FbxAnimLayer : public FbxCollection {
    FBXSDK_OBJECT_DECLARE(FbxAnimLayer, FbxCollection)
public:
    FbxPropertyT<FbxDouble> Weight;
    FbxPropertyT<FbxBool> Mute;
    FbxPropertyT<FbxBool> Solo;
    FbxPropertyT<FbxBool> Lock;
    FbxPropertyT<FbxDouble3> Color;
    FbxPropertyT<FbxEnum> BlendMode;
    FbxPropertyT<FbxEnum> RotationAccumulationMode;
    FbxPropertyT<FbxEnum> ScaleAccumulationMode;

protected:
    FbxAnimLayer(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
