/*
 * Stores polygons flat: one array holds the corners of all polygons in a row, the other the
 * position where each polygon starts. A polygon ends where the next one starts, or at the end of
 * the corners for the last. The two recording methods add a polygon's material and a corner's UV
 * index to the elements of layer 0.
 */
#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/geometry/FbxMesh.h>

namespace fbxsdk {

FBXSDK_OBJECT_IMPLEMENT(FbxMesh)

FbxMesh::FbxMesh(FbxManager& manager, const char* name)
    : FbxGeometryBase(manager, name), mPolygonVertices(manager.GetArrayMemory()),
      mPolygonStarts(manager.GetArrayMemory()) {}

void FbxMesh::RecordPolygonMaterial(int material) {
    if (FbxLayer* layer = GetLayer(0))
        if (FbxLayerElementMaterial* m = layer->GetMaterials())
            if (m->GetMappingMode() == FbxLayerElement::eByPolygon)
                m->GetIndexArray().Add(material);
}

// One index goes to every by-corner UV set of layer 0, so these sets advance together. Direct sets
// are skipped because they are read without an index array.
void FbxMesh::RecordCornerUV(int uvIndex) {
    if (FbxLayer* layer = GetLayer(0))
        for (int t = FbxLayerElement::sTypeTextureStartIndex; t <= FbxLayerElement::sTypeTextureEndIndex; ++t)
            if (FbxLayerElementUV* uv = layer->GetUVs(static_cast<FbxLayerElement::EType>(t)))
                if (uv->GetMappingMode() == FbxLayerElement::eByPolygonVertex &&
                    uv->GetReferenceMode() != FbxLayerElement::eDirect)
                    uv->GetIndexArray().Add(uvIndex);
}

int FbxMesh::GetPolygonSize(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount())
        return -1;
    const size_t p = static_cast<size_t>(polygon);
    // With starts {0, 4} and 7 corners, polygon 0 has 4 - 0 = 4 corners and polygon 1 has 7 - 4 =
    // 3.
    const int end = p + 1 < mPolygonStarts.size() ? mPolygonStarts[p + 1] : static_cast<int>(mPolygonVertices.size());
    return end - mPolygonStarts[p];
}

int FbxMesh::GetPolygonVertex(int polygon, int position) const {
    const int size = GetPolygonSize(polygon);
    if (size < 0 || position < 0 || position >= size)
        return -1;
    return mPolygonVertices[static_cast<size_t>(mPolygonStarts[static_cast<size_t>(polygon)] + position)];
}

int FbxMesh::GetPolygonVertexIndex(int polygon) const {
    return polygon >= 0 && polygon < GetPolygonCount() ? mPolygonStarts[static_cast<size_t>(polygon)] : -1;
}

void FbxMesh::Reset() {
    mPolygonVertices.clear();
    mPolygonVertices.shrink_to_fit();
    mPolygonStarts.clear();
    mPolygonStarts.shrink_to_fit();
    // A polygon still being built is abandoned along with the stored ones.
    mInPolygon = false;
    InitControlPoints(0);
    DestroyLayers();
}

void FbxMesh::ReservePolygonCount(int polygons) {
    // Sets capacity only, the count stays. The test also keeps a negative number from becoming a
    // huge size_t.
    if (polygons > 0)
        mPolygonStarts.reserve(static_cast<size_t>(polygons));
}

void FbxMesh::ReservePolygonVertexCount(int corners) {
    if (corners > 0)
        mPolygonVertices.reserve(static_cast<size_t>(corners));
}

} // namespace fbxsdk
