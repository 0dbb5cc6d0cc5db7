/*
 * Sets, reads and counts a layer's UV elements, which sit in the mElements slots from
 * sTypeTextureStartIndex to sTypeTextureEndIndex, both ends included.
 */
#include <fbxsdk/scene/geometry/FbxLayer.h>

namespace fbxsdk {

// A channel outside the texture range is ignored without notice, and a null e empties the slot.
void FbxLayer::SetUVs(FbxLayerElementUV* e, FbxLayerElement::EType channel) {
    if (channel >= FbxLayerElement::sTypeTextureStartIndex && channel <= FbxLayerElement::sTypeTextureEndIndex)
        mElements[channel] = e;
}

FbxLayerElementUV* FbxLayer::GetUVs(FbxLayerElement::EType channel) const {
    if (channel < FbxLayerElement::sTypeTextureStartIndex || channel > FbxLayerElement::sTypeTextureEndIndex)
        return nullptr;
    return static_cast<FbxLayerElementUV*>(mElements[channel]);
}

int FbxLayer::GetUVSetCount() const {
    int count = 0;
    for (int t = FbxLayerElement::sTypeTextureStartIndex; t <= FbxLayerElement::sTypeTextureEndIndex; ++t)
        if (mElements[t])
            ++count;
    return count;
}

} // namespace fbxsdk
