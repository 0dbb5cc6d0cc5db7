#pragma once

#include <fbxsdk/scene/geometry/FbxGeometryBase.h>

#include <fbxsdk/core/FbxArray.h>

namespace fbxsdk {

// A polygon mesh: control points and polygons made of control-point indices.
class FbxMesh : public FbxGeometryBase {
    FBXSDK_OBJECT_DECLARE(FbxMesh, FbxGeometryBase)
public:
    EType GetAttributeType() const override { return eMesh; }
    const char* GetTypeName() const override { return "Mesh"; }

    // Starts a polygon. A material index >= 0 is recorded in layer 0's material element when it is
    // mapped by polygon; texture and group indices are accepted and not recorded.
    void BeginPolygon(int material = -1, int /*texture*/ = -1, int /*group*/ = -1, bool /*legacy*/ = true) {
        if (mInPolygon)
            EndPolygon();
        mInPolygon = true;
        mPolygonStarts.push_back(static_cast<int>(mPolygonVertices.size()));
        if (material >= 0)
            RecordPolygonMaterial(material);
    }
    // Adds a corner. A UV index >= 0 is appended to the index arrays of layer 0's UV elements that
    // are mapped by polygon vertex through an index.
    void AddPolygon(int index, int textureUVIndex = -1) {
        if (!mInPolygon)
            BeginPolygon();
        mPolygonVertices.push_back(index);
        if (textureUVIndex >= 0)
            RecordCornerUV(textureUVIndex);
    }
    // Ends the polygon; a polygon without corners is dropped.
    void EndPolygon() {
        if (!mInPolygon)
            return;
        mInPolygon = false;
        if (mPolygonStarts.back() == static_cast<int>(mPolygonVertices.size()))
            mPolygonStarts.pop_back();
    }

    int GetPolygonCount() const { return static_cast<int>(mPolygonStarts.size()); }
    // Corners of polygon p, or -1 when p is out of range.
    int GetPolygonSize(int polygon) const;
    // Control point of corner `position` of polygon p, or -1 when out of range.
    int GetPolygonVertex(int polygon, int position) const;
    // Position of polygon p's first corner in the array of all corners, or -1.
    int GetPolygonVertexIndex(int polygon) const;
    int GetPolygonVertexCount() const { return static_cast<int>(mPolygonVertices.size()); }
    // All corners, polygon after polygon.
    const int* GetPolygonVertices() const { return mPolygonVertices.data(); }
    int* GetPolygonVertices() { return mPolygonVertices.data(); }

    // Whether polygon p is a hole: the value the first hole element gives it (false without one,
    // or for p out of range).
    bool GetPolyHoleInfo(int polygon) const;
    // The normal of corner `position` of polygon p from the first normal element, whatever its
    // mapping and reference modes; false (normal unchanged) when there is none.
    bool GetPolygonVertexNormal(int polygon, int position, FbxVector4& normal) const;
    // The UV of the corner from the UV set of that name. `unmapped` is set when the element's
    // index for the corner is negative (the corner has no UV); false when there is no such set or
    // the corner is out of range.
    bool GetPolygonVertexUV(int polygon, int position, const char* uvSetName, FbxVector2& uv, bool& unmapped) const;
    // Number of layers that hold UVs.
    int GetUVLayerCount() const;

    // Back to an empty mesh: frees its polygons, control points, layers and layer elements.
    void Reset();

    // Reserves room for polygons and corners ahead of BeginPolygon/AddPolygon.
    void ReservePolygonCount(int polygons);
    void ReservePolygonVertexCount(int corners);

protected:
    FbxMesh(FbxManager& manager, const char* name);

private:
    void RecordPolygonMaterial(int material);
    void RecordCornerUV(int uvIndex);

    FbxArray<int> mPolygonVertices;
    FbxArray<int> mPolygonStarts;
    bool mInPolygon = false;
};

} // namespace fbxsdk
