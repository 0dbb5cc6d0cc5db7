/*
 * Checks the scene model in memory, without writing a file: object lifetime, properties,
 * connections, nodes, meshes, textures, matrices, axis systems, settings and status. Tests that
 * need objects make their own manager, usually through ManagerHolder, and create the objects from
 * it, so no scene state passes from one test to the next. A typical test changes something one
 * way, such as through a typed member, and reads it back another way, by path, index, type or from
 * the other end of a connection. Later tests repeat lookups after objects were destroyed and
 * others made, where remembered results or reused memory could give a stale answer.
 */
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace fbxsdk;
using fbxtest::ManagerHolder;

// Creates the manager by hand rather than through ManagerHolder because destroying it is part of
// what is tested.
TEST(FbxManagerTest, DestroyFreesEveryObjectAndObjectDestroyDisconnects) {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "s");
    FbxNode* node = FbxNode::Create(manager, "n");
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    node->AddNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    FbxLayerElementNormal::Create(mesh, "never set on a layer");
    // Taken after the layer element was made. Were the element a counted object freed along with
    // its mesh, the count would fall by two below instead of one.
    const int before = manager->GetObjectCount();
    mesh->Destroy();
    EXPECT_EQ(manager->GetObjectCount(), before - 1);
    // The node must have dropped its link when the mesh died; otherwise it would hand out a
    // pointer to a destroyed object.
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    // The rest (scene, its root, settings, document information, node) goes with the manager;
    // the sanitizer build reports anything left behind.
    manager->Destroy();
}

// Destroying a scene takes down what belongs to it, here its root, settings, document information
// and the attached node, but leaves other objects of the same manager alone.
TEST(FbxManagerTest, DestroyingASceneDestroysItsMembers) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxNode* node = FbxNode::Create(h.manager, "n");
    scene->GetRootNode()->AddChild(node);
    FbxNode* outside = FbxNode::Create(h.manager, "not in the scene");
    EXPECT_EQ(node->GetScene(), scene);
    // An object belongs to no scene until it is connected into one; being made by the same manager
    // is not enough.
    EXPECT_EQ(outside->GetScene(), nullptr);
    scene->Destroy();
    // The one object left is the outside node. The scene and node pointers must not be used from
    // here on.
    EXPECT_EQ(h.manager->GetObjectCount(), 1);
}

// Both nodes carry the same name on purpose: identity comes from the id, and names may repeat.
// Zero is never expected as an id.
TEST(FbxObjectTest, IdsAreUniqueAndNonZero) {
    ManagerHolder h;
    FbxNode* a = FbxNode::Create(h.manager, "a");
    FbxNode* b = FbxNode::Create(h.manager, "a");
    EXPECT_NE(a->GetUniqueID(), 0u);
    EXPECT_NE(a->GetUniqueID(), b->GetUniqueID());
    EXPECT_STREQ(b->GetName(), "a");
}

TEST(FbxObjectTest, NamesChangeToLongerShorterTheirOwnAndNone) {
    ManagerHolder h;
    // A null name reads back as an empty string, not as null.
    FbxNode* node = FbxNode::Create(h.manager, nullptr);
    EXPECT_STREQ(node->GetName(), "");
    const std::string longName(300, 'x');
    // Lengths of 5, 300, 1, 0 and 17 make the name grow, shrink, vanish and grow again on one
    // object.
    const char* names[] = {"short", longName.c_str(), "a", "", "conifer_1234_m_12"};
    for (const char* name : names) {
        node->SetName(name);
        EXPECT_EQ(node->GetName(), std::string(name));
        // Another object made now keeps its own name, whatever memory the old name gave back.
        FbxNode* other = FbxNode::Create(h.manager, "other");
        EXPECT_STREQ(other->GetName(), "other");
        // Checked a second time because creating the other object may have taken memory the name
        // gave up; a name still pointing there would now have changed.
        EXPECT_EQ(node->GetName(), std::string(name));
        other->Destroy();
    }
    // The argument may point into the very storage that is being replaced, so the text has to
    // survive until it has been taken over.
    node->SetName(node->GetName());
    EXPECT_STREQ(node->GetName(), "conifer_1234_m_12");
    node->SetName(nullptr);
    EXPECT_STREQ(node->GetName(), "");
}

// Values are written through typed members and read by name as another type, which makes the
// property convert between its stored kind and the one asked for.
TEST(FbxPropertyTest, TypedValuesConvertBetweenNumericKinds) {
    ManagerHolder h;
    FbxNode* node = FbxNode::Create(h.manager, "n");
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(h.manager, "p");

    node->Show.Set(false);
    EXPECT_FALSE(node->Show.Get());
    node->DefaultAttributeIndex.Set(3);
    EXPECT_EQ(node->FindProperty("DefaultAttributeIndex").Get<double>(), 3.0);
    phong->Shininess.Set(12.5);
    // The member is called Shininess but its property is registered as ShininessExponent. The
    // stored 12.5 comes back as 12 when read as an int.
    EXPECT_EQ(phong->FindProperty("ShininessExponent").Get<int>(), 12);
    node->LclTranslation.Set(FbxDouble3(1, 2, 3));
    EXPECT_EQ(node->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    node->LclRotation.Set(FbxVector4(4, 5, 6, 7)); // a four-component value sets the first three
    EXPECT_EQ(node->LclRotation.Get(), FbxDouble3(4, 5, 6));
    phong->ShadingModel.Set(FbxString("Phong"));
    EXPECT_STREQ(phong->ShadingModel.Get().Buffer(), "Phong");
    node->RotationOrder.Set(4);
    EXPECT_EQ(node->RotationOrder.Get(), 4);
    // Setting an int must not turn the property into an int property; its declared kind stays
    // enum.
    EXPECT_EQ(node->RotationOrder.GetPropertyDataType().GetType(), eFbxEnum);

    // Kinds that do not convert are refused and leave the value alone.
    EXPECT_FALSE(node->LclTranslation.FbxProperty::Set(2.0));
    // The qualified name reaches the untyped Set of the base class, which the typed member's own
    // Set hides. That lets the test offer a value of a wrong kind and see the refusal in the
    // return value.
    EXPECT_FALSE(phong->ShadingModel.FbxProperty::Set(1));
    EXPECT_EQ(node->LclTranslation.Get(), FbxDouble3(1, 2, 3));
}

TEST(FbxPropertyTest, CompoundPathsFindTheSameProperty) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxDocumentInfo* info = scene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    info->Original_ApplicationVendor.Set(FbxString("Vendor"));
    // The bar separates levels: the first part names a compound property of the object, the next a
    // child inside it.
    FbxProperty byPath = info->FindProperty("Original|ApplicationVendor");
    ASSERT_TRUE(byPath.IsValid());
    // Equal here means the same property of the same object, not merely an equal value. The path,
    // the member and the search from the compound must all arrive at one property.
    EXPECT_EQ(byPath, info->Original_ApplicationVendor);
    EXPECT_EQ(info->FindProperty("Original").Find("ApplicationVendor"), byPath);
    EXPECT_STREQ(byPath.GetHierarchicalName().Buffer(), "Original|ApplicationVendor");
    // GetName gives the last part alone, GetHierarchicalName the full path from the object down.
    EXPECT_STREQ(byPath.GetName().Buffer(), "ApplicationVendor");
    EXPECT_STREQ(byPath.Get<FbxString>().Buffer(), "Vendor");

    FbxPropertyHandle root = info->RootProperty.GetPropertyHandle();
    // The second argument chooses whether case matters: the lower case path fails with true and is
    // found with false.
    EXPECT_TRUE(root.Find("Original|ApplicationName", true).Valid());
    EXPECT_FALSE(root.Find("original|applicationname", true).Valid());
    EXPECT_TRUE(root.Find("original|applicationname", false).Valid());
    // A missing child of a known compound and a missing compound both give an invalid property, so
    // the caller checks IsValid before reading.
    EXPECT_FALSE(info->FindProperty("Original|Nothing").IsValid());
    EXPECT_FALSE(info->FindProperty("Nothing|ApplicationName").IsValid());
}

TEST(FbxPropertyTest, DynamicPropertiesAndDefaults) {
    ManagerHolder h;
    FbxNode* node = FbxNode::Create(h.manager, "n");
    // A property made at run time can itself be the parent of another, and the child is then
    // reached by the path Group|Value.
    FbxProperty group = FbxProperty::Create(node, FbxCompoundDT, "Group");
    FbxProperty value = FbxProperty::Create(group, FbxDoubleDT, "Value");
    value.Set(2.5);
    EXPECT_EQ(node->FindProperty("Group|Value").Get<double>(), 2.5);
    bool found = false;
    // The name exists already under the group, so with the duplicate check on, Create returns that
    // property and sets found instead of adding a second one.
    EXPECT_EQ(FbxProperty::Create(group, FbxDoubleDT, "Value", "", true, &found), value);
    EXPECT_TRUE(found);
    EXPECT_TRUE(node->LclScaling.IsDefaultValue());
    node->LclScaling.Set(FbxDouble3(2, 2, 2));
    // Any value other than the declared one, here 2 against a default scale of 1, takes the
    // property off its default.
    EXPECT_FALSE(node->LclScaling.IsDefaultValue());
}

// Guards the binding between C++ members and registered property names. The two often differ:
// LclTranslation is "Lcl Translation", CastShadow is "Casts Shadows" and Url is "DocumentUrl". A
// property member added to one of these classes belongs in the table as well.
TEST(FbxPropertyTest, MemberPropertiesAreTheDeclaredPropertiesOfTheirName) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxNode* node = FbxNode::Create(h.manager, "n");
    FbxMesh* mesh = FbxMesh::Create(h.manager, "m");
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(h.manager, "p");
    FbxFileTexture* texture = FbxFileTexture::Create(h.manager, "t");
    FbxVideo* video = FbxVideo::Create(h.manager, "v");
    FbxCamera* camera = FbxCamera::Create(h.manager, "c");
    FbxLight* light = FbxLight::Create(h.manager, "l");
    FbxGlobalSettings* settings = &scene->GetGlobalSettings();
    FbxDocumentInfo* info = scene->GetDocumentInfo();
    FbxAnimStack* stack = FbxAnimStack::Create(scene, "animStack0");
    FbxAnimLayer* layer = FbxAnimLayer::Create(scene, "animLayer0");
    // Pairs a member with the full path it is expected under. The pointer refers into an object of
    // this test's manager, which outlives the table.
    struct Member {
        const FbxProperty* property;
        const char* name;
    };
    const Member members[] = {
        {&node->QuaternionInterpolate, "QuaternionInterpolate"},
        {&node->RotationOffset, "RotationOffset"},
        {&node->RotationPivot, "RotationPivot"},
        {&node->ScalingOffset, "ScalingOffset"},
        {&node->ScalingPivot, "ScalingPivot"},
        {&node->RotationOrder, "RotationOrder"},
        {&node->RotationSpaceForLimitOnly, "RotationSpaceForLimitOnly"},
        {&node->PreRotation, "PreRotation"},
        {&node->PostRotation, "PostRotation"},
        {&node->RotationActive, "RotationActive"},
        {&node->InheritType, "InheritType"},
        {&node->GeometricTranslation, "GeometricTranslation"},
        {&node->GeometricRotation, "GeometricRotation"},
        {&node->GeometricScaling, "GeometricScaling"},
        {&node->Show, "Show"},
        {&node->DefaultAttributeIndex, "DefaultAttributeIndex"},
        {&node->Freeze, "Freeze"},
        {&node->LODBox, "LODBox"},
        {&node->LclTranslation, "Lcl Translation"},
        {&node->LclRotation, "Lcl Rotation"},
        {&node->LclScaling, "Lcl Scaling"},
        {&node->Visibility, "Visibility"},
        {&node->VisibilityInheritance, "Visibility Inheritance"},
        {&mesh->Color, "Color"},
        {&mesh->BBoxMin, "BBoxMin"},
        {&mesh->BBoxMax, "BBoxMax"},
        {&mesh->PrimaryVisibility, "Primary Visibility"},
        {&mesh->CastShadow, "Casts Shadows"},
        {&mesh->ReceiveShadow, "Receive Shadows"},
        {&phong->ShadingModel, "ShadingModel"},
        {&phong->MultiLayer, "MultiLayer"},
        {&phong->Emissive, "EmissiveColor"},
        {&phong->EmissiveFactor, "EmissiveFactor"},
        {&phong->Ambient, "AmbientColor"},
        {&phong->AmbientFactor, "AmbientFactor"},
        {&phong->Diffuse, "DiffuseColor"},
        {&phong->DiffuseFactor, "DiffuseFactor"},
        {&phong->NormalMap, "NormalMap"},
        {&phong->Bump, "Bump"},
        {&phong->BumpFactor, "BumpFactor"},
        {&phong->TransparentColor, "TransparentColor"},
        {&phong->TransparencyFactor, "TransparencyFactor"},
        {&phong->DisplacementColor, "DisplacementColor"},
        {&phong->DisplacementFactor, "DisplacementFactor"},
        {&phong->VectorDisplacementColor, "VectorDisplacementColor"},
        {&phong->VectorDisplacementFactor, "VectorDisplacementFactor"},
        {&phong->Specular, "SpecularColor"},
        {&phong->SpecularFactor, "SpecularFactor"},
        {&phong->Shininess, "ShininessExponent"},
        {&phong->Reflection, "ReflectionColor"},
        {&phong->ReflectionFactor, "ReflectionFactor"},
        {&texture->TextureTypeUse, "TextureTypeUse"},
        {&texture->Alpha, "Texture alpha"},
        {&texture->CurrentMappingType, "CurrentMappingType"},
        {&texture->WrapModeU, "WrapModeU"},
        {&texture->WrapModeV, "WrapModeV"},
        {&texture->UVSwap, "UVSwap"},
        {&texture->PremultiplyAlpha, "PremultiplyAlpha"},
        {&texture->Translation, "Translation"},
        {&texture->Rotation, "Rotation"},
        {&texture->Scaling, "Scaling"},
        {&texture->RotationPivot, "TextureRotationPivot"},
        {&texture->ScalingPivot, "TextureScalingPivot"},
        {&texture->CurrentTextureBlendMode, "CurrentTextureBlendMode"},
        {&texture->UVSet, "UVSet"},
        {&texture->UseMaterial, "UseMaterial"},
        {&texture->UseMipMap, "UseMipMap"},
        {&video->ImageSequence, "ImageSequence"},
        {&video->ImageSequenceOffset, "ImageSequenceOffset"},
        {&video->FrameRate, "FrameRate"},
        {&video->LastFrame, "LastFrame"},
        {&video->Width, "Width"},
        {&video->Height, "Height"},
        {&video->Path, "Path"},
        {&video->StartFrame, "StartFrame"},
        {&video->StopFrame, "StopFrame"},
        {&video->PlaySpeed, "PlaySpeed"},
        {&video->Offset, "Offset"},
        {&video->InterlaceMode, "InterlaceMode"},
        {&video->FreeRunning, "FreeRunning"},
        {&video->Loop, "Loop"},
        {&video->AccessMode, "AccessMode"},
        {&camera->NearPlane, "NearPlane"},
        {&camera->FarPlane, "FarPlane"},
        {&light->DecayStart, "DecayStart"},
        {&settings->UpAxis, "UpAxis"},
        {&settings->UpAxisSign, "UpAxisSign"},
        {&settings->FrontAxis, "FrontAxis"},
        {&settings->FrontAxisSign, "FrontAxisSign"},
        {&settings->CoordAxis, "CoordAxis"},
        {&settings->CoordAxisSign, "CoordAxisSign"},
        {&settings->OriginalUpAxis, "OriginalUpAxis"},
        {&settings->OriginalUpAxisSign, "OriginalUpAxisSign"},
        {&settings->UnitScaleFactor, "UnitScaleFactor"},
        {&settings->OriginalUnitScaleFactor, "OriginalUnitScaleFactor"},
        {&settings->AmbientColor, "AmbientColor"},
        {&settings->DefaultCamera, "DefaultCamera"},
        {&settings->TimeMode, "TimeMode"},
        {&settings->TimeProtocol, "TimeProtocol"},
        {&settings->SnapOnFrameMode, "SnapOnFrameMode"},
        {&settings->TimeSpanStart, "TimeSpanStart"},
        {&settings->TimeSpanStop, "TimeSpanStop"},
        {&settings->CustomFrameRate, "CustomFrameRate"},
        {&settings->CurrentTimeMarker, "CurrentTimeMarker"},
        {&info->Url, "DocumentUrl"},
        {&info->SrcUrl, "SrcDocumentUrl"},
        {&info->Original, "Original"},
        {&info->Original_ApplicationVendor, "Original|ApplicationVendor"},
        {&info->Original_ApplicationName, "Original|ApplicationName"},
        {&info->Original_ApplicationVersion, "Original|ApplicationVersion"},
        {&info->Original_FileName, "Original|FileName"},
        {&info->Original_DateTime_GMT, "Original|DateTime_GMT"},
        {&info->LastSaved, "LastSaved"},
        {&info->LastSaved_ApplicationVendor, "LastSaved|ApplicationVendor"},
        {&info->LastSaved_ApplicationName, "LastSaved|ApplicationName"},
        {&info->LastSaved_ApplicationVersion, "LastSaved|ApplicationVersion"},
        {&info->LastSaved_DateTime_GMT, "LastSaved|DateTime_GMT"},
        {&stack->Description, "Description"},
        {&stack->LocalStart, "LocalStart"},
        {&stack->LocalStop, "LocalStop"},
        {&stack->ReferenceStart, "ReferenceStart"},
        {&stack->ReferenceStop, "ReferenceStop"},
        {&layer->Weight, "Weight"},
        {&layer->Mute, "Mute"},
        {&layer->Solo, "Solo"},
        {&layer->Lock, "Lock"},
        {&layer->Color, "Color"},
        {&layer->BlendMode, "BlendMode"},
        {&layer->RotationAccumulationMode, "RotationAccumulationMode"},
        {&layer->ScaleAccumulationMode, "ScaleAccumulationMode"},
    };
    // Two checks per member: the name it reports, and that looking the name up on its owner gives
    // this very property. The second catches a lookup that ends at a different property of the
    // same name.
    for (const Member& m : members) {
        EXPECT_STREQ(m.property->GetHierarchicalName().Buffer(), m.name);
        EXPECT_EQ(*m.property, m.property->GetFbxObject()->FindProperty(m.name)) << m.name;
    }
}

// Objects of one class share their declarations, so a value, flag or extra property given to one
// must not show up on another.
TEST(FbxPropertyTest, ObjectsOfAClassKeepTheirOwnValuesFlagsAndRunTimeProperties) {
    ManagerHolder h;
    FbxNode* a = FbxNode::Create(h.manager, "a");
    FbxNode* b = FbxNode::Create(h.manager, "b");
    a->LclTranslation.Set(FbxDouble3(1, 2, 3));
    // Flags are held per object just as values are: a's property becomes hidden and b's stays
    // visible.
    a->Show.ModifyFlag(FbxPropertyFlags::eHidden, true);
    FbxProperty extra = FbxProperty::Create(a, FbxStringDT, "Extra");
    EXPECT_TRUE(extra.Set(FbxString("text")));
    EXPECT_EQ(a->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    EXPECT_EQ(b->LclTranslation.Get(), FbxDouble3(0, 0, 0));
    EXPECT_TRUE(a->Show.GetFlag(FbxPropertyFlags::eHidden));
    EXPECT_FALSE(b->Show.GetFlag(FbxPropertyFlags::eHidden));
    EXPECT_STREQ(a->FindProperty("Extra").Get<FbxString>().Buffer(), "text");
    // Extra was added to a alone; the class, and with it b, knows nothing of it.
    EXPECT_FALSE(b->FindProperty("Extra").IsValid());

    // A text property is at its default while it holds the declared text, whoever set it.
    FbxFileTexture* texture = FbxFileTexture::Create(h.manager, "t");
    // A fresh texture already holds the text "default", so the comparison below is against real
    // text and not against an empty string.
    EXPECT_STREQ(texture->UVSet.Get().Buffer(), "default");
    texture->UVSet.Set(FbxString("uvSet2"));
    EXPECT_FALSE(texture->UVSet.IsDefaultValue());
    texture->UVSet.Set(FbxString("default"));
    EXPECT_TRUE(texture->UVSet.IsDefaultValue());

    // Properties made at run time under a declared compound follow its declared children, in
    // the compound's children and depth first over the object.
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxDocumentInfo* info = scene->GetDocumentInfo();
    FbxProperty comment = FbxProperty::Create(info->Original, FbxStringDT, "Comment");
    std::vector<std::string> children;
    // GetChild and GetSibling walk the direct children of one compound; an invalid property ends
    // the chain.
    for (FbxProperty p = info->Original.GetChild(); p.IsValid(); p = p.GetSibling())
        children.push_back(p.GetName().Buffer());
    EXPECT_EQ(children, (std::vector<std::string>{"ApplicationVendor", "ApplicationName", "ApplicationVersion",
                                                  "DateTime_GMT", "FileName", "Comment"}));
    EXPECT_EQ(comment.GetParent(), info->Original);
    std::vector<std::string> all;
    // This walk covers the whole object, going down into a compound's children before moving on to
    // the next property beside it.
    for (FbxProperty p = info->GetFirstProperty(); p.IsValid(); p = info->GetNextProperty(p))
        all.push_back(p.GetHierarchicalName().Buffer());
    const auto at = std::find(all.begin(), all.end(), "Original|Comment");
    // Must stop the test when the entry is missing, since the neighbours of at are dereferenced
    // next.
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at - 1), "Original|FileName");
    // Comment is the last child of Original, so the next step of the walk leaves that compound and
    // reaches LastSaved.
    EXPECT_EQ(*(at + 1), "LastSaved");
    EXPECT_EQ(all.back(), "LastSaved|DateTime_GMT");
    FbxScene* other = FbxScene::Create(h.manager, "other");
    // The second document information must not inherit a property that was added to the first at
    // run time.
    EXPECT_FALSE(other->GetDocumentInfo()->FindProperty("Original|Comment").IsValid());
}

TEST(FbxConnectionTest, SourcesAreListedByObjectType) {
    ManagerHolder h;
    FbxSurfaceLambert* material = FbxSurfaceLambert::Create(h.manager, "m");
    FbxFileTexture* file = FbxFileTexture::Create(h.manager, "f");
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(h.manager, "l");
    FbxFileTexture* inner = FbxFileTexture::Create(h.manager, "i");
    EXPECT_TRUE(material->Diffuse.ConnectSrcObject(file));
    EXPECT_TRUE(material->Diffuse.ConnectSrcObject(layered));
    EXPECT_TRUE(layered->ConnectSrcObject(inner));
    EXPECT_TRUE(material->Diffuse.ConnectSrcObject(file)); // no second connection

    // Reaches the same property by name instead of through the member, so the connections made
    // above must be stored with the property and not with the member used to make them.
    FbxProperty diffuse = material->FindProperty(FbxSurfaceMaterial::sDiffuse);
    // Two and not three: inner is connected to the layered texture, and only direct sources are
    // counted.
    EXPECT_EQ(diffuse.GetSrcObjectCount(), 2);
    EXPECT_EQ(diffuse.GetSrcObjectCount(FbxCriteria::ObjectType(FbxFileTexture::ClassId)), 1);
    EXPECT_EQ(diffuse.GetSrcObject(FbxCriteria::ObjectType(FbxFileTexture::ClassId), 0), file);
    EXPECT_EQ(diffuse.GetSrcObjectCount(FbxCriteria::ObjectType(FbxLayeredTexture::ClassId)), 1);
    // Asking for the base class matches the classes derived from it, so the file texture and the
    // layered texture both count.
    EXPECT_EQ(diffuse.GetSrcObjectCount(FbxCriteria::ObjectType(FbxTexture::ClassId)), 2);
    // No source of the kind asked for gives null instead of a texture of another kind.
    EXPECT_EQ(diffuse.GetSrcObject(FbxCriteria::ObjectType(FbxVideo::ClassId), 0), nullptr);
    EXPECT_EQ(layered->GetSrcObject<FbxFileTexture>(0), inner);
    // The connection can be followed from either end. The file texture lists the diffuse property
    // once, although connecting was asked for twice.
    EXPECT_EQ(file->GetDstPropertyCount(), 1);
    EXPECT_EQ(file->GetDstProperty(0), diffuse);

    // Disconnecting has to update both ends: the property keeps the layered texture, and the file
    // texture has no destination left.
    EXPECT_TRUE(diffuse.DisconnectSrcObject(file));
    EXPECT_EQ(diffuse.GetSrcObjectCount(), 1);
    EXPECT_EQ(file->GetDstPropertyCount(), 0);
}

// Joining a scene spreads along connections, so objects may be wired together first and attached
// in one step afterwards.
TEST(FbxConnectionTest, ObjectsConnectedIntoASceneJoinIt) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxNode* node = FbxNode::Create(h.manager, "n");
    FbxMesh* mesh = FbxMesh::Create(h.manager, "m");
    FbxSurfaceLambert* material = FbxSurfaceLambert::Create(h.manager, "mat");
    FbxFileTexture* texture = FbxFileTexture::Create(h.manager, "t");
    material->Diffuse.ConnectSrcObject(texture); // before anything is in the scene
    node->AddNodeAttribute(mesh);
    node->AddMaterial(material);
    EXPECT_EQ(texture->GetScene(), nullptr);
    // One AddChild brings in the whole group: the node, its mesh and material, and the texture,
    // which is reached only through the material's diffuse property.
    scene->GetRootNode()->AddChild(node);
    for (FbxObject* o : std::initializer_list<FbxObject*>{node, mesh, material, texture})
        EXPECT_EQ(o->GetScene(), scene) << o->GetName();
    // The mesh is now a source of the scene itself as well as of its node, which lets the scene
    // list its objects by type.
    EXPECT_EQ(scene->GetSrcObjectCount(FbxCriteria::ObjectType(FbxMesh::ClassId)), 1);
    FbxAnimStack* stack = FbxAnimStack::Create(scene, "animStack0");
    FbxAnimLayer* layer = FbxAnimLayer::Create(scene, "animLayer0");
    // AddMember ties the layer to the stack without taking it out of the scene, as the last check
    // shows.
    EXPECT_TRUE(stack->AddMember(layer));
    EXPECT_EQ(stack->GetMember<FbxAnimLayer>(0), layer);
    EXPECT_EQ(layer->GetScene(), scene);
}

TEST(FbxNodeTest, HierarchyAttributesAndMaterials) {
    ManagerHolder h;
    FbxNode* a = FbxNode::Create(h.manager, "a");
    FbxNode* b = FbxNode::Create(h.manager, "b");
    FbxNode* c = FbxNode::Create(h.manager, "c");
    EXPECT_TRUE(a->AddChild(b));
    EXPECT_TRUE(b->AddChild(c));
    EXPECT_FALSE(c->AddChild(a)); // would make a cycle
    EXPECT_FALSE(a->AddChild(a));
    EXPECT_FALSE(a->AddChild(nullptr));
    // With true the count covers all descendants: b and, below it, c.
    EXPECT_EQ(a->GetChildCount(true), 2);
    EXPECT_TRUE(a->AddChild(c)); // moves c
    EXPECT_EQ(c->GetParent(), a);
    // A node has one parent at a time, so adding c to a took it away from b without a separate
    // RemoveChild.
    EXPECT_EQ(b->GetChildCount(), 0);

    FbxMesh* mesh = FbxMesh::Create(h.manager, "m");
    FbxStatus status;
    EXPECT_TRUE(a->AddNodeAttribute(mesh, &status));
    EXPECT_EQ(a->GetMesh(), mesh);
    EXPECT_EQ(mesh->GetNode(), a);
    // Adding an attribute the node already holds is refused. The reason goes into the status,
    // which must then carry both the error and a text.
    EXPECT_FALSE(a->AddNodeAttribute(mesh, &status));
    EXPECT_TRUE(status.Error());
    EXPECT_STRNE(status.GetErrorString(), "");
    EXPECT_FALSE(a->AddNodeAttribute(nullptr, &status));
    EXPECT_TRUE(b->AddNodeAttribute(mesh)); // one mesh, two nodes
    EXPECT_EQ(mesh->GetNodeCount(), 2);

    FbxSurfaceLambert* m0 = FbxSurfaceLambert::Create(h.manager, "m0");
    FbxSurfacePhong* m1 = FbxSurfacePhong::Create(h.manager, "m1");
    // AddMaterial returns the index the material got on this node, or -1 when it is null or
    // already there. The index is what GetMaterial takes.
    EXPECT_EQ(a->AddMaterial(m0), 0);
    EXPECT_EQ(a->AddMaterial(m1), 1);
    EXPECT_EQ(a->AddMaterial(m1), -1);
    EXPECT_EQ(a->AddMaterial(nullptr), -1);
    EXPECT_EQ(a->GetMaterial(1), m1);
    EXPECT_EQ(a->GetMaterialIndex("m1"), 1);
}

// Builds a triangle on points 0, 1, 2 and a quad on points 1, 2, 3, 4. All corners lie in one flat
// list, so the triangle takes entries 0 to 2 and the quad entries 3 to 6, seven in all.
TEST(FbxMeshTest, PolygonsLayersAndElements) {
    ManagerHolder h;
    FbxMesh* mesh = FbxMesh::Create(h.manager, "m");
    mesh->InitControlPoints(5);
    EXPECT_EQ(mesh->GetControlPointsCount(), 5);
    // New control points sit at the origin with a fourth component of 1, not 0.
    EXPECT_EQ(mesh->GetControlPointAt(4), FbxVector4(0, 0, 0, 1));
    mesh->BeginPolygon();
    for (int v : {0, 1, 2})
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    mesh->BeginPolygon();
    mesh->EndPolygon(); // no corners: dropped
    mesh->BeginPolygon();
    for (int v : {1, 2, 3, 4})
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 4);
    // Corner 3 is the quad's last and refers to point 4. Asking for corner 4 or for polygon 2 goes
    // past the end and gives -1.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 3), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 4), -1);
    EXPECT_EQ(mesh->GetPolygonSize(2), -1);
    // The first entry of polygon 1 in the flat corner list, after the triangle's three.
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 3);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 7);

    // A new mesh has no layers; creating an element through the mesh makes layer 0 on demand.
    EXPECT_EQ(mesh->GetLayer(0), nullptr);
    FbxLayerElementHole* hole = mesh->CreateElementHole();
    ASSERT_NE(mesh->GetLayer(0), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetHole(), hole);
    // Resize sets the number of elements. SetAt works within it and does not extend the array:
    // index 1 is accepted and index 2 refused.
    hole->GetDirectArray().Resize(2);
    EXPECT_TRUE(hole->GetDirectArray().SetAt(1, true));
    EXPECT_FALSE(hole->GetDirectArray().SetAt(2, true));
    EXPECT_TRUE(hole->GetDirectArray().GetAt(1));

    FbxLayerElementUV* uv0 = FbxLayerElementUV::Create(mesh, "uvSet0");
    FbxLayerElementUV* uv2 = FbxLayerElementUV::Create(mesh, "uvSet2");
    // Layer 0 came with the hole element, so these two calls make layers 1 and 2.
    mesh->CreateLayer();
    mesh->CreateLayer();
    mesh->GetLayer(0)->SetUVs(uv0, FbxLayerElement::eTextureDiffuse);
    mesh->GetLayer(2)->SetUVs(uv2, FbxLayerElement::eTextureDiffuse);
    EXPECT_EQ(mesh->GetElementUVCount(), 2);
    // UV elements are numbered by the sets that exist, not by layer. Layer 1 has none and is
    // passed over, so element 1 is the one on layer 2.
    EXPECT_EQ(mesh->GetElementUV(1), uv2);
    EXPECT_EQ(mesh->GetElementUV("uvSet2"), uv2);
    FbxStringList names;
    mesh->GetUVSetNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetStringAt(1), "uvSet2");
    uv2->Destroy();
    EXPECT_EQ(mesh->GetElementUVCount(), 1);
    // The layer stays but its slot is emptied, so it does not keep a pointer to the destroyed
    // element.
    EXPECT_EQ(mesh->GetLayer(2)->GetUVs(), nullptr);
}

TEST(FbxLayerElementArrayTest, GrowsWithoutWastingMuchRoom) {
    // Mesh arrays filled element by element stay close to their size (the scene model's memory).
    FbxLayerElementArrayTemplate<FbxVector4> normals;
    // Uses an array on its own, without a mesh or manager. The count is large so that the limit is
    // tested over many growth steps.
    for (int i = 0; i < 300000; ++i) {
        normals.Add(FbxVector4(i, 0, 0));
        // Allows about an eighth of spare room plus 16 elements. An array that doubles would fail
        // here early: 33 elements in room for 64 exceed the limit of about 53.
        ASSERT_LE(normals.GetCapacity(), normals.GetCount() * 1.126 + 16) << i;
    }
    EXPECT_EQ(normals.GetAt(299999)[0], 299999.0);
    // Reading past the end gives a default value instead of touching memory behind the array.
    EXPECT_EQ(normals.GetAt(300000), FbxVector4());
    // Lowering the count drops elements from the end and keeps the first ten as they were.
    normals.SetCount(10);
    EXPECT_EQ(normals.GetCount(), 10);
    EXPECT_EQ(normals.GetAt(9)[0], 9.0);
}

TEST(FbxLayerElementArrayTest, MeshArraysSizedAtOnceGrowAndShrinkKeepingTheirValues) {
    ManagerHolder h;
    FbxMesh* mesh = FbxMesh::Create(h.manager, "m");
    auto& index = FbxLayerElementUV::Create(mesh, "uvSet0")->GetIndexArray();
    index.Reserve(4);
    const int values[] = {7, 8, 9, 10};
    // AddMultiple returns the index of the first element it added, which is the count before the
    // call: 0 here, 5 after the single Add, and 7 for the call that adds nothing.
    EXPECT_EQ(index.AddMultiple(values, 4), 0);
    EXPECT_EQ(index.GetCapacity(), 4u);
    index.Add(11); // past the room taken at once
    EXPECT_EQ(index.AddMultiple(values, 2), 5);
    EXPECT_EQ(index.AddMultiple(values, 0), 7);
    const std::vector<int> expected = {7, 8, 9, 10, 11, 7, 8};
    // Asks for the storage again on every call, since growing and shrinking may move the elements
    // and leave an older pointer behind.
    auto held = [&index]() { return std::vector<int>(index.GetStorage(), index.GetStorage() + index.GetCount()); };
    EXPECT_EQ(held(), expected);
    index.ShrinkToFit();
    // Shrinking leaves room for exactly the seven elements held, with their values unchanged.
    EXPECT_EQ(index.GetCapacity(), expected.size());
    EXPECT_EQ(held(), expected);

    auto& holes = mesh->CreateElementHole()->GetDirectArray();
    const bool flags[] = {true, false, true};
    // Runs the bulk path for bool as well, whose elements are added from a plain bool array.
    EXPECT_EQ(holes.AddMultiple(flags, 3), 0);
    EXPECT_TRUE(holes.GetAt(2));
    EXPECT_FALSE(holes.GetAt(1));

    // Control points set at once, then again with another count.
    mesh->InitControlPoints(3);
    // The returned pointer is writable and leads to the mesh's own points, so the change shows in
    // GetControlPointAt.
    mesh->GetControlPoints()[2] = FbxVector4(1, 2, 3, 1);
    EXPECT_EQ(mesh->GetControlPointAt(2), FbxVector4(1, 2, 3, 1));
    mesh->InitControlPoints(5);
    EXPECT_EQ(mesh->GetControlPointsCount(), 5);
    EXPECT_EQ(mesh->GetControlPointAt(4), FbxVector4(0, 0, 0, 1));
    // Index 6 is past the five points present. Unlike SetAt on a layer element array, this call
    // makes the mesh long enough to take the point.
    mesh->SetControlPointAt(FbxVector4(4, 5, 6, 1), 6);
    EXPECT_EQ(mesh->GetControlPointAt(6), FbxVector4(4, 5, 6, 1));
}

TEST(FbxLayeredTextureTest, BlendModesOnlyForConnectedLayers) {
    ManagerHolder h;
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(h.manager, "DiffuseLayeredTexture");
    // A blend mode belongs to a connected texture, given by its index among them. With none
    // connected even index 0 is refused; with two, index 2 is.
    EXPECT_FALSE(layered->SetTextureBlendMode(0, FbxLayeredTexture::eOver));
    layered->ConnectSrcObject(FbxFileTexture::Create(h.manager, "a"));
    layered->ConnectSrcObject(FbxFileTexture::Create(h.manager, "b"));
    EXPECT_TRUE(layered->SetTextureBlendMode(0, FbxLayeredTexture::eOver));
    EXPECT_TRUE(layered->SetTextureBlendMode(1, FbxLayeredTexture::eModulate));
    EXPECT_FALSE(layered->SetTextureBlendMode(2, FbxLayeredTexture::eModulate));
    FbxLayeredTexture::EBlendMode mode;
    // The mode comes back through the second argument, which may be read only after the call has
    // succeeded.
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eModulate);
    // Fixes the numeric values of the enumerators, so reordering the enum makes the test fail.
    EXPECT_EQ(FbxLayeredTexture::eOver, 4);
    EXPECT_EQ(FbxLayeredTexture::eModulate, 2);
}

// One translation, rotation and scaling to build a matrix from. Rotation is in degrees, as the
// quarter turn with 90 shows, and name becomes part of the test's name.
struct TrsCase {
    const char* name;
    FbxVector4 t, r, s;
};

// GoogleTest finds this overload by the argument's type and prints the case name. It must stay in
// the same namespace as the struct, or the parameter is printed as raw bytes.
void PrintTo(const TrsCase& c, std::ostream* out) {
    *out << c.name;
}

class FbxAMatrixTest : public ::testing::TestWithParam<TrsCase> {};

// Takes a matrix apart and builds it again from the parts. It compares matrices, not angles or
// scales, because the parts are not unique: after a quarter turn about Y several pairs of X and Z
// angles give the same rotation, and a mirror can be put on another axis with a matching turn.
TEST_P(FbxAMatrixTest, TrsRoundTripsThroughTheMatrix) {
    const TrsCase& c = GetParam();
    const FbxAMatrix m(c.t, c.r, c.s);
    const FbxAMatrix back(m.GetT(), m.GetR(), m.GetS());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(static_cast<const double*>(m)[i], static_cast<const double*>(back)[i], 1e-9) << i;
    // Translation, unlike the other parts, must come back as given, so it is compared directly and
    // more tightly.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m.GetT()[i], c.t[i], 1e-12);
    // Translation sits in elements 12 to 14.
    EXPECT_EQ(static_cast<const double*>(m)[12], c.t[0]);
    EXPECT_EQ(static_cast<const double*>(m)[14], c.t[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FbxAMatrixTest,
                         ::testing::Values(TrsCase{"Translation", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
                                           TrsCase{"Rotation", {0, 0, 0}, {30, 45, 60}, {1, 1, 1}},
                                           TrsCase{"AllThree", {-4, 5, 0.5}, {10, -20, 170}, {2, 0.5, 3}},
                                           TrsCase{"QuarterTurnAboutY", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
                                           TrsCase{"Mirror", {1, 1, 1}, {0, 0, 0}, {-1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FbxAMatrixProductTest, ComposesRightToLeftAndGetRIsEulerXYZ) {
    // Rotating (1, 0, 0) by 90 degrees about Z gives (0, 1, 0); translating afterwards adds.
    const FbxAMatrix rotate(FbxVector4(0, 0, 0), FbxVector4(0, 0, 90), FbxVector4(1, 1, 1));
    const FbxAMatrix move(FbxVector4(5, 0, 0), FbxVector4(0, 0, 0), FbxVector4(1, 1, 1));
    // The right factor acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (5, 1, 0). In
    // the opposite order the point would move to (6, 0, 0) and turn to (0, 6, 0).
    const FbxVector4 p = (move * rotate).MultT(FbxVector4(1, 0, 0));
    EXPECT_NEAR(p[0], 5, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    // X first, then Y: (0, 1, 0) about X by 90 -> (0, 0, 1), about Y by 90 -> (1, 0, 0).
    const FbxAMatrix xy(FbxVector4(0, 0, 0), FbxVector4(90, 90, 0), FbxVector4(1, 1, 1));
    const FbxVector4 q = xy.MultT(FbxVector4(0, 1, 0));
    // Tells the orders apart: with Y first the point would stay at (0, 1, 0) and then turn about X
    // to (0, 0, 1), leaving x at 0.
    EXPECT_NEAR(q[0], 1, 1e-12);
    EXPECT_NEAR(q[2], 0, 1e-12);
    // The scaling of 2 has to be divided out before the angles are read. None of the three is near
    // 90 degrees, so they can be compared one by one.
    const FbxVector4 r = FbxAMatrix(FbxVector4(), FbxVector4(10, 20, 30), FbxVector4(2, 2, 2)).GetR();
    EXPECT_NEAR(r[0], 10, 1e-9);
    EXPECT_NEAR(r[1], 20, 1e-9);
    EXPECT_NEAR(r[2], 30, 1e-9);
    // A matrix times its inverse is the identity. Element (3, 0) is the x translation and must
    // vanish, while (0, 0) lies on the diagonal and must be 1.
    const FbxAMatrix inverse = (move * rotate).Inverse() * (move * rotate);
    EXPECT_NEAR(inverse.Get(3, 0), 0, 1e-12);
    EXPECT_NEAR(inverse.Get(0, 0), 1, 1e-12);
}

// An axis system with the six numbers it should be stored as. Only the address of the system is
// kept, and the system itself is read when the test runs, so the order in which global objects are
// set up does not matter.
struct AxisCase {
    const char* name;
    const FbxAxisSystem* system;
    int values[6]; // up, up sign, front, front sign, coord, coord sign
};

void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.name;
}

class FbxAxisSystemTest : public ::testing::TestWithParam<AxisCase> {};

// SetAxisSystem spreads the system over six integer properties, and GetAxisSystem has to rebuild
// an equal system from those six alone.
TEST_P(FbxAxisSystemTest, FileAxesRoundTrip) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxGlobalSettings& g = scene->GetGlobalSettings();
    g.SetAxisSystem(*GetParam().system);
    const int got[6] = {g.UpAxis.Get(),        g.UpAxisSign.Get(), g.FrontAxis.Get(),
                        g.FrontAxisSign.Get(), g.CoordAxis.Get(),  g.CoordAxisSign.Get()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], GetParam().values[i]) << i;
    EXPECT_EQ(g.GetAxisSystem(), *GetParam().system);
}

// OpenGL and DirectX agree in everything but the sign of the third axis, 1 against -1, which is
// the change of handedness. MayaZUp covers another up axis and a negative front sign.
INSTANTIATE_TEST_SUITE_P(Systems, FbxAxisSystemTest,
                         ::testing::Values(AxisCase{"OpenGL", &FbxAxisSystem::OpenGL, {1, 1, 2, 1, 0, 1}},
                                           AxisCase{"MayaZUp", &FbxAxisSystem::MayaZUp, {2, 1, 1, -1, 0, 1}},
                                           AxisCase{"DirectX", &FbxAxisSystem::DirectX, {1, 1, 2, 1, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FbxGlobalSettingsTest, DefaultsAndSystemUnit) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    FbxGlobalSettings& g = scene->GetGlobalSettings();
    EXPECT_EQ(g.GetAxisSystem(), FbxAxisSystem::OpenGL);
    EXPECT_EQ(g.GetSystemUnit(), FbxSystemUnit::cm);
    g.SetSystemUnit(FbxSystemUnit::m);
    // The unit is stored as its length in centimetres, so a metre gives 100, and reading the unit
    // back turns that number into the same unit again.
    EXPECT_EQ(g.UnitScaleFactor.Get(), 100.0);
    EXPECT_EQ(g.GetSystemUnit(), FbxSystemUnit::m);
}

TEST(FbxIOSettingsTest, BoolPropsByPath) {
    ManagerHolder h;
    FbxIOSettings* s = FbxIOSettings::Create(h.manager, "IOSRoot");
    // The second argument is the fallback for a path that does not exist. Passing true and getting
    // false shows that the property is there from the start and is off.
    EXPECT_FALSE(s->GetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true));
    s->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true);
    EXPECT_TRUE(s->GetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", false));
    // An unknown path returns whichever fallback was given, shown with both values so that a fixed
    // answer would not pass.
    EXPECT_TRUE(s->GetBoolProp("No|Such|Path", true));
    EXPECT_FALSE(s->GetBoolProp("No|Such|Path", false));
    s->SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Gobo", false);
    // Reading with the opposite fallback makes sure the answer is the stored false.
    EXPECT_FALSE(s->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Gobo", true));
}

TEST(FbxIOPluginRegistryTest, WriterDescriptions) {
    ManagerHolder h;
    FbxIOPluginRegistry* r = h.manager->GetIOPluginRegistry();
    const int binary = r->FindWriterIDByDescription("FBX binary (*.fbx)");
    const int ascii = r->FindWriterIDByDescription("FBX ascii (*.fbx)");
    EXPECT_GE(binary, 0);
    EXPECT_GE(ascii, 0);
    EXPECT_NE(binary, ascii);
    // The description has to match in full; the leading part alone finds no writer and gives -1.
    EXPECT_EQ(r->FindWriterIDByDescription("FBX binary"), -1);
    EXPECT_STREQ(r->GetWriterFormatDescription(ascii), "FBX ascii (*.fbx)");
}

TEST(FbxStatusTest, ErrorString) {
    FbxStatus s;
    EXPECT_FALSE(s.Error());
    EXPECT_STREQ(s.GetErrorString(), "");
    s.SetCode(FbxStatus::eFailure, "Writing failed");
    EXPECT_TRUE(s.Error());
    EXPECT_STREQ(s.GetErrorString(), "Writing failed");
    // Setting a code without text leaves the earlier text in place.
    s.SetCode(FbxStatus::eInvalidFile);
    EXPECT_STREQ(s.GetErrorString(), "Writing failed");
    s.Clear();
    s.SetCode(FbxStatus::eInvalidFile);
    // After Clear there is no earlier text to keep, so the code has to supply a description of its
    // own.
    EXPECT_STRNE(s.GetErrorString(), "");
}

// The parent's sources mix nodes and materials in turn, so the i-th child is not the i-th
// connection. Indexes count within one kind and must follow every change to the list.
TEST(FbxObjectTest, LookupsByKindFollowConnectionChanges) {
    ManagerHolder h;
    FbxNode* parent = FbxNode::Create(h.manager, "parent");
    std::vector<FbxNode*> children;
    for (int i = 0; i < 5; ++i) {
        children.push_back(FbxNode::Create(h.manager, ("c" + std::to_string(i)).c_str()));
        parent->AddChild(children.back());
        parent->AddMaterial(FbxSurfaceLambert::Create(h.manager, ("m" + std::to_string(i)).c_str()));
    }
    // Walking forwards, backwards and interleaved with another kind gives the same answers.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parent->GetChild(i), children[i]);
        EXPECT_STREQ(parent->GetMaterial(i)->GetName(), ("m" + std::to_string(i)).c_str());
    }
    for (int i = 4; i >= 0; --i)
        EXPECT_EQ(parent->GetChild(i), children[i]);
    EXPECT_EQ(parent->GetChild(5), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 5);

    // Traced by child number: removing 1 leaves 0, 2, 3, 4; adding it again puts it last, 0, 2, 3,
    // 4, 1; destroying 3 gives 0, 2, 4, 1, so index 2 is then child 4.
    parent->RemoveChild(children[1]);
    EXPECT_EQ(parent->GetChildCount(), 4);
    EXPECT_EQ(parent->GetChild(1), children[2]);
    parent->AddChild(children[1]);
    EXPECT_EQ(parent->GetChildCount(), 5);
    EXPECT_EQ(parent->GetChild(4), children[1]);
    children[3]->Destroy();
    EXPECT_EQ(parent->GetChildCount(), 4);
    EXPECT_EQ(parent->GetChild(2), children[4]);
}

// The parent's sources are its children plus one material, so the list is one longer than count.
// With count 9 it goes from 10 entries to 8 when two children are destroyed and back to 9 with the
// new one, passing the limit in both directions.
TEST(FbxObjectTest, LookupsByKindAreRightForShortAndLongListsBothWays) {
    // Up to 8 connections a list is scanned, beyond that a cursor remembers the last lookup.
    for (int count : {3, 8, 9, 40}) {
        SCOPED_TRACE(count);
        ManagerHolder h;
        FbxNode* parent = FbxNode::Create(h.manager, "parent");
        FbxSurfaceLambert* material = FbxSurfaceLambert::Create(h.manager, "shared");
        std::vector<FbxNode*> children;
        for (int i = 0; i < count; ++i) {
            children.push_back(FbxNode::Create(h.manager, ("c" + std::to_string(i)).c_str()));
            EXPECT_TRUE(parent->AddChild(children.back()));
            // Every other child also draws on the parent's material: the material's destinations
            // are the parent and the even children, and the parent's sources mix both kinds.
            if (i % 2 == 0) {
                EXPECT_EQ(children.back()->AddMaterial(material), 0);
            }
            // Puts the parent's material into the middle of its children, so a walk over the
            // children has to step over an entry of the other kind.
            if (i == count / 2)
                parent->AddMaterial(material);
        }
        // Captures by reference, so later calls see the children list as it is then. An ASSERT in
        // it leaves the lambda and not the test.
        auto expectChildren = [&] {
            ASSERT_EQ(parent->GetChildCount(), static_cast<int>(children.size()));
            // Forwards with a lookup of the other kind between any two, then backwards.
            for (size_t i = 0; i < children.size(); ++i) {
                EXPECT_EQ(parent->GetChild(static_cast<int>(i)), children[i]);
                EXPECT_EQ(parent->GetMaterial(0), material);
            }
            // Tests before it decrements, which lets an unsigned index run down to 0 without
            // wrapping round.
            for (size_t i = children.size(); i-- > 0;)
                EXPECT_EQ(parent->GetChild(static_cast<int>(i)), children[i]);
            EXPECT_EQ(parent->GetChild(static_cast<int>(children.size())), nullptr);
        };
        auto expectUsers = [&] {
            std::vector<FbxNode*> users;
            for (FbxNode* c : children)
                if (c->IsConnectedSrcObject(material))
                    users.push_back(c);
            // The extra one is the parent, which uses the material too. With count 3 the users are
            // children 0 and 2, and the material has three destinations.
            ASSERT_EQ(material->GetDstObjectCount<FbxNode>(), static_cast<int>(users.size()) + 1);
            int found = 0;
            for (int i = 0; i < material->GetDstObjectCount<FbxNode>(); ++i) {
                FbxNode* user = material->GetDstObject<FbxNode>(i);
                // Adds one for each destination that is an expected child. The parent is left out,
                // so the total must equal the number of users.
                found += user != parent && std::find(users.begin(), users.end(), user) != users.end();
            }
            EXPECT_EQ(found, static_cast<int>(users.size()));
            EXPECT_EQ(material->GetDstObject<FbxNode>(material->GetDstObjectCount<FbxNode>()), nullptr);
        };
        expectChildren();
        expectUsers();

        // A child destroyed and a new one made in its place (the manager may reuse its memory):
        // the lists answer for what they hold now, and the new node knows no old connection.
        children[1]->Destroy();
        // Child 0 used the material and child 1 did not, so the parent's and the material's lists
        // shrink by different amounts. Both go from the front, which shifts every remaining index.
        children[0]->Destroy();
        // The destroyed pointers leave the vector before the checks run, since those call methods
        // on its elements.
        children.erase(children.begin(), children.begin() + 2);
        expectChildren();
        expectUsers();
        FbxNode* fresh = FbxNode::Create(h.manager, "fresh");
        EXPECT_EQ(fresh->GetParent(), nullptr);
        EXPECT_EQ(fresh->GetChildCount(), 0);
        EXPECT_EQ(fresh->GetMaterialCount(), 0);
        EXPECT_TRUE(parent->AddChild(fresh));
        // The new node has no materials of its own yet, so the shared one gets index 0, whatever a
        // node formerly at that address held.
        EXPECT_EQ(fresh->AddMaterial(material), 0);
        children.push_back(fresh);
        expectChildren();
        expectUsers();
        EXPECT_EQ(fresh->GetParent(), parent);
    }
}

// Evaluated transforms may be remembered per node. A node created where a destroyed one lay must
// get its own result, not the one remembered for its predecessor.
TEST(FbxObjectTest, ANodeMadeAfterOthersWereDestroyedEvaluatesItsOwnTransform) {
    ManagerHolder h;
    FbxScene* scene = FbxScene::Create(h.manager, "s");
    for (int round = 0; round < 3; ++round) {
        FbxNode* node = FbxNode::Create(h.manager, "n");
        scene->GetRootNode()->AddChild(node);
        node->LclTranslation.Set(FbxDouble3(round, 0, 0));
        EXPECT_EQ(node->EvaluateGlobalTransform().GetT()[0], round);
        // An unconnected node destroyed right after its evaluation, and its successor evaluated
        // before anything else changes.
        FbxNode* loose = FbxNode::Create(h.manager, "loose");
        // Moved along y while the other node moves along x, and by a different amount in each
        // round, so a result taken over from an earlier node shows up as a wrong number.
        loose->LclTranslation.Set(FbxDouble3(0, round + 10, 0));
        EXPECT_EQ(loose->EvaluateGlobalTransform().GetT()[1], round + 10);
        loose->Destroy();
        node->Destroy();
    }
}

TEST(FbxPropertyTest, EveryDeclaredPropertyKeepsItsValueWhateverOrderTheyChangeIn) {
    // Two nodes changed in turns, in an order that inserts changed properties before, between
    // and after those already changed, so that their slots grow past every step of their room.
    ManagerHolder h;
    FbxNode* untouched = FbxNode::Create(h.manager, "c");
    FbxNode* nodes[2] = {FbxNode::Create(h.manager, "a"), FbxNode::Create(h.manager, "b")};
    // Handles to the three-component properties of both nodes in the order of the walk, so an
    // index means the same property on either node.
    std::vector<FbxProperty> declared[2];
    for (int n = 0; n < 2; ++n)
        for (FbxProperty p = nodes[n]->GetFirstProperty(); p.IsValid(); p = nodes[n]->GetNextProperty(p))
            if (p.GetPropertyDataType().GetType() == eFbxDouble3)
                declared[n].push_back(p);
    ASSERT_GE(declared[0].size(), 10u);
    const size_t count = declared[0].size();
    std::vector<size_t> order;
    // Steps through the properties in jumps of seven. For a count of 10 the order is 3, 0, 7, 4,
    // 1, 8, 5, 2, 9, 6, which inserts changes on both sides of earlier ones.
    for (size_t i = 0; i < count; ++i)
        order.push_back((i * 7 + 3) % count);
    // As many distinct entries as properties means each is visited exactly once. A count divisible
    // by 7 would repeat some and skip others, and the checks below would then be wrong.
    ASSERT_EQ(std::set<size_t>(order.begin(), order.end()).size(), count) << "7 and the count share no factor";
    // No value equals a default (zeros or ones).
    auto value = [](int n, size_t i) { return FbxDouble3(n + 2, static_cast<double>(i) + 2, -static_cast<double>(i)); };
    for (size_t k = 0; k < count; ++k) {
        for (int n = 0; n < 2; ++n) {
            EXPECT_TRUE(declared[n][order[k]].Set(value(n, order[k])));
            EXPECT_EQ(declared[n][order[k]].Get<FbxDouble3>(), value(n, order[k]));
        }
        // The ones changed so far hold their values, the others still their defaults.
        for (int n = 0; n < 2; ++n)
            for (size_t j = 0; j < count; ++j) {
                const FbxProperty p = declared[n][order[j]];
                // Expected defaults come from the untouched node, so they need not be listed here.
                // Both nodes have been changed by this point, so entries up to and including k
                // hold new values on each.
                const FbxDouble3 expected =
                    j <= k ? value(n, order[j]) : untouched->FindProperty(p.GetName().Buffer()).Get<FbxDouble3>();
                EXPECT_EQ(p.Get<FbxDouble3>(), expected) << n << " " << p.GetName().Buffer();
                EXPECT_EQ(p.IsDefaultValue(), j > k) << n << " " << p.GetName().Buffer();
            }
    }
    // With every one of these properties changed on the other two nodes, the third still reads the
    // class defaults.
    EXPECT_EQ(untouched->LclScaling.Get(), FbxDouble3(1, 1, 1));
    EXPECT_EQ(untouched->GeometricScaling.Get(), FbxDouble3(1, 1, 1));
    EXPECT_EQ(untouched->LclTranslation.Get(), FbxDouble3(0, 0, 0));
}
