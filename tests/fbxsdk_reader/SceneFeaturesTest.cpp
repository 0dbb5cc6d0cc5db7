// A hand-written text file with what the fixtures lack: attribute kinds (LOD group, camera,
// light, skeleton, others), every mapping and reference mode, holes, templates, pivots.
#include "ByteStream.h"
#include "ImportSupport.h"

#include <fbxsdk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fbxsdk;

namespace {

// Objects are joined by id: "OO" names child then parent, with 0 as the root, and "OP" adds the
// parent's property. In PolygonVertexIndex the last corner of a polygon is stored as -(index + 1),
// so 0,1,2,-4 is the quad 0,1,2,3. Several entries are odd on purpose: model 13 has no connection,
// object 99 does not exist, one corner names control point 9, and one connection names a property
// the material lacks. The tests depend on these ids, names and the order of the connections.
const char kScene[] = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXVersion: 7400
}
GlobalSettings:  {
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",2
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",1
		P: "FrontAxisSign", "int", "Integer", "",-1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",2.54
	}
}
Definitions:  {
	ObjectType: "Model" {
		PropertyTemplate: "FbxNode" {
			Properties70:  {
				P: "Lcl Scaling", "Lcl Scaling", "", "A",2,2,2
				P: "InheritType", "enum", "", "",1
			}
		}
	}
}
Objects:  {
	Model: 1, "Model::lod", "LodGroup" {
	}
	NodeAttribute: 2, "NodeAttribute::lodAttr", "LodGroup" {
		Properties70:  {
			P: "Thresholds", "Compound", "", ""
			P: "Thresholds|Level0", "Distance", "", "",64,"cm"
			P: "DisplayLevels", "Compound", "", ""
			P: "DisplayLevels|Level0", "enum", "", "",0
			P: "DisplayLevels|Level1", "enum", "", "",2
		}
	}
	Model: 3, "Model::level0", "Mesh" {
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
			P: "RotationPivot", "Vector3D", "Vector", "",0,1,0
			P: "UserValue", "Number", "", "A+U",4.5
		}
	}
	Model: 4, "Model::level1", "Null" {
	}
	Model: 5, "Model::cam", "Camera" {
	}
	NodeAttribute: 6, "NodeAttribute::camAttr", "Camera" {
		Properties70:  {
			P: "NearPlane", "double", "Number", "",5
		}
	}
	NodeAttribute: 7, "NodeAttribute::lightAttr", "Light" {
	}
	NodeAttribute: 8, "NodeAttribute::bone", "LimbNode" {
	}
	NodeAttribute: 9, "NodeAttribute::switcher", "CameraSwitcher" {
	}
	Model: 10, "Model::light", "Light" {
	}
	Model: 11, "Model::bone", "LimbNode" {
	}
	Model: 12, "Model::switch", "CameraSwitcher" {
	}
	Model: 13, "Model::orphan", "Null" {
	}
	Geometry: 20, "Geometry::quads", "Mesh" {
		Vertices: *15 {
			a: 0,0,0, 1,0,0, 1,1,0, 0,1,0, 2,0,0
		}
		PolygonVertexIndex: *11 {
			a: 0,1,2,-4, 1,4,-3, 0,3,9,-3
		}
		LayerElementNormal: 0 {
			MappingInformationType: "ByVertice"
			ReferenceInformationType: "IndexToDirect"
			Normals: *6 {
				a: 0,0,1, 0,0,-1
			}
			NormalsIndex: *5 {
				a: 0,0,1,0,1
			}
		}
		LayerElementUV: 0 {
			Name: "first"
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "IndexToDirect"
			UV: *4 {
				a: 0.25,0.5, 0.75,1
			}
			UVIndex: *11 {
				a: 0,1,0,1, 1,-1,0, 0,0,0,1
			}
		}
		LayerElementUV: 1 {
			Name: "second"
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "Direct"
			UV: *6 {
				a: 0.1,0.2, 0.3,0.4, 0.5,0.6
			}
		}
		LayerElementMaterial: 0 {
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "IndexToDirect"
			Materials: *3 {
				a: 0,1,-1
			}
		}
		LayerElementHole: 0 {
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "Direct"
			Hole: *3 {
				a: 0,1,0
			}
		}
		Layer: 0 {
			LayerElement:  {
				Type: "LayerElementNormal"
				TypedIndex: 0
			}
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 1
			}
		}
		Layer: 1 {
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 0
			}
		}
	}
	Material: 30, "Material::m0", "" {
		ShadingModel: "lambert"
		Properties70:  {
			P: "DiffuseColor", "Color", "", "A",0.5,0.25,1
			P: "Diffuse", "Vector3D", "Vector", "",9,9,9
		}
	}
	Material: 31, "Material::m1", "" {
		ShadingModel: "phong"
	}
	Texture: 40, "Texture::t", "" {
		FileName: "/abs/t.png"
		RelativeFilename: "t.png"
		Properties70:  {
			P: "UVSet", "KString", "", "", "second"
		}
	}
}
Connections:  {
	C: "OO",1,0
	C: "OO",2,1
	C: "OO",3,1
	C: "OO",4,1
	C: "OO",20,3
	C: "OO",30,3
	C: "OO",31,3
	C: "OO",5,0
	C: "OO",6,5
	C: "OO",10,0
	C: "OO",7,10
	C: "OO",11,0
	C: "OO",8,11
	C: "OO",12,0
	C: "OO",9,12
	C: "OP",40,30, "DiffuseColor"
	C: "OP",40,30, "NoSuchProperty"
	C: "OO",99,0
}
)";

// Imports the text above afresh for each test, so a test may change the scene without affecting
// another.
class SceneFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        // sizeof counts the terminating null of the literal, and the - 1 keeps it out of the
        // stream. The stream is local, so all reading has to finish inside SetUp.
        readertest::ByteStream stream(std::vector<char>(kScene, kScene + sizeof kScene - 1));
        // Format -1 leaves the importer to detect the format from the content; the checks below
        // confirm that it found text and version 7400.
        ASSERT_TRUE(importer->Initialize(&stream, nullptr, -1, nullptr)) << importer->GetStatus().GetErrorString();
        EXPECT_FALSE(importer->IsBinary());
        EXPECT_EQ(importer->GetFileVersion(), 7400);
        // Import has to succeed in spite of the odd entries: the unknown object 99, the unknown
        // property and the bad corner are not errors.
        ASSERT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
        // After a successful import the status text still carries warnings. It is copied here
        // because the importer is local to SetUp, while the mesh and material tests search the
        // text.
        warnings = importer->GetStatus().GetErrorString();
        root = scene->GetRootNode();
    }
    // Destroying the manager frees everything created through it, including the scene and its
    // nodes, so no separate cleanup is needed.
    void TearDown() override { manager->Destroy(); }

    // The search goes below direct children, so "level0", which sits under "lod", is found from
    // the root.
    FbxNode* Node(const char* name) const { return root->FindChild(name); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxNode* root = nullptr;
    std::string warnings;
};

TEST_F(SceneFeatures, AttributeKindsAndTypeNames) {
    const struct {
        const char* node;
        FbxNodeAttribute::EType type;
        const char* typeName;
    } expected[] = {
        {"lod", FbxNodeAttribute::eLODGroup, "LodGroup"},
        {"cam", FbxNodeAttribute::eCamera, "Camera"},
        {"light", FbxNodeAttribute::eLight, "Light"},
        {"bone", FbxNodeAttribute::eSkeleton, "LimbNode"},
        {"switch", FbxNodeAttribute::eCameraSwitcher, "CameraSwitcher"},
        {"level0", FbxNodeAttribute::eMesh, "Mesh"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.node);
        FbxNode* node = Node(e.node);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetNodeAttribute(), nullptr);
        EXPECT_EQ(node->GetNodeAttribute()->GetAttributeType(), e.type);
        // The type name is text and is checked apart from the enumeration: a skeleton node, for
        // instance, reports "LimbNode", as its record in the file does.
        EXPECT_STREQ(node->GetTypeName(), e.typeName);
    }
    // Model 4 is declared "Null" and no NodeAttribute is connected to it, so it stays without an
    // attribute.
    EXPECT_EQ(Node("level1")->GetNodeAttribute(), nullptr);
    const auto* lod = static_cast<const FbxLODGroup*>(Node("lod")->GetNodeAttribute());
    // The count follows the DisplayLevels entries, of which there are two; the single threshold of
    // 64 lies between them.
    EXPECT_EQ(lod->GetNumDisplayLevels(), 2);
    FbxLODGroup::EDisplayLevel level;
    ASSERT_TRUE(lod->GetDisplayLevel(1, level));
    // The file stores 2 for Level1. Index 2 in the next check is one past the end and has to be
    // refused.
    EXPECT_EQ(level, FbxLODGroup::eHide);
    EXPECT_FALSE(lod->GetDisplayLevel(2, level));
    // Children follow the order of the connections: model 3 is connected to "lod" before model 4.
    EXPECT_EQ(Node("lod")->GetChildCount(), 2);
    EXPECT_STREQ(Node("lod")->GetChild(0)->GetName(), "level0");
    EXPECT_EQ(static_cast<const FbxCamera*>(Node("cam")->GetNodeAttribute())->NearPlane.Get(), 5.0);
    // The file gives only NearPlane, so FarPlane has to show the camera's default.
    EXPECT_EQ(static_cast<const FbxCamera*>(Node("cam")->GetNodeAttribute())->FarPlane.Get(), 4000.0);
    // A node that no connection places is kept under the root.
    ASSERT_NE(Node("orphan"), nullptr);
    EXPECT_EQ(Node("orphan")->GetParent(), root);
}

TEST_F(SceneFeatures, TemplatesThenOwnValues) {
    FbxNode* level0 = Node("level0");
    EXPECT_EQ(level0->LclScaling.Get(), FbxDouble3(2, 2, 2)); // from the template
    EXPECT_EQ(level0->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    // The record of "level0" has no InheritType, so this 1 comes from the template, like the
    // scaling. Its translation comes from its own record.
    EXPECT_EQ(level0->InheritType.Get(), 1);
    FbxProperty user = level0->FindProperty("UserValue");
    ASSERT_TRUE(user.IsValid());
    EXPECT_EQ(user.Get<double>(), 4.5);
    // The record's flag field is "A+U", and each letter sets a flag of its own.
    EXPECT_TRUE(user.GetFlag(FbxPropertyFlags::eUserDefined));
    EXPECT_TRUE(user.GetFlag(FbxPropertyFlags::eAnimated));
    const auto* lod = Node("lod")->GetNodeAttribute();
    // Compound children are addressed by their full path, with "|" between the parts.
    EXPECT_EQ(lod->FindProperty("Thresholds|Level0").Get<double>(), 64.0);
    // Unit and axes as the file gives them.
    EXPECT_EQ(scene->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 2.54);
    // Up is axis 2 with sign 1, front is axis 1 with sign -1 and the coordinate axis is 0 with
    // sign 1, which together make Maya's Z-up system.
    EXPECT_EQ(scene->GetGlobalSettings().GetAxisSystem(), FbxAxisSystem::MayaZUp);
}

TEST_F(SceneFeatures, MeshLayersInEveryMode) {
    const FbxMesh* mesh = Node("level0")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // The eleven stored corners split after each negative one: 0,1,2,-4 then 1,4,-3 then 0,3,9,-3,
    // giving sizes 4, 3 and 4.
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonSize(0), 4);
    EXPECT_EQ(mesh->GetPolygonSize(1), 3);
    // The corner naming control point 9 (there are 5) uses control point 0.
    EXPECT_EQ(mesh->GetPolygonVertex(2, 2), 0);
    // Replacing the corner is not silent: the import succeeds but leaves a warning.
    EXPECT_NE(warnings.find("do not exist"), std::string::npos) << warnings;
    EXPECT_FALSE(mesh->GetPolyHoleInfo(0));
    EXPECT_TRUE(mesh->GetPolyHoleInfo(1));
    // Polygon 3 is one past the end; the answer is false rather than a failure.
    EXPECT_FALSE(mesh->GetPolyHoleInfo(3));

    // Normals by control point through an index: control point 4 has normal 1.
    FbxVector4 n;
    // Corner 1 of polygon 1 is control point 4. NormalsIndex[4] is 1, and the second normal is (0,
    // 0, -1).
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(1, 1, n));
    EXPECT_EQ(n[2], -1.0);
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(0, 0, n));
    EXPECT_EQ(n[2], 1.0);

    // Layers as the Layer records give them: "second" in layer 0, "first" in layer 1.
    FbxStringList names;
    mesh->GetUVSetNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetStringAt(0), "second");
    EXPECT_STREQ(names.GetStringAt(1), "first");
    EXPECT_EQ(mesh->GetUVLayerCount(), 2);
    FbxVector2 uv;
    // Starts as true, so the first check of false proves that the call wrote the flag.
    bool unmapped = true;
    // Corner 1 of polygon 0 is entry 1 of UVIndex. It holds 1, which selects the second pair,
    // (0.75, 1).
    ASSERT_TRUE(mesh->GetPolygonVertexUV(0, 1, "first", uv, unmapped));
    EXPECT_FALSE(unmapped);
    EXPECT_EQ(uv, FbxVector2(0.75, 1));
    // Polygon 1 starts at entry 4, after the quad, so its corner 1 is entry 5, holding -1. A
    // corner without a UV is a successful call with the flag set, unlike the unknown set and the
    // out-of-range corner below, which return false.
    ASSERT_TRUE(mesh->GetPolygonVertexUV(1, 1, "first", uv, unmapped));
    EXPECT_TRUE(unmapped); // index -1
    // With one value per polygon the corner does not matter: polygon 2 takes the third pair.
    ASSERT_TRUE(mesh->GetPolygonVertexUV(2, 0, "second", uv, unmapped));
    EXPECT_EQ(uv, FbxVector2(0.5, 0.6)); // by polygon, direct
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, "third", uv, unmapped));
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 9, "first", uv, unmapped));

    const FbxLayerElementMaterial* materials = mesh->GetElementMaterial(0);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eByPolygon);
    // An index of -1, a polygon without a material, is kept as it stands and not moved to material
    // 0.
    EXPECT_EQ(materials->GetIndexArray().GetAt(2), -1);
}

TEST_F(SceneFeatures, MaterialsAndTextures) {
    FbxNode* level0 = Node("level0");
    ASSERT_EQ(level0->GetMaterialCount(), 2);
    // Materials are numbered in the order of their connections to the node, 30 and then 31, which
    // is what the indices in the mesh's material layer refer to.
    FbxSurfaceMaterial* m0 = level0->GetMaterial(0);
    EXPECT_TRUE(m0->Is<FbxSurfaceLambert>());
    // FbxSurfacePhong derives from FbxSurfaceLambert, so the Lambert check alone would also accept
    // a Phong material.
    EXPECT_FALSE(m0->Is<FbxSurfacePhong>());
    EXPECT_TRUE(level0->GetMaterial(1)->Is<FbxSurfacePhong>());
    FbxProperty diffuse = m0->FindProperty("DiffuseColor");
    EXPECT_EQ(diffuse.Get<FbxDouble3>(), FbxDouble3(0.5, 0.25, 1));
    EXPECT_FALSE(m0->FindProperty("Diffuse").IsValid()); // derived values are not kept
    // Texture 40 is connected twice in the file. Only the connection to DiffuseColor is made; the
    // one to NoSuchProperty becomes the warning checked at the end.
    ASSERT_EQ(diffuse.GetSrcObjectCount<FbxFileTexture>(), 1);
    const FbxFileTexture* t = diffuse.GetSrcObject<FbxFileTexture>(0);
    EXPECT_STREQ(t->GetFileName(), "/abs/t.png");
    EXPECT_STREQ(t->GetRelativeFileName(), "t.png");
    EXPECT_EQ(t->UVSet.Get(), "second");
    EXPECT_NE(warnings.find("NoSuchProperty"), std::string::npos) << warnings;
}

TEST_F(SceneFeatures, PivotsAndParentsEnterTheTransform) {
    // Locally T(1,2,3) * Rp(0,1,0) * R(0) * Rp^-1 * S(2): x = 1 goes to (3, 2, 3); the parent
    // "lod" scales by 2 (its template's scaling).
    const FbxVector4 local = Node("level0")->EvaluateLocalTransform().MultT(FbxVector4(1, 0, 0));
    // The point (1, 0, 0) is scaled to (2, 0, 0). The pivot takes y to -1 and back to 0, as there
    // is no rotation, and the translation gives (3, 2, 3). The parent then doubles that to (6, 4,
    // 6).
    const FbxVector4 global = Node("level0")->EvaluateGlobalTransform().MultT(FbxVector4(1, 0, 0));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(local[k], (FbxVector4(3, 2, 3))[k], 1e-12);
        EXPECT_NEAR(global[k], (FbxVector4(6, 4, 6))[k], 1e-12);
    }
}

} // namespace

namespace {

// Files can hold reals beyond every integer kind; reading them as integers clamps (found by fuzzing).
TEST(PropertyValues, HugeRealsReadAsIntegersClamp) {
    FbxManager* manager = FbxManager::Create();
    FbxObject* object = FbxObject::Create(manager, "o");
    FbxProperty big = FbxProperty::Create(object, FbxDoubleDT, "big");
    ASSERT_TRUE(big.Set(1.2e24));
    EXPECT_EQ(big.Get<double>(), 1.2e24);
    // 1.2e24 is far above the largest long long, about 9.2e18, and converting such a double
    // directly is undefined in C++, hence the clamp. The double read before it shows that the
    // stored value itself is untouched.
    EXPECT_EQ(big.Get<long long>(), std::numeric_limits<long long>::max());
    FbxProperty integer = FbxProperty::Create(object, FbxIntDT, "integer");
    ASSERT_TRUE(integer.Set(-1e300));
    // The result is the limit of long long, the type asked for, even though the property was
    // created as an integer.
    EXPECT_EQ(integer.Get<long long>(), std::numeric_limits<long long>::min());
    manager->Destroy();
}

} // namespace

namespace {

// Objects with many property records (looked up through a map) read like those with few.
TEST(PropertyValues, ManyRecordsOnOneObject) {
    // A minimal file with no header section, definitions or connections. The node is still found
    // below, since an unplaced model is kept under the root.
    std::string text = "; FBX 7.4.0 project file\nObjects:  {\n\tModel: 1, \"Model::many\", \"Null\" {\n"
                       "\t\tProperties70:  {\n";
    // The values spread over seven compounds: i = 10 gives "Group3|value10" with 10.5. No compound
    // has a record of its own, so the reader has to create Group0 to Group6 from the paths.
    for (int i = 0; i < 300; ++i)
        text += "\t\t\tP: \"Group" + std::to_string(i % 7) + "|value" + std::to_string(i) +
                "\", \"double\", \"Number\", \"\"," + std::to_string(i) + ".5\n";
    // Written after the 300 others, so a property that every node has must also be found among
    // many records.
    text += "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n";
    text += "\t\t\tP: \"Group3|value3\", \"double\", \"Number\", \"\",-1\n"; // a second record wins
    text += "\t\t}\n\t}\n}\n";
    readertest::ImportedScene s(std::vector<char>(text.begin(), text.end()));
    ASSERT_TRUE(s.imported) << s.Status();
    const FbxNode* node = s.Node("many");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    for (int i = 0; i < 300; ++i) {
        const FbxProperty p =
            node->FindProperty(("Group" + std::to_string(i % 7) + "|value" + std::to_string(i)).c_str());
        ASSERT_TRUE(p.IsValid()) << i;
        // Only i = 3 was written twice, first as 3.5 and then as -1, and the later record counts.
        EXPECT_EQ(p.Get<double>(), i == 3 ? -1.0 : i + 0.5);
    }
    int groups = 0;
    // rfind with position 0 tests whether the name starts with "Group". GetName gives the last
    // part of the path, so "Group3|value10" is seen as "value10" and adds nothing; only the
    // compounds count.
    for (FbxProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p))
        groups += std::string(p.GetName().Buffer()).rfind("Group", 0) == 0;
    EXPECT_EQ(groups, 7); // each compound made once
}

} // namespace
