#pragma once

#include <fbxsdk/scene/geometry/FbxLayer.h>
#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

#include <memory>
#include <vector>

namespace fbxsdk {

// A node attribute with layers of per-element data; it owns the layer elements created on it.
class FbxLayerContainer : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxLayerContainer, FbxNodeAttribute)
public:
    ~FbxLayerContainer() override;

    // Adds a layer; answers its index.
    int CreateLayer();
    int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
    // Number of layers that have an element of kind `type`.
    int GetLayerCount(FbxLayerElement::EType type) const;
    FbxLayer* GetLayer(int index);
    const FbxLayer* GetLayer(int index) const;
    // The index-th layer that has an element of kind `type`, or null.
    FbxLayer* GetLayer(int index, FbxLayerElement::EType type);

    // Used by the elements' Create functions.
    template <class T> T* AdoptElement(const char* name) {
        std::unique_ptr<T> element(new T(this, name ? name : ""));
        T* raw = element.get();
        mElements.push_back(std::move(element));
        return raw;
    }
    // Frees an element created on this container and clears it from the layers.
    void DestroyElement(FbxLayerElement* element);

protected:
    FbxLayerContainer(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}

private:
    std::vector<std::unique_ptr<FbxLayer>> mLayers;
    std::vector<std::unique_ptr<FbxLayerElement>> mElements;
};

} // namespace fbxsdk
