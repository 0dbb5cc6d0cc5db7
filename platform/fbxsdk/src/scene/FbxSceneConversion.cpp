// Unit and axis conversion of whole scenes.
#include "geometry/EulerRotation.h"

#include <fbxsdk/scene/FbxAxisSystem.h>
#include <fbxsdk/scene/FbxGlobalSettings.h>
#include <fbxsdk/scene/FbxScene.h>
#include <fbxsdk/scene/FbxSystemUnit.h>
#include <fbxsdk/scene/geometry/FbxCamera.h>
#include <fbxsdk/scene/geometry/FbxLight.h>
#include <fbxsdk/scene/geometry/FbxMesh.h>
#include <fbxsdk/scene/geometry/FbxNode.h>

#include <cmath>
#include <set>
#include <vector>

namespace fbxsdk {

const FbxSystemUnit::ConversionOptions FbxSystemUnit::DefaultConversionOptions;

namespace {

using detail::EulerOrder;

// Returns a snapshot, so the conversions below walk a fixed list instead of querying the scene by
// index again for every pass.
std::vector<FbxNode*> SceneNodes(FbxScene& scene) {
    std::vector<FbxNode*> nodes;
    for (int i = 0; i < scene.GetNodeCount(); ++i)
        nodes.push_back(scene.GetNode(i));
    return nodes;
}

// The attributes of the scene's nodes, each once.
std::vector<FbxNodeAttribute*> SceneAttributes(const std::vector<FbxNode*>& nodes) {
    std::vector<FbxNodeAttribute*> attributes;
    // Several nodes may share one attribute. Without this set its points would be scaled or turned
    // once per node.
    std::set<FbxNodeAttribute*> seen;
    for (FbxNode* node : nodes)
        for (int a = 0; a < node->GetNodeAttributeCount(); ++a)
            if (FbxNodeAttribute* attribute = node->GetNodeAttributeByIndex(a); seen.insert(attribute).second)
                attributes.push_back(attribute);
    return attributes;
}

void Scale(FbxPropertyT<FbxDouble3>& p, double k) {
    const FbxDouble3 v = p.Get();
    p.Set(FbxDouble3(v[0] * k, v[1] * k, v[2] * k));
}

void Scale(FbxPropertyT<FbxDouble>& p, double k) {
    p.Set(p.Get() * k);
}

// The change of axes between two axis systems: row t, column s is the sign that source axis s
// takes as target axis t.
struct AxisChange {
    // Each row and each column holds exactly one entry of +1 or -1, so the inverse is also the
    // transpose and lengths are kept.
    double m[3][3] = {};
    int source[3] = {}; // source axis of each target axis
    // +1 for a pure turn, -1 when the change mirrors, as between a right-handed and a left-handed
    // system with the same up and front.
    double determinant = 1;

    // FbxAMatrix takes the column as its first index, hence the swapped subscripts.
    FbxAMatrix Matrix() const {
        FbxAMatrix r;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                r.mData[col][row] = m[row][col];
        return r;
    }
    // A row has a single nonzero entry, so one product per component replaces the full matrix
    // multiplication.
    FbxDouble3 Apply(const FbxDouble3& v) const {
        FbxDouble3 r;
        for (int t = 0; t < 3; ++t)
            r[t] = m[t][source[t]] * v[source[t]];
        return r;
    }
    // The fourth component is carried over unchanged.
    FbxVector4 Apply(const FbxVector4& v) const {
        const FbxDouble3 r = Apply(FbxDouble3(v[0], v[1], v[2]));
        return FbxVector4(r[0], r[1], r[2], v[3]);
    }
    // Scale factors follow their axes but take no sign, because in M * S * M^-1 the signs cancel
    // in pairs. From Y up to Z up, (2, 3, 4) becomes (2, 4, 3).
    FbxDouble3 Permute(const FbxDouble3& s) const { return FbxDouble3(s[source[0]], s[source[1]], s[source[2]]); }
};

// Matches the two systems by role: right goes to right, up to up, front to front. From OpenGL to
// MayaZUp, right stays +X, up goes from +Y to +Z, and front from +Z to -Y. This gives source = {0,
// 2, 1} and turns (1, 2, 3) into (1, -3, 2), with determinant +1.
AxisChange ChangeBetween(const FbxAxisSystem& from, const FbxAxisSystem& to) {
    struct Frame {
        int axis[3]; // right, up, front
        int sign[3];
    };
    auto frameOf = [](const FbxAxisSystem& a) {
        Frame f{};
        int upSign = 1, frontSign = 1;
        a.GetUpVector(upSign);
        a.GetFrontVector(frontSign);
        f.axis[0] = a.GetCoordAxisIndex();
        f.sign[0] = a.GetCoordAxisSign();
        f.axis[1] = a.GetUpAxisIndex();
        f.sign[1] = upSign;
        f.axis[2] = a.GetFrontAxisIndex();
        f.sign[2] = frontSign;
        return f;
    };
    const Frame s = frameOf(from), t = frameOf(to);
    AxisChange c;
    for (int d = 0; d < 3; ++d) {
        // The product of the signs is -1 when the role points along its axis in one system and
        // against it in the other.
        c.m[t.axis[d]][s.axis[d]] = t.sign[d] * s.sign[d];
        c.source[t.axis[d]] = s.axis[d];
    }
    c.determinant = c.m[0][0] * (c.m[1][1] * c.m[2][2] - c.m[1][2] * c.m[2][1]) -
                    c.m[0][1] * (c.m[1][0] * c.m[2][2] - c.m[1][2] * c.m[2][0]) +
                    c.m[0][2] * (c.m[1][0] * c.m[2][1] - c.m[1][1] * c.m[2][0]);
    return c;
}

// M * R * M^-1 of Euler angles, in the same order.
FbxDouble3 ConjugateRotation(const AxisChange& c, const FbxDouble3& degrees, EulerOrder order) {
    // Even when M mirrors, the result is a proper rotation, since M and its inverse each flip
    // once. MatrixToEuler needs that, as it reads a matrix without scale.
    const FbxAMatrix m = c.Matrix();
    const FbxAMatrix r = m * detail::EulerToMatrix(FbxVector4(degrees), order) * m.Inverse();
    return FbxDouble3(detail::MatrixToEuler(r, order));
}

// Rewrites the local transform factor by factor. M * (A * B) * M^-1 equals (M * A * M^-1) * (M * B
// * M^-1), so converting each offset, rotation and scaling alone converts their whole product, and
// parent and child stay consistent without looking at each other.
void ConvertNode(FbxNode& node, const AxisChange& c) {
    for (FbxPropertyT<FbxDouble3>* p :
         {&node.LclTranslation, &node.RotationOffset, &node.RotationPivot, &node.ScalingOffset, &node.ScalingPivot})
        p->Set(c.Apply(p->Get()));
    // The node's own rotation order counts only while rotation is active and not limited to the
    // limits. The angles must be read and written in the same order, or the pose would change.
    const bool active = node.RotationActive.Get() && !node.RotationSpaceForLimitOnly.Get();
    const EulerOrder order = active ? detail::EulerOrderOf(node.RotationOrder.Get()) : EulerOrder::XYZ;
    node.LclRotation.Set(ConjugateRotation(c, node.LclRotation.Get(), order));
    // Pre- and post-rotation are handled as XYZ whatever the node's rotation order is.
    node.PreRotation.Set(ConjugateRotation(c, node.PreRotation.Get(), EulerOrder::XYZ));
    node.PostRotation.Set(ConjugateRotation(c, node.PostRotation.Get(), EulerOrder::XYZ));
    node.LclScaling.Set(c.Permute(node.LclScaling.Get()));

    const FbxNodeAttribute* attribute = node.GetNodeAttribute();
    // A node without an attribute takes the geometry path too. The choice rests on the attribute
    // GetNodeAttribute returns.
    if (!attribute || FbxCast<FbxGeometryBase>(const_cast<FbxNodeAttribute*>(attribute))) {
        // The geometry turns with the node: G' = M * G * M^-1.
        node.GeometricTranslation.Set(c.Apply(node.GeometricTranslation.Get()));
        node.GeometricRotation.Set(ConjugateRotation(c, node.GeometricRotation.Get(), EulerOrder::XYZ));
        node.GeometricScaling.Set(c.Permute(node.GeometricScaling.Get()));
        return;
    }
    // Cameras, lights and the like keep their local axes: G' = M * G, written as T * R * S
    // (a mirror moves into the scaling's first component).
    const FbxDouble3 gr = node.GeometricRotation.Get();
    FbxDouble3 gs = node.GeometricScaling.Get();
    // The node's transform W becomes M * W * M^-1, and multiplied by M * G this gives M * W * G:
    // the object is moved in the world while its own axes keep their meaning.
    FbxAMatrix r = c.Matrix() * detail::EulerToMatrix(FbxVector4(gr), EulerOrder::XYZ);
    // Euler angles cannot express a mirror. With F = diag(-1, 1, 1) and F * F = 1, r * S equals (r
    // * F) * (F * S), so r becomes a proper rotation and F passes into the scaling: (1, 1, 1)
    // becomes (-1, 1, 1).
    if (c.determinant < 0) {
        FbxAMatrix flip;
        flip.mData[0][0] = -1;
        r = r * flip;
        gs[0] = -gs[0];
    }
    node.GeometricTranslation.Set(c.Apply(node.GeometricTranslation.Get()));
    node.GeometricRotation.Set(FbxDouble3(detail::MatrixToEuler(r, EulerOrder::XYZ)));
    node.GeometricScaling.Set(gs);
}

// Turns the stored values and not the indices, so a direction that many corners refer to is turned
// once. Normals can use the same matrix as points because it is orthogonal.
template <class T> void TurnDirections(FbxLayerElementTemplate<T>& e, const AxisChange& c) {
    auto& direct = e.GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i)
        direct.SetAt(i, c.Apply(direct.GetAt(i)));
}

// Reorders per-corner values (or their indices) as the polygons' corners were reordered.
template <class T> void ReorderCorners(FbxLayerElementTemplate<T>& e, const std::vector<int>& order) {
    // Other mapping modes have no entry per corner, so a new corner order does not concern them.
    if (e.GetMappingMode() != FbxLayerElement::eByPolygonVertex)
        return;
    auto reorder = [&order](auto& array) {
        const int n = array.GetCount();
        if (n != static_cast<int>(order.size()))
            return; // a damaged element; leave it as it is
        // Reads come from a copy because the loop overwrites entries that later steps still need.
        auto copy = array;
        for (int k = 0; k < n; ++k)
            array.SetAt(k, copy.GetAt(order[static_cast<size_t>(k)]));
    };
    // With indexed values only the indices move; the direct array may serve several corners and
    // keeps its order.
    if (e.GetReferenceMode() == FbxLayerElement::eDirect)
        reorder(e.GetDirectArray());
    else
        reorder(e.GetIndexArray());
}

// Turns the control points and direction elements. For a mirroring change it also reverses each
// polygon's winding, as the faces would otherwise point against their normals, and brings the
// per-corner layer data into the new corner order.
void ConvertGeometry(FbxGeometryBase& geometry, const AxisChange& c) {
    FbxVector4* points = geometry.GetControlPoints();
    for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
        points[i] = c.Apply(points[i]);
    // One element can sit in several layers; a second pass would turn its directions again and
    // undo the reordering.
    std::set<FbxLayerElement*> done;
    // Stays empty when no corner moves, and the switch below tests it for that.
    std::vector<int> order;
    FbxMesh* mesh = FbxCast<FbxMesh>(&geometry);
    if (mesh && c.determinant < 0) {
        // Corner k of the result takes corner order[k]: the first corner stays, the rest reverse.
        int* corners = mesh->GetPolygonVertices();
        order.resize(static_cast<size_t>(mesh->GetPolygonVertexCount()));
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            // For a quad starting at corner 4, order receives 4, 7, 6, 5. The swap loop does the
            // same to the vertex indices, A B C D becoming A D C B; the two must agree, or normals
            // and UVs would land on the wrong corners.
            const int start = mesh->GetPolygonVertexIndex(p), size = mesh->GetPolygonSize(p);
            for (int k = 0; k < size; ++k)
                order[static_cast<size_t>(start + k)] = start + (k == 0 ? 0 : size - k);
            for (int k = 1, l = size - 1; k < l; ++k, --l)
                std::swap(corners[start + k], corners[start + l]);
        }
    }
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        FbxLayer* layer = geometry.GetLayer(l);
        for (int t = FbxLayerElement::eUnknown + 1; t < FbxLayerElement::eTypeCount; ++t) {
            FbxLayerElement* e = layer->GetLayerElementOfType(static_cast<FbxLayerElement::EType>(t));
            if (!e || !done.insert(e).second)
                continue;
            switch (e->GetType()) {
            case FbxLayerElement::eNormal:
            case FbxLayerElement::eBiNormal:
            case FbxLayerElement::eTangent: {
                auto& v = static_cast<FbxLayerElementTemplate<FbxVector4>&>(*e);
                TurnDirections(v, c);
                if (!order.empty())
                    ReorderCorners(v, order);
                break;
            }
            case FbxLayerElement::eVertexColor:
                if (!order.empty())
                    ReorderCorners(static_cast<FbxLayerElementTemplate<FbxVector4>&>(*e), order);
                break;
            case FbxLayerElement::eUV:
                if (!order.empty())
                    ReorderCorners(static_cast<FbxLayerElementTemplate<FbxVector2>&>(*e), order);
                break;
            default:
                break; // per polygon, per edge or for the whole mesh: unaffected
            }
        }
    }
}

} // namespace

// Rescales lengths so that the scene keeps its real size in the new unit, then records the unit.
// Rotations and scalings carry no length and are left out.
void FbxSystemUnit::ConvertScene(FbxScene* scene, const ConversionOptions& options) const {
    if (!scene)
        return;
    FbxGlobalSettings& settings = scene->GetGlobalSettings();
    // Must be read before the settings are overwritten at the end. From metres to centimetres the
    // factor is 100, so a translation of 2 becomes 200.
    const double k = settings.GetSystemUnit().GetConversionFactorTo(*this);
    // A zero, negative, infinite or NaN factor would ruin the coordinates, and a factor of 1
    // changes nothing.
    if (std::isfinite(k) && k > 0 && k != 1.0) {
        const std::vector<FbxNode*> nodes = SceneNodes(*scene);
        for (FbxNode* node : nodes)
            for (FbxPropertyT<FbxDouble3>* p : {&node->LclTranslation, &node->RotationOffset, &node->RotationPivot,
                                                &node->ScalingOffset, &node->ScalingPivot, &node->GeometricTranslation})
                Scale(*p, k);
        for (FbxNodeAttribute* attribute : SceneAttributes(nodes)) {
            if (FbxGeometryBase* geometry = FbxCast<FbxGeometryBase>(attribute)) {
                FbxVector4* points = geometry->GetControlPoints();
                // The fourth component is no length and keeps its value.
                for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
                    points[i].Set(points[i][0] * k, points[i][1] * k, points[i][2] * k, points[i][3]);
            } else if (FbxCamera* camera = FbxCast<FbxCamera>(attribute); camera && options.mConvertCameraClipPlanes) {
                Scale(camera->NearPlane, k);
                Scale(camera->FarPlane, k);
            } else if (FbxLight* light = FbxCast<FbxLight>(attribute); light && options.mConvertLightDecay) {
                Scale(light->DecayStart, k);
            }
        }
    }
    settings.SetSystemUnit(*this);
}

// Turns nodes first and geometry second, both with the same change of axes; only the two together
// keep the picture the same.
void FbxAxisSystem::ConvertScene(FbxScene* scene) const {
    if (!scene)
        return;
    FbxGlobalSettings& settings = scene->GetGlobalSettings();
    const FbxAxisSystem from = settings.GetAxisSystem();
    // Equal systems need no work on the scene. The settings are still written below.
    if (from != *this) {
        const AxisChange change = ChangeBetween(from, *this);
        const std::vector<FbxNode*> nodes = SceneNodes(*scene);
        for (FbxNode* node : nodes)
            ConvertNode(*node, change);
        for (FbxNodeAttribute* attribute : SceneAttributes(nodes))
            if (FbxGeometryBase* geometry = FbxCast<FbxGeometryBase>(attribute))
                ConvertGeometry(*geometry, change);
    }
    settings.SetAxisSystem(*this);
}

} // namespace fbxsdk
