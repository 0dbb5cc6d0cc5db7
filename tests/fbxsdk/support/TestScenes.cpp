/*
 * Builds meshes and a sample scene from plain number lists and exports scenes through a memory
 * stream. A MeshSpec is filled first, then BuildMesh turns it into SDK layer elements, with
 * SpecNormal computing the normals from the spec so that a test can compute the same ones again.
 * BuildSampleScene keeps its specs and transforms in the SampleScene it fills, as the expected
 * values for later comparison.
 */
#include "TestScenes.h"

#include <cmath>

using namespace fbxsdk;

namespace fbxtest {

// Control points run row by row, so point (x, y) has index y * (columns + 1) + x. A 3 by 2 grid
// has 4 * 3 = 12 points, 6 quads and 24 corners.
MeshSpec GridSpec(const std::string& name, int columns, int rows, int uvSets) {
    MeshSpec s;
    s.name = name;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            s.points.push_back(x * 0.5);
            s.points.push_back(y * 0.25);
            s.points.push_back(std::sin(x * 0.7) * std::cos(y * 0.3));
        }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // The corners go around the quad: with 3 columns, x = 1 and y = 1 give a = 5 and the
            // polygon 5, 6, 10, 9.
            const int a = y * (columns + 1) + x;
            s.polygons.push_back({a, a + 1, a + columns + 2, a + columns + 1});
        }
    // UVs are stored per corner, in polygon order, so a shared control point repeats its pair. The
    // set number changes the values, so mixed-up sets show: with 3 columns and 2 rows, point 6
    // (column 2, row 1) has (0.667, 0.5) in set 0 and (1.667, 1) in set 1.
    for (int k = 0; k < uvSets; ++k) {
        std::vector<double> uv;
        for (const auto& p : s.polygons)
            for (int v : p) {
                uv.push_back((v % (columns + 1)) / double(columns) + k);
                // The first division is meant to be an integer one, as it yields the row.
                uv.push_back((v / (columns + 1)) / double(rows) * (k + 1));
            }
        s.uvSets.push_back(uv);
    }
    return s;
}

FbxVector4 SpecNormal(const MeshSpec& spec, size_t corner, int controlPoint) {
    // Something that differs per corner (direct) or per control point (indexed), unit length.
    const double t = spec.indexedNormals ? controlPoint * 0.37 : corner * 0.11;
    // The constant z keeps the length above zero for every t, so Normalize always has a direction
    // to work with.
    FbxVector4 n(std::sin(t), std::cos(t) * 0.6, 0.8, 1.0);
    n.Normalize();
    // Rebuilt with w set to 1, whatever Normalize left in the fourth component.
    return FbxVector4(n[0], n[1], n[2], 1.0);
}

FbxMesh* BuildMesh(FbxManager* manager, const MeshSpec& spec) {
    FbxMesh* mesh = FbxMesh::Create(manager, spec.name.c_str());
    if (!mesh->GetLayer(0))
        mesh->CreateLayer();
    FbxLayerElementMaterial* material = FbxLayerElementMaterial::Create(mesh, "");
    material->SetMappingMode(FbxLayerElement::eAllSame);
    material->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    // Index 0 with eAllSame gives every polygon the first material of the node that holds the
    // mesh, so the mesh itself names no material.
    material->GetIndexArray().Add(0);
    mesh->GetLayer(0)->SetMaterials(material);

    const int count = static_cast<int>(spec.points.size() / 3);
    mesh->InitControlPoints(count);
    for (int i = 0; i < count; ++i)
        mesh->GetControlPoints()[i] = FbxVector4(spec.points[3 * i], spec.points[3 * i + 1], spec.points[3 * i + 2]);

    FbxLayerElementArrayTemplate<bool>* holes = nullptr;
    if (!spec.holes.empty()) {
        FbxLayerElementHole* hole = mesh->CreateElementHole();
        hole->SetMappingMode(FbxLayerElement::eByPolygon);
        mesh->GetLayer(0)->SetHole(hole);
        // Sized before the polygons are added, because the loop below sets entries by index. A
        // spec that has any hole flags needs one per polygon.
        hole->GetDirectArray().Resize(static_cast<int>(spec.polygons.size()));
        holes = &hole->GetDirectArray();
    }
    for (size_t p = 0; p < spec.polygons.size(); ++p) {
        mesh->BeginPolygon();
        for (int v : spec.polygons[p])
            mesh->AddPolygon(v);
        mesh->EndPolygon();
        // The polygon just ended is the last one, so its index is the count less one.
        if (holes)
            holes->SetAt(mesh->GetPolygonCount() - 1, spec.holes[p]);
    }

    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    size_t corner = 0;
    if (spec.indexedNormals) {
        normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        // One normal per control point, with the control point number as the index of each corner.
        // The prism of the sample scene gets 8 normals and 16 indices (5 + 4 + 4 + 3 corners). The
        // corner argument is unused in this mode, hence the 0.
        for (int i = 0; i < count; ++i)
            normals->GetDirectArray().Add(SpecNormal(spec, 0, i));
        for (const auto& p : spec.polygons)
            for (int v : p)
                normals->GetIndexArray().Add(v);
    } else {
        normals->SetReferenceMode(FbxLayerElement::eDirect);
        // `corner` runs on across polygons and does not restart at each one, so the direct array
        // is in the order of all polygon corners.
        for (const auto& p : spec.polygons)
            for (int v : p)
                normals->GetDirectArray().Add(SpecNormal(spec, corner++, v));
    }
    mesh->GetLayer(0)->SetNormals(normals);

    for (size_t k = 0; k < spec.uvSets.size(); ++k) {
        FbxLayer* layer = mesh->GetLayer(static_cast<int>(k));
        // Layers are added until layer k exists. This comes before the check for an empty set, so
        // that such a set still takes up its layer and later sets keep their numbers.
        while (!layer) {
            mesh->CreateLayer();
            layer = mesh->GetLayer(static_cast<int>(k));
        }
        if (spec.uvSets[k].empty())
            continue;
        FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, ("uvSet" + std::to_string(k)).c_str());
        uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        for (size_t i = 0; i + 1 < spec.uvSets[k].size(); i += 2) {
            uv->GetDirectArray().Add(FbxVector2(spec.uvSets[k][i], spec.uvSets[k][i + 1]));
            // Each pair gets its own index, with no sharing: i = 0, 2, 4 give 0, 1, 2. The index
            // array therefore has one entry per corner, as eByPolygonVertex needs.
            uv->GetIndexArray().Add(static_cast<int>(i / 2));
        }
        layer->SetUVs(uv, FbxLayerElement::eTextureDiffuse);
    }
    return mesh;
}

bool ExportScene(FbxManager* manager, FbxScene* scene, bool binary, MemoryStream& stream, std::string* error,
                 bool embed) {
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", embed);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|AsciiFbx", !binary);
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    const int writer =
        manager->GetIOPluginRegistry()->FindWriterIDByDescription(binary ? "FBX binary (*.fbx)" : "FBX ascii (*.fbx)");
    // Export runs only if Initialize succeeded; either failure leaves its reason in the exporter's
    // status.
    const bool ok = exporter->Initialize(&stream, nullptr, writer, settings) && exporter->Export(scene);
    // Copied into the caller's string before Destroy, since the text belongs to the exporter. It
    // is assigned on success too, so the return value tells whether the export worked.
    if (error)
        *error = exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    settings->Destroy();
    return ok;
}

// Root -> "group" (transform) -> "gridA" and "gridB" (one mesh), "prism" (its own mesh).
void BuildSampleScene(SampleScene& b) {
    FbxManager* m = b.holder.manager;
    b.scene = FbxScene::Create(m, "scene_base_name_0");
    b.scene->GetGlobalSettings().SetSystemUnit(FbxSystemUnit::m);
    FbxAnimStack* stack = FbxAnimStack::Create(b.scene, "animStack0");
    stack->AddMember(FbxAnimLayer::Create(b.scene, "animLayer0"));

    b.grid = GridSpec("gridMesh", 3, 2, 3);
    // Cleared, not erased: the third set must stay at index 2 to be built as uvSet2 on layer 2.
    b.grid.uvSets[1].clear(); // uvSet0 and uvSet2, layer 1 left without UVs
    b.prism.name = "prismMesh";
    b.prism.points = {0, 0, 0, 1, 0, 0, 1.3, 0.9, 0, 0.5, 1.5, 0, -0.3, 0.9, 0, 0, 0, 1, 1, 0, 1, 1.3, 0.9, 1};
    b.prism.polygons = {{0, 1, 2, 3, 4}, {0, 1, 6, 5}, {1, 2, 7, 6}, {5, 6, 7}};
    b.prism.indexedNormals = true;
    b.prism.uvSets = {{}};
    for (const auto& p : b.prism.polygons)
        for (int v : p) {
            // The UV of a corner is the x and y of its control point: point 2 gives (1.3, 0.9).
            b.prism.uvSets[0].push_back(b.prism.points[3 * v]);
            b.prism.uvSets[0].push_back(b.prism.points[3 * v + 1]);
        }

    FbxMesh* grid = BuildMesh(m, b.grid);
    FbxMesh* prism = BuildMesh(m, b.prism);

    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(m, "plain_mat");
    lambert->ShadingModel.Set(FbxString("Lambert"));
    lambert->Diffuse.Set(b.lambertColour);
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(m, "shiny_mat");
    phong->ShadingModel.Set(FbxString("Phong"));
    phong->Diffuse.Set(b.phongColour);
    phong->Specular.Set(b.specular);
    phong->Shininess.Set(32.0);
    FbxFileTexture* texture = FbxFileTexture::Create(m, "tex_0");
    texture->SetFileName("/textures/colour.png");
    texture->SetRelativeFileName("textures/colour.png");
    texture->UVSet.Set(FbxString("uvSet0"));
    phong->Diffuse.ConnectSrcObject(texture);
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(m, "DiffuseLayeredTexture");
    FbxFileTexture* t1 = FbxFileTexture::Create(m, "tex_1");
    t1->SetFileName("/textures/a.png");
    FbxFileTexture* t2 = FbxFileTexture::Create(m, "tex_2");
    t2->SetFileName("/textures/b.png");
    t2->UVSet.Set(FbxString("uvSet2"));
    layered->ConnectSrcObject(t1);
    layered->ConnectSrcObject(t2);
    // The index counts the connected textures in order, so 0 is tex_1 and 1 is tex_2; both are
    // connected before their modes are set.
    layered->SetTextureBlendMode(0, FbxLayeredTexture::eOver);
    layered->SetTextureBlendMode(1, FbxLayeredTexture::eModulate);
    lambert->Diffuse.ConnectSrcObject(layered);

    FbxNode* group = FbxNode::Create(m, "group");
    b.groupTransform = FbxAMatrix(FbxVector4(1, 2, 3), FbxVector4(0, 0, 90), FbxVector4(1, 1, 1));
    // The node takes its values back from the matrix, so that node and expected transform agree
    // even where the matrix gives other angles than those typed in.
    group->LclTranslation.Set(b.groupTransform.GetT());
    group->LclRotation.Set(b.groupTransform.GetR());
    group->LclScaling.Set(b.groupTransform.GetS());
    b.scene->GetRootNode()->AddChild(group);
    b.gridTransform = FbxAMatrix(FbxVector4(-1, 0, 0.5), FbxVector4(15, 25, 35), FbxVector4(2, 1, 0.5));
    for (const char* name : {"gridA", "gridB"}) {
        FbxNode* n = FbxNode::Create(m, name);
        // Both nodes get the same mesh object, which makes the grid an instanced mesh with two
        // parents.
        n->AddNodeAttribute(grid);
        n->SetShadingMode(FbxNode::eTextureShading);
        n->AddMaterial(phong);
        // The fifth letter tells the two names apart; gridA keeps the default local transform.
        if (name[4] == 'B') {
            n->LclTranslation.Set(b.gridTransform.GetT());
            n->LclRotation.Set(b.gridTransform.GetR());
            n->LclScaling.Set(b.gridTransform.GetS());
        }
        group->AddChild(n);
    }
    FbxNode* p = FbxNode::Create(m, "prism");
    p->AddNodeAttribute(prism);
    p->AddMaterial(lambert);
    group->AddChild(p);
}

} // namespace fbxtest
