// Unit and axis conversion: after FbxSystemUnit::m and FbxAxisSystem::OpenGL the scene is in
// metres, Y up and right-handed, and every world position is the old one carried over.
#include "Fixtures.h"
#include "ImportSupport.h"
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fbxsdk;
using readertest::ImportedScene;
using readertest::WorldPoints;

namespace {

// Where a point of `from` coordinates lands in `to` coordinates (same physical point).
FbxVector4 ChangeAxes(const FbxAxisSystem& from, const FbxAxisSystem& to, const FbxVector4& p) {
    // Describes an axis system by direction: slot 0 is right, 1 is up, 2 is front. axis[] holds
    // the coordinate that carries the direction and sign[] which way along it. The two vector
    // getters are called for the sign they write through their argument.
    auto frame = [](const FbxAxisSystem& a, int axis[3], int sign[3]) {
        a.GetUpVector(sign[1]);
        a.GetFrontVector(sign[2]);
        axis[0] = a.GetCoordAxisIndex();
        sign[0] = a.GetCoordAxisSign();
        axis[1] = a.GetUpAxisIndex();
        axis[2] = a.GetFrontAxisIndex();
    };
    int fa[3], fs[3], ta[3], ts[3];
    frame(from, fa, fs);
    frame(to, ta, ts);
    // The three coordinates are placeholders that the loop overwrites, since right, up and front
    // lie on three different axes. The fourth component is carried over as it is.
    FbxVector4 r(0, 0, 0, p[3]);
    // From MayaZUp to OpenGL, up moves from z to y, so r[1] = p[2]; front moves from -y to +z, so
    // r[2] = -p[1]; right stays on x. The point (1, 2, 0.5) becomes (1, 0.5, -2).
    for (int d = 0; d < 3; ++d) // right, up, front
        r[ta[d]] = ts[d] * fs[d] * p[fa[d]];
    return r;
}

// Converts the scene and checks every mesh node's world points against the old ones.
void ExpectConversionKeepsTheScene(FbxScene* scene) {
    // The axis system and the unit factor are read first because the conversion replaces both
    // settings. For a file in centimetres k is 0.01.
    const FbxAxisSystem from = scene->GetGlobalSettings().GetAxisSystem();
    const double k = scene->GetGlobalSettings().GetSystemUnit().GetConversionFactorTo(FbxSystemUnit::m);
    // The world points have to be collected before converting, as nothing of the old state can be
    // read back afterwards. The nodes are kept by pointer, so the conversion must change them in
    // place.
    std::vector<std::pair<FbxNode*, std::vector<FbxVector4>>> before;
    for (int i = 0; i < scene->GetNodeCount(); ++i)
        before.emplace_back(scene->GetNode(i), WorldPoints(*scene->GetNode(i)));
    FbxSystemUnit::m.ConvertScene(scene, FbxSystemUnit::DefaultConversionOptions);
    FbxAxisSystem::OpenGL.ConvertScene(scene);
    EXPECT_EQ(scene->GetGlobalSettings().GetSystemUnit(), FbxSystemUnit::m);
    EXPECT_EQ(scene->GetGlobalSettings().GetAxisSystem(), FbxAxisSystem::OpenGL);
    for (const auto& [node, points] : before) {
        SCOPED_TRACE(node->GetName());
        const std::vector<FbxVector4> after = WorldPoints(*node);
        // ASSERT ends the helper when the counts differ, which keeps the indexing below within
        // both lists.
        ASSERT_EQ(after.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // The expected point comes from plain arithmetic on the old world point, independent
            // of how the conversion spreads its work over nodes and meshes. The scale is the same
            // on all axes, so scaling before or after the change of axes gives the same point.
            const FbxVector4 expected = ChangeAxes(from, FbxAxisSystem::OpenGL, points[i] * k);
            // The tolerance is absolute up to a size of 1 and relative above it: a coordinate of
            // 250 may differ by 2.5e-7.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(after[i][c], expected[c], 1e-9 * std::max(1.0, std::fabs(expected[c])));
        }
    }
}

// The parameter is the name of a fixture file; the test body is run once for each name listed
// below.
class ConvertFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ConvertFixture, WorldPositionsCarryOver) {
    ImportedScene s(readertest::LoadFixture(GetParam()));
    ASSERT_TRUE(s.imported) << s.Status();
    ExpectConversionKeepsTheScene(s.scene);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ConvertFixture,
                         ::testing::Values("blender_basic.fbx", "blender_instances.fbx", "blender_zup_cm.fbx",
                                           "blender_units_m.fbx", "assimp_ascii.fbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the name is cut at its first dot: blender_basic.fbx gives
                             // blender_basic.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(Conversion, CentimetreZUpBoxBecomesMetresYUp) {
    // The box is 4 x 2 x 1 cm (x, y, z with z up), centred at (1, 2, 0.5) cm.
    ImportedScene s(readertest::LoadFixture("blender_zup_cm.fbx"));
    ASSERT_TRUE(s.imported) << s.Status();
    // Makes sure the file really starts Z up; otherwise the numbers below would not test the
    // change of axes.
    EXPECT_EQ(s.scene->GetGlobalSettings().GetAxisSystem(), FbxAxisSystem::MayaZUp);
    FbxSystemUnit::m.ConvertScene(s.scene, FbxSystemUnit::DefaultConversionOptions);
    FbxAxisSystem::OpenGL.ConvertScene(s.scene);
    // The bounds start inside out, so the first point replaces both of them on each axis.
    FbxVector4 lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (const FbxVector4& p : WorldPoints(*s.Node("Box")))
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    // In the order x, y, z of the new axes: the height of 1 cm is now along y and the depth of 2
    // cm along z. The old centre at y = 2 cm lands at z = -0.02 because old +y points to new -z.
    const double size[3] = {0.04, 0.01, 0.02}, centre[3] = {0.01, 0.005, -0.02};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(hi[c] - lo[c], size[c], 1e-9) << c;
        EXPECT_NEAR((hi[c] + lo[c]) / 2, centre[c], 1e-9) << c;
    }
}

// A scene with what the conversion must carry exactly: pivots, rotation orders, pre- and
// post-rotation, geometric transforms, non-uniform scales under all three inherit types, one
// mesh on two nodes, and a camera.
struct SyntheticScene {
    // holder must stay the first member: members are initialised in the order of their
    // declaration, and scene is created from its manager.
    fbxtest::ManagerHolder holder;
    FbxScene* scene = FbxScene::Create(holder.manager, "");
    FbxNode* camera = nullptr;
    FbxMesh* mesh = nullptr;

    SyntheticScene(const FbxAxisSystem& axes, const FbxSystemUnit& unit) {
        // Axes and unit are set while the scene is still empty, so the numbers below are taken as
        // values in that system. They are the same numbers for each system a test passes in.
        scene->GetGlobalSettings().SetAxisSystem(axes);
        scene->GetGlobalSettings().SetSystemUnit(unit);
        fbxtest::MeshSpec spec = fbxtest::GridSpec("grid", 2, 2, 1);
        mesh = fbxtest::BuildMesh(holder.manager, spec);
        FbxNode* parent = scene->GetRootNode();
        // The nodes form a chain, n0 under the root and each next one under the one before. An
        // error in one node's transform is thus carried into those below it, and the inherit types
        // act on parents that are rotated and scaled.
        for (int i = 0; i < 4; ++i) {
            FbxNode* n = FbxNode::Create(scene, ("n" + std::to_string(i)).c_str());
            n->LclTranslation.Set(FbxDouble3(i, 2 - i, 0.5 * i));
            n->LclRotation.Set(FbxDouble3(20 * i, -30, 45 + i));
            n->LclScaling.Set(FbxDouble3(1 + i, 0.5, 2));
            n->RotationPivot.Set(FbxDouble3(0.5, 1, -1));
            n->ScalingPivot.Set(FbxDouble3(1, 0, 0.25));
            n->RotationOffset.Set(FbxDouble3(0, 0.5, 0));
            n->PreRotation.Set(FbxDouble3(10, 20, 30));
            n->PostRotation.Set(FbxDouble3(-5, 0, 15));
            // Orders 1 to 4, so no node uses 0, the default XYZ order.
            n->RotationOrder.Set(i + 1);
            // In the FBX SDK, pre-rotation, post-rotation and the rotation order take effect only
            // while this is set.
            n->RotationActive.Set(true);
            // Gives 0, 1, 2 and 0 again down the chain, so all three inherit types occur under the
            // one mesh.
            n->InheritType.Set(i % 3);
            n->GeometricTranslation.Set(FbxDouble3(0.1, 0.2, 0.3));
            n->GeometricRotation.Set(FbxDouble3(5, 10, 15));
            n->GeometricScaling.Set(FbxDouble3(1, 2, 3));
            // All four nodes share this one mesh. If the conversion changed its control points
            // once per node instead of once in total, the world points would no longer match.
            n->AddNodeAttribute(mesh);
            parent->AddChild(n);
            parent = n;
        }
        // The camera hangs below n3 and so gets the transforms of the whole chain above its own
        // rotation.
        camera = FbxNode::Create(scene, "camera");
        camera->LclRotation.Set(FbxDouble3(0, 30, 0));
        camera->AddNodeAttribute(FbxCamera::Create(scene, "cameraAttr"));
        parent->AddChild(camera);
    }
};

TEST(Conversion, PivotsRotationOrdersAndInheritTypesCarryOverExactly) {
    // The list covers a change of up axis, a change of handedness, the target system itself, and
    // up along negative X. With OpenGL and metres nothing is left to convert, and the points must
    // stay where they are.
    for (const FbxAxisSystem& axes :
         {FbxAxisSystem::MayaZUp, FbxAxisSystem::DirectX, FbxAxisSystem::OpenGL,
          FbxAxisSystem(-FbxAxisSystem::eXAxis, FbxAxisSystem::eParityEven, FbxAxisSystem::eLeftHanded)})
        for (const FbxSystemUnit& unit : {FbxSystemUnit::Inch, FbxSystemUnit::m}) {
            SCOPED_TRACE(std::to_string(axes.GetUpAxisIndex()) + " " + std::to_string(unit.GetScaleFactor()));
            // Converting alters the scene, so each combination builds its own.
            SyntheticScene s(axes, unit);
            ExpectConversionKeepsTheScene(s.scene);
        }
}

TEST(Conversion, CamerasKeepLookingAtTheSameThing) {
    SyntheticScene s(FbxAxisSystem::DirectX, FbxSystemUnit::cm);
    // Evaluates the camera anew on each call, so the same lambda serves before and after the
    // conversion.
    auto view = [&s]() {
        const FbxNode& n = *s.camera;
        // The geometric transform is part of the view, so a correction the conversion stores there
        // counts as much as one in the node's rotation.
        const FbxAMatrix geometric(n.GetGeometricTranslation(FbxNode::eSourcePivot),
                                   n.GetGeometricRotation(FbxNode::eSourcePivot),
                                   n.GetGeometricScaling(FbxNode::eSourcePivot));
        const FbxAMatrix m = n.EvaluateGlobalTransform() * geometric;
        // Subtracting the transformed origin removes the translation and leaves the direction,
        // with any scale still in it.
        return m.MultT(FbxVector4(1, 0, 0)) - m.MultT(FbxVector4(0, 0, 0)); // cameras look along local +X
    };
    const FbxVector4 before = view();
    FbxCamera* camera = static_cast<FbxCamera*>(s.camera->GetNodeAttribute());
    const double nearPlane = camera->NearPlane.Get();
    FbxSystemUnit::m.ConvertScene(s.scene, FbxSystemUnit::DefaultConversionOptions);
    FbxAxisSystem::OpenGL.ConvertScene(s.scene);
    // A direction: the unit changes lengths of positions, not the frame's axes.
    const FbxVector4 expected = ChangeAxes(FbxAxisSystem::DirectX, FbxAxisSystem::OpenGL, before);
    // Neither side is normalised, and expected has no factor of 0.01. A unit scale left on the
    // camera's transform would therefore fail the comparison too.
    const FbxVector4 after = view();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(after[c], expected[c], 1e-9);
    EXPECT_NEAR(camera->NearPlane.Get(), nearPlane * 0.01, 1e-12);
}

TEST(Conversion, MirroringKeepsFacesFacingOut) {
    // Whichever way the corners wind against the normals in the left-handed file, they wind
    // the same way against them after the mirror into right-handed axes (without reversing the
    // corners the sign would flip).
    SyntheticScene s(FbxAxisSystem::DirectX, FbxSystemUnit::m);
    FbxMesh* mesh = s.mesh;
    const FbxLayerElementUV* uv = mesh->GetElementUV(0);
    // One UV per corner, polygon after polygon; the loop after the conversion walks the same
    // order.
    std::vector<FbxVector2> uvBefore;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        for (int k = 0; k < mesh->GetPolygonSize(p); ++k) {
            FbxVector2 v;
            bool unmapped = false;
            mesh->GetPolygonVertexUV(p, k, uv->GetName(), v, unmapped);
            uvBefore.push_back(v);
        }
    // The sign tells whether the winding of the first three corners agrees with the normal of
    // corner 0: positive if it does, negative if not. Points and indices are fetched on each call,
    // so the lambda sees the mesh as it is at that moment.
    auto facing = [mesh](int p) {
        const FbxVector4* cp = mesh->GetControlPoints();
        const FbxVector4 a = cp[mesh->GetPolygonVertex(p, 0)], b = cp[mesh->GetPolygonVertex(p, 1)],
                         c = cp[mesh->GetPolygonVertex(p, 2)];
        FbxVector4 n;
        mesh->GetPolygonVertexNormal(p, 0, n);
        return (b - a).CrossProduct(c - a).DotProduct(n);
    };
    std::vector<double> before;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        before.push_back(facing(p));
    // The scene is already in metres, so the change of axes is the one conversion to run.
    FbxAxisSystem::OpenGL.ConvertScene(s.scene);
    for (int p = 0, corner = 0; p < mesh->GetPolygonCount(); ++p) {
        // The product is positive only if both signs agree and neither value is zero.
        EXPECT_GT(facing(p) * before[static_cast<size_t>(p)], 0) << p;
        // Each corner keeps its UV: corner 0 stays, the others reverse.
        const int size = mesh->GetPolygonSize(p);
        for (int k = 0; k < size; ++k) {
            FbxVector2 v;
            bool unmapped = false;
            ASSERT_TRUE(mesh->GetPolygonVertexUV(p, k, uv->GetName(), v, unmapped));
            // corner is the index of the polygon's first corner in uvBefore. In a polygon of four,
            // the new corners 0, 1, 2, 3 must hold the old UVs 0, 3, 2, 1.
            EXPECT_EQ(v, uvBefore[static_cast<size_t>(corner + (k == 0 ? 0 : size - k))]);
        }
        corner += size;
    }
}

TEST(Conversion, OptionsLeaveCamerasAlone) {
    SyntheticScene s(FbxAxisSystem::OpenGL, FbxSystemUnit::cm);
    FbxSystemUnit::ConversionOptions options;
    options.mConvertCameraClipPlanes = false;
    FbxCamera* camera = static_cast<FbxCamera*>(s.camera->GetNodeAttribute());
    FbxSystemUnit::m.ConvertScene(s.scene, options);
    // The synthetic scene never sets the near plane, so 10 is the value a new camera starts with,
    // and it must be left untouched.
    EXPECT_EQ(camera->NearPlane.Get(), 10.0);
    // Positions are still converted with the option off: n0 was placed at (0, 2, 0) cm, which is
    // (0, 0.02, 0) m.
    EXPECT_EQ(s.scene->GetRootNode()->GetChild(0)->LclTranslation.Get(), FbxDouble3(0, 0.02, 0));
}

} // namespace
