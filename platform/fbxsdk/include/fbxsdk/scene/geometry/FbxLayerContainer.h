#pragma once

#include <fbxsdk/scene/geometry/FbxLayer.h>
#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

#include <fbxsdk/core/FbxObjectMemory.h>

#include <memory>
#include <memory_resource>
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
        detail::ResourcePtr<T> element = detail::PlaceIn<T>(
            ObjectMemory(), [this, name](void* place) { return ::new (place) T(this, name ? name : ""); });
        T* raw = element.get();
        mElements.push_back(std::move(element));
        return raw;
    }
    // Frees an element created on this container and clears it from the layers.
    void DestroyElement(FbxLayerElement* element);

protected:
    FbxLayerContainer(FbxManager& manager, const char* name);
    // Frees every layer and every element created on this container.
    void DestroyLayers();

private:
    std::pmr::memory_resource* ObjectMemory() const;

    // Layers and elements live in the manager's object memory.
    std::pmr::vector<detail::ResourcePtr<FbxLayer>> mLayers;
    std::pmr::vector<detail::ResourcePtr<FbxLayerElement>> mElements;
};

} // namespace fbxsdk
