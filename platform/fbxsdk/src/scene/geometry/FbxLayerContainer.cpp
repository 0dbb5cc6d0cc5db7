/*
 * Keeps layers and layer elements in two owning lists, both drawing on the manager's object
 * memory. The layers hold only plain pointers to elements, so an element lives as long as its
 * entry in the element list, whatever slots name it. Removing one element therefore has to empty
 * those slots as well.
 */
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxLayerContainer.h>

#include <algorithm>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxLayerContainer)

FbxLayerContainer::FbxLayerContainer(FbxManager& manager, const char* name)
    : FbxNodeAttribute(manager, name), mLayers(manager.GetObjectMemory()), mElements(manager.GetObjectMemory()) {}

FbxLayerContainer::~FbxLayerContainer() = default;

std::pmr::memory_resource* FbxLayerContainer::ObjectMemory() const {
    return GetFbxManager()->GetObjectMemory();
}

int FbxLayerContainer::CreateLayer() {
    mLayers.push_back(detail::PlaceIn<FbxLayer>(ObjectMemory(), [](void* place) { return ::new (place) FbxLayer(); }));
    return static_cast<int>(mLayers.size()) - 1;
}

int FbxLayerContainer::GetLayerCount(FbxLayerElement::EType type) const {
    return static_cast<int>(
        std::count_if(mLayers.begin(), mLayers.end(), [type](const detail::ResourcePtr<FbxLayer>& l) {
            return l->GetLayerElementOfType(type) != nullptr;
        }));
}

FbxLayer* FbxLayerContainer::GetLayer(int index) {
    return index >= 0 && index < GetLayerCount() ? mLayers[static_cast<size_t>(index)].get() : nullptr;
}

const FbxLayer* FbxLayerContainer::GetLayer(int index) const {
    return index >= 0 && index < GetLayerCount() ? mLayers[static_cast<size_t>(index)].get() : nullptr;
}

// The index counts only the layers that have an element of the type: if layers 0 and 2 have one,
// index 1 answers layer 2. A negative index only moves further from 0 and so ends in null.
FbxLayer* FbxLayerContainer::GetLayer(int index, FbxLayerElement::EType type) {
    for (auto& layer : mLayers)
        if (layer->GetLayerElementOfType(type) && index-- == 0)
            return layer.get();
    return nullptr;
}

void FbxLayerContainer::DestroyElement(FbxLayerElement* element) {
    auto it = std::find_if(mElements.begin(), mElements.end(),
                           [element](const detail::ResourcePtr<FbxLayerElement>& e) { return e.get() == element; });
    if (it == mElements.end())
        return;
    // Every layer is searched, since several slots may name the same element; a slot left set
    // would dangle after the erase.
    for (auto& layer : mLayers)
        for (FbxLayerElement*& slot : layer->mElements)
            if (slot == element)
                slot = nullptr;
    mElements.erase(it);
}

void FbxLayerContainer::DestroyLayers() {
    mLayers.clear();
    mElements.clear();
    // clear() keeps the capacity, so the lists are also asked to give their storage back.
    mLayers.shrink_to_fit();
    mElements.shrink_to_fit();
}

} // namespace fbxsdk
