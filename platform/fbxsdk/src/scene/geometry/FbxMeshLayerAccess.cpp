// Per-corner and per-polygon reads of a mesh's layer elements, whatever their mapping.
#include <fbxsdk/scene/geometry/FbxMesh.h>

#include <cstring>

namespace fbxsdk {

namespace {

// Index of the element's value for one corner (or polygon), or -1 when the element does not
// give one: the mapping picks the item, the reference mode may send it through the index array.
template <class T> int ValueIndex(const FbxLayerElementTemplate<T>& e, int polygon, int corner, int controlPoint) {
    int item = -1;
    switch (e.GetMappingMode()) {
    case FbxLayerElement::eByControlPoint:
        item = controlPoint;
        break;
    case FbxLayerElement::eByPolygonVertex:
        item = corner;
        break;
    case FbxLayerElement::eByPolygon:
        item = polygon;
        break;
    case FbxLayerElement::eAllSame:
        item = 0;
        break;
    // An element without one of these mappings, such as eNone, has no value to offer.
    default:
        return -1;
    }
    // Callers pass -1 for an item they cannot supply, so a mapping that needs it ends here.
    if (item < 0)
        return -1;
    // With index array {0, 1, 2, 0, 2, 3}, corner 5 gives 3. The stored index comes back
    // unchecked: it may be negative or lie past the direct array, so callers test both ends.
    if (e.GetReferenceMode() != FbxLayerElement::eDirect) {
        if (item >= e.GetIndexArray().GetCount())
            return -1;
        item = e.GetIndexArray().GetAt(item);
    }
    return item;
}

} // namespace

bool FbxMesh::GetPolyHoleInfo(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount())
        return false;
    const FbxLayerElementHole* holes = GetElementHole(0);
    if (!holes)
        return false;
    // With no corner or control point given, only the eByPolygon and eAllSame mappings can yield a
    // flag.
    const int k = ValueIndex(*holes, polygon, -1, -1);
    return k >= 0 && k < holes->GetDirectArray().GetCount() && holes->GetDirectArray().GetAt(k);
}

bool FbxMesh::GetPolygonVertexNormal(int polygon, int position, FbxVector4& normal) const {
    const int controlPoint = GetPolygonVertex(polygon, position);
    const FbxLayerElementNormal* normals = GetElementNormal(0);
    if (controlPoint < 0 || !normals)
        return false;
    // Corners are numbered across the whole mesh: in a polygon that starts at 4, position 2 is
    // corner 6. The controlPoint test above has already ruled out a bad polygon or position.
    const int k = ValueIndex(*normals, polygon, GetPolygonVertexIndex(polygon) + position, controlPoint);
    if (k < 0 || k >= normals->GetDirectArray().GetCount())
        return false;
    normal = normals->GetDirectArray().GetAt(k);
    return true;
}

bool FbxMesh::GetPolygonVertexUV(int polygon, int position, const char* uvSetName, FbxVector2& uv,
                                 bool& unmapped) const {
    unmapped = false;
    const int controlPoint = GetPolygonVertex(polygon, position);
    const FbxLayerElementUV* uvs = GetElementUV(uvSetName);
    if (controlPoint < 0 || !uvs)
        return false;
    const int k = ValueIndex(*uvs, polygon, GetPolygonVertexIndex(polygon) + position, controlPoint);
    // A mapped element that gives no index for this corner counts as a success with unmapped set,
    // and uv keeps its old value. Callers should test unmapped before they read uv.
    if (k < 0) {
        unmapped = uvs->GetMappingMode() != FbxLayerElement::eNone;
        return unmapped;
    }
    // An index past the direct array is a failure, not an unmapped corner.
    if (k >= uvs->GetDirectArray().GetCount())
        return false;
    uv = uvs->GetDirectArray().GetAt(k);
    return true;
}

// Counts layers, not UV sets: a layer with three sets adds 1.
int FbxMesh::GetUVLayerCount() const {
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i)->GetUVSetCount() > 0)
            ++count;
    return count;
}

} // namespace fbxsdk
