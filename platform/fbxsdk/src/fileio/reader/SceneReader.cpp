#include "SceneReader.h"

#include "ArrayDecoder.h"
#include "Base64.h"
#include "EmbeddedFileExtractor.h"
#include "MeshReader.h"
#include "ObjectName.h"
#include "PropertyReader.h"

#include <fbxsdk/fileio/FbxEmbeddedFileCallback.h>
#include <fbxsdk/scene/FbxDocumentInfo.h>
#include <fbxsdk/scene/FbxGlobalSettings.h>
#include <fbxsdk/scene/FbxScene.h>
#include <fbxsdk/scene/FbxVideo.h>
#include <fbxsdk/scene/animation/FbxAnimLayer.h>
#include <fbxsdk/scene/animation/FbxAnimStack.h>
#include <fbxsdk/scene/geometry/FbxCamera.h>
#include <fbxsdk/scene/geometry/FbxGenericNodeAttribute.h>
#include <fbxsdk/scene/geometry/FbxLODGroup.h>
#include <fbxsdk/scene/geometry/FbxLight.h>
#include <fbxsdk/scene/geometry/FbxMesh.h>
#include <fbxsdk/scene/geometry/FbxNode.h>
#include <fbxsdk/scene/geometry/FbxNull.h>
#include <fbxsdk/scene/geometry/FbxSkeleton.h>
#include <fbxsdk/scene/shading/FbxFileTexture.h>
#include <fbxsdk/scene/shading/FbxLayeredTexture.h>
#include <fbxsdk/scene/shading/FbxSurfacePhong.h>

#include <map>
#include <new>
#include <unordered_map>

namespace fbxsdk::reader {

namespace {

// Attribute kinds without a class of their own, by the names files give them.
const struct {
    // Matched exactly, case included, against a record's subtype. A subtype that is not listed
    // gets eUnknown, but its own name is still handed to the generic attribute.
    const char* name;
    FbxNodeAttribute::EType type;
} kGenericKinds[] = {
    {"Marker", FbxNodeAttribute::eMarker},
    {"Nurbs", FbxNodeAttribute::eNurbs},
    {"Patch", FbxNodeAttribute::ePatch},
    {"CameraStereo", FbxNodeAttribute::eCameraStereo},
    {"CameraSwitcher", FbxNodeAttribute::eCameraSwitcher},
    {"OpticalReference", FbxNodeAttribute::eOpticalReference},
    {"OpticalMarker", FbxNodeAttribute::eOpticalMarker},
    {"NurbsCurve", FbxNodeAttribute::eNurbsCurve},
    {"TrimNurbsSurface", FbxNodeAttribute::eTrimNurbsSurface},
    {"Boundary", FbxNodeAttribute::eBoundary},
    {"NurbsSurface", FbxNodeAttribute::eNurbsSurface},
    {"Shape", FbxNodeAttribute::eShape},
    {"SubDiv", FbxNodeAttribute::eSubDiv},
    {"CachedEffect", FbxNodeAttribute::eCachedEffect},
    {"Line", FbxNodeAttribute::eLine},
};

// Values a material's file holds that its colours and factors already determine.
bool IsDerivedMaterialValue(std::string_view name) {
    // Whole names are compared, so "Diffuse" is skipped while "DiffuseColor" and "DiffuseFactor"
    // still reach the material.
    for (const char* derived : {"Emissive", "Ambient", "Diffuse", "Specular", "Shininess", "Opacity", "Reflectivity"})
        if (name == derived)
            return true;
    return false;
}

// Changes only ASCII letters, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

struct SceneReader::Impl {
    Impl(const ElementTree& t, FbxScene& s, const SceneReadOptions& o)
        : tree(t), scene(s), options(o), props(t), decoder(t) {}

    const ElementTree& tree;
    FbxScene& scene;
    SceneReadOptions options;
    PropertyReader props;
    // Decodes every array of the file.
    ArrayDecoder decoder;
    std::vector<std::string>* warnings = nullptr;
    std::string error;
    bool outOfMemory = false;

    // Maps an object type to its templates, each a template name with its Properties70 element in
    // the tree. The transparent std::less<> lets a string_view be looked up without building a
    // string.
    std::map<std::string, std::vector<std::pair<std::string, const Element*>>, std::less<>> templates;
    // Objects by file id. Kinds that CreateObject does not build are absent, which is how their
    // connections come to be dropped.
    std::unordered_map<std::int64_t, FbxObject*> objects;
    // Each Model node with the default attribute index its properties gave, saved before the node
    // has attributes to check it against.
    std::vector<std::pair<FbxNode*, int>> attributeIndices;
    std::vector<std::pair<FbxLayeredTexture*, const Element*>> layeredTextures;
    // Videos whose media was written to the extraction folder, with the path of the written file.
    std::vector<std::pair<FbxVideo*, std::string>> extractedVideos;
    // Shared by the extractions of one read, so each call receives the same record of names.
    ExtractedNames extractedNames;
    // Stays 0 when the file names no numeric root, so id 0 then stands for the scene's root node.
    std::int64_t rootId = 0;

    void Warn(std::string text) {
        // Stops at 100 so that a file with a fault in each record cannot grow the list without
        // bound; later warnings are dropped.
        if (warnings->size() < 100)
            warnings->push_back(std::move(text));
    }
    void Fail(std::string text) {
        // Keeps the first reason, as later failures may only follow from it.
        if (error.empty())
            error = std::move(text);
    }

    // Gives an empty view both when the child is missing and when it has no value, so callers
    // cannot tell these apart from an empty string.
    std::string_view StringChild(const Element& parent, const char* name) const {
        if (const Element* e = tree.FindChild(parent, name))
            if (const Value* v = tree.GetValue(*e, 0))
                return v->AsString();
        return {};
    }
    // Null when the child is missing or holds no value; callers test one pointer for both.
    const Value* ValueChild(const Element& parent, const char* name) const {
        const Element* e = tree.FindChild(parent, name);
        return e ? tree.GetValue(*e, 0) : nullptr;
    }

    void ReadDocumentInfo();
    void ReadGlobalSettings();
    void ReadTemplates();
    void ApplyProperties(const Element& record, const char* objectType, const char* templateName, FbxObject& object,
                         bool material = false);
    void ReadObjects();
    FbxObject* CreateObject(const Element& record, const std::string& name, std::string_view subtype);
    void ReadContent(const Element& record, FbxClassId hint, FbxVideo* video);
    void ReadConnections();
    void Finish();
};

SceneReader::SceneReader(const ElementTree& tree, FbxScene& scene, const SceneReadOptions& options)
    : mImpl(std::make_unique<Impl>(tree, scene, options)) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
SceneReader::~SceneReader() = default;

bool SceneReader::Read(std::string& error, std::vector<std::string>& warnings) {
    Impl& d = *mImpl;
    d.warnings = &warnings;
    try {
        d.ReadDocumentInfo();
        d.ReadGlobalSettings();
        d.ReadTemplates();
        d.ReadObjects();
        d.ReadConnections();
        d.Finish();
    } catch (std::bad_alloc const&) {
        d.Fail("out of memory building the scene of " + std::to_string(d.objects.size()) + " objects");
        d.outOfMemory = true;
    }
    error = d.error;
    return error.empty();
}

bool SceneReader::OutOfMemory() const {
    return mImpl->outOfMemory;
}

void SceneReader::Impl::ReadDocumentInfo() {
    FbxDocumentInfo* info = scene.GetDocumentInfo();
    const Element* header = tree.FindChild(tree.Root(), "FBXHeaderExtension");
    const Element* sceneInfo = header ? tree.FindChild(*header, "SceneInfo") : nullptr;
    // Both ends are needed: a place in the scene to store the information and a record to take it
    // from.
    if (!info || !sceneInfo)
        return;
    if (const Element* meta = tree.FindChild(*sceneInfo, "MetaData")) {
        // Copies into a std::string because the setters take a terminated C string and a view need
        // not end in one. A missing field gives an empty string, which is set like a value.
        auto text = [&](const char* name) { return std::string(StringChild(*meta, name)); };
        info->SetTitle(text("Title").c_str());
        info->SetSubject(text("Subject").c_str());
        info->SetAuthor(text("Author").c_str());
        info->SetKeywords(text("Keywords").c_str());
        info->SetRevision(text("Revision").c_str());
        info->SetComment(text("Comment").c_str());
    }
    props.ApplyChild(*sceneInfo, *info);
}

void SceneReader::Impl::ReadGlobalSettings() {
    if (const Element* settings = tree.FindChild(tree.Root(), "GlobalSettings"))
        props.ApplyChild(*settings, scene.GetGlobalSettings());
    // Reads the id by which connections refer to the scene's root. Without this chain of records,
    // or with a value that is not a number, rootId keeps its 0.
    if (const Element* documents = tree.FindChild(tree.Root(), "Documents"))
        if (const Element* document = tree.FindChild(*documents, "Document"))
            if (const Value* root = ValueChild(*document, "RootNode"); root && root->IsNumber())
                rootId = root->AsInt64();
}

void SceneReader::Impl::ReadTemplates() {
    const Element* definitions = tree.FindChild(tree.Root(), "Definitions");
    if (!definitions)
        return;
    for (const Element& type : tree.Children(*definitions)) {
        const Value* typeName = tree.GetValue(type, 0);
        if (type.Name() != "ObjectType" || !typeName)
            continue;
        // An ObjectType "Material" with a PropertyTemplate "FbxSurfacePhong" is filed under
        // "Material". A repeated ObjectType adds to the same list, and templates without
        // Properties70 are passed over.
        auto& list = templates[std::string(typeName->AsString())];
        for (const Element& t : tree.Children(type))
            if (const Value* name = tree.GetValue(t, 0); t.Name() == "PropertyTemplate" && name)
                if (const Element* p = tree.FindChild(t, "Properties70"))
                    list.emplace_back(std::string(name->AsString()), p);
    }
}

void SceneReader::Impl::ApplyProperties(const Element& record, const char* objectType, const char* templateName,
                                        FbxObject& object, bool material) {
    auto skip = [material](std::string_view name) { return material && IsDerivedMaterialValue(name); };
    if (auto it = templates.find(std::string_view(objectType)); it != templates.end())
        for (const auto& [name, p] : it->second)
            if (name == templateName || name == std::string("K") + templateName) {
                props.Apply(*p, object, skip, true);
                break;
            }
    if (const Element* p = tree.FindChild(record, "Properties70"))
        props.Apply(*p, object, skip);
}

void SceneReader::Impl::ReadObjects() {
    const Element* list = tree.FindChild(tree.Root(), "Objects");
    if (!list)
        return;
    for (const Element& record : tree.Children(*list)) {
        const Value* id = tree.GetValue(record, 0);
        // Connections name objects by id, so an object without one could never be linked.
        if (!id || !id->IsNumber()) {
            Warn("object '" + std::string(record.Name()) + "' without an id is left out");
            continue;
        }
        const std::int64_t key = id->AsInt64();
        // ReadConnections resolves this id to the scene's root before it looks in the map, so an
        // object stored under it could not be reached. With the default rootId this refuses
        // objects with id 0.
        if (key == rootId) {
            Warn("object '" + std::string(record.Name()) + "' uses the root's id and is left out");
            continue;
        }
        // The first object keeps the id. Testing before CreateObject avoids leaving an unreachable
        // duplicate in the scene.
        if (objects.count(key)) {
            Warn("a second object with id " + std::to_string(key) + " is left out");
            continue;
        }
        // After the id come the packed name and the subtype. Either may be missing and then counts
        // as empty. The packing depends on whether the file is binary, hence the flag given to
        // SplitObjectName.
        const Value* packed = tree.GetValue(record, 1);
        const Value* sub = tree.GetValue(record, 2);
        const std::string name(
            SplitObjectName(packed ? packed->AsString() : std::string_view(), tree.IsBinary()).first);
        // Only built objects are registered. A record of another kind may still carry an embedded
        // file, which is offered to the callback or the extraction folder without a video to point
        // at it.
        if (FbxObject* object = CreateObject(record, name, sub ? sub->AsString() : std::string_view()))
            objects.emplace(key, object);
        else if (tree.FindChild(record, "Content"))
            ReadContent(record, FbxObject::ClassId, nullptr);
    }
}

FbxObject* SceneReader::Impl::CreateObject(const Element& record, const std::string& name, std::string_view subtype) {
    const std::string_view kind = record.Name();
    const char* n = name.c_str();
    if (kind == "Model") {
        FbxNode* node = FbxNode::Create(&scene, n);
        node->InheritType.Set(0); // what files mean when they leave it out
        ApplyProperties(record, "Model", "FbxNode", *node);
        if (const Value* shading = ValueChild(record, "Shading"))
            node->SetShadingMode(shading->AsInt64() == 'W'   ? FbxNode::eWireFrame
                                 : shading->AsInt64() == 'Y' ? FbxNode::eFlatShading
                                                             : FbxNode::eHardShading);
        attributeIndices.emplace_back(node, node->DefaultAttributeIndex.Get());
        return node;
    }
    if (kind == "NodeAttribute") {
        FbxNodeAttribute* attribute = nullptr;
        std::string templateName = "Fbx" + std::string(subtype);
        if (subtype == "Null") {
            attribute = FbxNull::Create(&scene, n);
        } else if (subtype == "LimbNode" || subtype == "Limb" || subtype == "Root" || subtype == "Effector") {
            FbxSkeleton* skeleton = FbxSkeleton::Create(&scene, n);
            skeleton->SetSkeletonType(subtype == "Root"       ? FbxSkeleton::eRoot
                                      : subtype == "Limb"     ? FbxSkeleton::eLimb
                                      : subtype == "Effector" ? FbxSkeleton::eEffector
                                                              : FbxSkeleton::eLimbNode);
            attribute = skeleton;
            templateName = "FbxSkeleton";
        } else if (subtype == "Camera") {
            attribute = FbxCamera::Create(&scene, n);
        } else if (subtype == "Light") {
            attribute = FbxLight::Create(&scene, n);
        } else if (subtype == "LodGroup") {
            attribute = FbxLODGroup::Create(&scene, n);
            templateName = "FbxLODGroup";
        } else {
            FbxGenericNodeAttribute* generic = FbxGenericNodeAttribute::Create(&scene, n);
            FbxNodeAttribute::EType type = FbxNodeAttribute::eUnknown;
            for (const auto& k : kGenericKinds)
                if (subtype == k.name)
                    type = k.type;
            generic->SetAttributeType(type, std::string(subtype).c_str());
            attribute = generic;
        }
        ApplyProperties(record, "NodeAttribute", templateName.c_str(), *attribute);
        return attribute;
    }
    if (kind == "Geometry") {
        if (subtype != "Mesh") {
            FbxGenericNodeAttribute* generic = FbxGenericNodeAttribute::Create(&scene, n);
            FbxNodeAttribute::EType type = FbxNodeAttribute::eUnknown;
            for (const auto& k : kGenericKinds)
                if (subtype == k.name)
                    type = k.type;
            generic->SetAttributeType(type, std::string(subtype).c_str());
            ApplyProperties(record, "Geometry", ("Fbx" + std::string(subtype)).c_str(), *generic);
            return generic;
        }
        FbxMesh* mesh = FbxMesh::Create(&scene, n);
        ApplyProperties(record, "Geometry", "FbxMesh", *mesh);
        std::string why;
        MeshReader reader(tree, decoder, *warnings);
        if (!reader.Read(record, *mesh, why)) {
            Fail(why);
            outOfMemory = outOfMemory || reader.OutOfMemory();
        }
        return mesh;
    }
    if (kind == "Material") {
        const std::string_view model = StringChild(record, "ShadingModel");
        FbxSurfaceLambert* material = nullptr;
        const char* templateName = "FbxSurfaceLambert";
        if (Lower(model) == "phong") {
            material = FbxSurfacePhong::Create(&scene, n);
            templateName = "FbxSurfacePhong";
        } else {
            material = FbxSurfaceLambert::Create(&scene, n);
        }
        ApplyProperties(record, "Material", templateName, *material, true);
        // The record's own ShadingModel property, when it has one, is kept as it is spelled.
        bool ownProperty = false;
        if (const Element* p = tree.FindChild(record, "Properties70"))
            for (const Element& r : tree.Children(*p))
                ownProperty = ownProperty || (r.valueCount > 0 && tree.GetValue(r, 0)->AsString() == "ShadingModel");
        if (!model.empty() && !ownProperty)
            material->ShadingModel.Set(FbxString(model.data(), model.size()));
        if (const Value* multi = ValueChild(record, "MultiLayer"); multi && multi->IsNumber())
            material->MultiLayer.Set(multi->AsInt64() != 0);
        return material;
    }
    if (kind == "Texture") {
        FbxFileTexture* texture = FbxFileTexture::Create(&scene, n);
        ApplyProperties(record, "Texture", "FbxFileTexture", *texture);
        texture->SetFileName(std::string(StringChild(record, "FileName")).c_str());
        texture->SetRelativeFileName(std::string(StringChild(record, "RelativeFilename")).c_str());
        const std::string_view alpha = StringChild(record, "Texture_Alpha_Source");
        if (alpha == "Alpha_Black")
            texture->SetAlphaSource(FbxTexture::eBlack);
        else if (alpha == "RGB_Intensity")
            texture->SetAlphaSource(FbxTexture::eRGBIntensity);
        return texture;
    }
    if (kind == "LayeredTexture") {
        FbxLayeredTexture* texture = FbxLayeredTexture::Create(&scene, n);
        ApplyProperties(record, "LayeredTexture", "FbxLayeredTexture", *texture);
        layeredTextures.emplace_back(texture, &record);
        return texture;
    }
    if (kind == "Video") {
        FbxVideo* video = FbxVideo::Create(&scene, n);
        ApplyProperties(record, "Video", "FbxVideo", *video);
        video->SetFileName(std::string(StringChild(record, "Filename")).c_str());
        video->SetRelativeFileName(std::string(StringChild(record, "RelativeFilename")).c_str());
        if (const Value* mip = ValueChild(record, "UseMipMap"); mip && mip->IsNumber())
            video->ImageTextureSetMipMap(mip->AsInt64() != 0);
        if (tree.FindChild(record, "Content"))
            ReadContent(record, FbxVideo::ClassId, video);
        return video;
    }
    if (options.animation && kind == "AnimationStack") {
        FbxAnimStack* stack = FbxAnimStack::Create(&scene, n);
        ApplyProperties(record, "AnimationStack", "FbxAnimStack", *stack);
        return stack;
    }
    if (options.animation && kind == "AnimationLayer") {
        FbxAnimLayer* layer = FbxAnimLayer::Create(&scene, n);
        ApplyProperties(record, "AnimationLayer", "FbxAnimLayer", *layer);
        return layer;
    }
    return nullptr;
}

// The record must have a Content child, as it is dereferenced unchecked; both callers test for it.
// `hint` tells the callback which class the file belongs to, and `video` may be null.
void SceneReader::Impl::ReadContent(const Element& record, FbxClassId hint, FbxVideo* video) {
    const Element& content = *tree.FindChild(record, "Content");
    // Binary files hold the bytes (in one or more raw values), text files base64 text, which may
    // be split over several strings anywhere.
    std::string joined;
    // The view may point into `joined`, and later into `decoded`, so both strings have to live
    // until the end of the method.
    std::string_view bytes = tree.JoinStrings(content, joined);
    std::string decoded;
    if (!tree.IsBinary()) {
        if (!AppendBase64(bytes, decoded)) {
            Warn("the embedded content of '" + std::string(record.Name()) + "' is not base64; it is left out");
            return;
        }
        bytes = decoded;
    }
    const char* data = bytes.data();
    const size_t size = bytes.size();
    // Takes the first spelling that gives a non-empty name. It can still be empty after the three
    // attempts.
    std::string name(StringChild(record, "Filename"));
    if (name.empty())
        name = StringChild(record, "FileName");
    if (name.empty())
        name = StringChild(record, "RelativeFilename");
    if (size == 0)
        return; // a reference to media embedded elsewhere, or nothing
    // The callback is asked first. Only eNotHandled lets the file go on to the extraction folder;
    // another state ends the matter here, whatever the folder setting.
    const FbxCallback::State state = options.embeddedFileCallback
                                         ? options.embeddedFileCallback->Read(hint, name.c_str(), data, size)
                                         : FbxCallback::eNotHandled;
    if (state != FbxCallback::eNotHandled || options.extractionFolder.empty())
        return;
    std::string why;
    const std::string path = ExtractEmbeddedFile(options.extractionFolder, name, data, size, extractedNames, why);
    if (path.empty()) {
        Warn("an embedded file could not be written: " + why);
        return;
    }
    if (video) {
        video->SetFileName(path.c_str());
        // Remembered because textures using this video are linked only later; Finish then gives
        // them the same path.
        extractedVideos.emplace_back(video, path);
    }
}

void SceneReader::Impl::ReadConnections() {
    const Element* list = tree.FindChild(tree.Root(), "Connections");
    if (!list)
        return;
    // Turns an id into the scene's root or a registered object, and gives null for a missing,
    // non-numeric or unknown id.
    auto find = [this](const Value* v) -> FbxObject* {
        if (!v || !v->IsNumber())
            return nullptr;
        if (v->AsInt64() == rootId)
            return scene.GetRootNode();
        auto it = objects.find(v->AsInt64());
        return it == objects.end() ? nullptr : it->second;
    };
    for (const Element& c : tree.Children(*list)) {
        // A link holds its type, the source id and the destination id; an "OP" link adds the
        // property name as a fourth value.
        if (c.Name() != "C" || c.valueCount < 3)
            continue;
        const std::string_view type = tree.GetValue(c, 0)->AsString();
        FbxObject* src = find(tree.GetValue(c, 1));
        FbxObject* dst = find(tree.GetValue(c, 2));
        // Links to objects that were left out are skipped without a warning. The root may be a
        // destination but not a source, so it never gets attached to something else.
        if (!src || !dst || src == scene.GetRootNode())
            continue;
        // Connects an object to a property, as in "OP", 12, 34, "DiffuseColor", where object 12
        // feeds that property of object 34.
        if (type == "OP") {
            const Value* name = tree.GetValue(c, 3);
            const std::string property(name ? name->AsString() : std::string_view());
            FbxProperty p = dst->FindProperty(property.c_str());
            if (p.IsValid())
                p.ConnectSrcObject(src);
            else
                Warn("a connection to the missing property '" + property + "' of '" + dst->GetName() + "' is left out");
            continue;
        }
        if (type != "OO")
            continue;
        FbxNode* dstNode = FbxCast<FbxNode>(dst);
        if (FbxNode* node = FbxCast<FbxNode>(src)) {
            // The first parent wins: a later link for a node that already has one is ignored.
            // AddChild may refuse, which leaves the node without a parent until Finish puts it
            // under the root.
            if (dstNode && !node->GetParent() && !dstNode->AddChild(node))
                Warn("node '" + std::string(node->GetName()) + "' cannot be a child of '" + dstNode->GetName() + "'");
        } else if (dstNode) {
            // Attributes and materials go through the node's own methods, called in file order.
            // Other objects linked to a node are passed over.
            if (FbxNodeAttribute* attribute = FbxCast<FbxNodeAttribute>(src))
                dstNode->AddNodeAttribute(attribute);
            else if (FbxSurfaceMaterial* material = FbxCast<FbxSurfaceMaterial>(src))
                dstNode->AddMaterial(material);
        } else {
            dst->ConnectSrcObject(src);
        }
    }
}

void SceneReader::Impl::Finish() {
    FbxNode* root = scene.GetRootNode();
    for (const auto& [node, index] : attributeIndices) {
        // Nodes that no connection places hang under the root.
        if (!node->GetParent() && node != root)
            root->AddChild(node);
        if (index >= 0 && index < node->GetNodeAttributeCount())
            node->DefaultAttributeIndex.Set(index);
    }
    for (const auto& [texture, record] : layeredTextures) {
        std::vector<std::int32_t> modes;
        std::vector<double> alphas;
        std::string why;
        if (const Element* e = tree.FindChild(*record, "BlendModes"); e && tree.ReadNumbers(*e, modes, why, &decoder))
            for (size_t i = 0; i < modes.size(); ++i)
                if (modes[i] >= 0 && modes[i] < FbxLayeredTexture::eBlendModeCount)
                    texture->SetTextureBlendMode(static_cast<int>(i),
                                                 static_cast<FbxLayeredTexture::EBlendMode>(modes[i]));
        if (const Element* e = tree.FindChild(*record, "Alphas"); e && tree.ReadNumbers(*e, alphas, why, &decoder))
            for (size_t i = 0; i < alphas.size(); ++i)
                texture->SetTextureAlpha(static_cast<int>(i), alphas[i]);
    }
    // Textures of extracted media name the extracted file.
    for (const auto& [video, path] : extractedVideos)
        for (int i = 0; i < video->GetDstObjectCount(); ++i)
            if (FbxFileTexture* texture = FbxCast<FbxFileTexture>(video->GetDstObject(i)))
                texture->SetFileName(path.c_str());
}

} // namespace fbxsdk::reader
