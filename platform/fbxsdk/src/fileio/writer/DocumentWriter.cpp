/*
 * Turns a scene into the records of an FBX document, handed one by one to a NodeWriter that knows
 * the binary or text form. Work falls into two passes over shared lists: Collect sorts the scene's
 * objects by kind, checks the meshes and gives each object to be written an id, then the Write
 * methods run through those lists. The id map ties the passes together, since an object without an
 * id gets no record and is dropped from the connections. Prepare must therefore succeed before
 * Write is called. Class defaults go into the templates under Definitions, which lets many objects
 * list just the properties that differ from them.
 */
#include "DocumentWriter.h"

#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>
#include <fbxsdk/scene/FbxDocumentInfo.h>
#include <fbxsdk/scene/FbxGlobalSettings.h>
#include <fbxsdk/scene/FbxScene.h>
#include <fbxsdk/scene/FbxVideo.h>
#include <fbxsdk/scene/animation/FbxAnimLayer.h>
#include <fbxsdk/scene/animation/FbxAnimStack.h>
#include <fbxsdk/scene/geometry/FbxMesh.h>
#include <fbxsdk/scene/geometry/FbxNode.h>
#include <fbxsdk/scene/shading/FbxFileTexture.h>
#include <fbxsdk/scene/shading/FbxLayeredTexture.h>
#include <fbxsdk/scene/shading/FbxSurfacePhong.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace fbxsdk::writer {

namespace {

using detail::kNone;
using detail::kRoot;
using detail::PropertySlot;
using detail::PropertyStore;
using detail::StorageKind;

// Written in the header extension and, for binary files, again as a top-level record; both uses
// take this one string so they agree.
const char* kCreator = "Open FBX library 1.0";
const char* kVendor = "mdr";
const char* kApplication = "Open FBX library";
const char* kApplicationVersion = "1.0";

// Closes the file when a File goes out of scope. A unique_ptr skips its deleter for a null
// pointer, so a failed fopen can be stored in a File without fclose being called on null.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A video object the writer makes for file textures that have none: one per media file.
struct MediaVideo {
    // Taken from above the highest id found in the scene, so it cannot clash with that of a
    // collected object.
    std::int64_t id = 0;
    std::string name;
    std::string fileName;
    std::string relativeFileName;
};

// Changes ASCII letters alone and ignores the locale; bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Where the file is relative to the FBX file is not known to a stream writer; a texture without
// a relative name is given its full name there, which readers that resolve relative names
// against the FBX file's folder still find.
const char* RelativeOrFull(const char* relative, const char* full) {
    // Tests the first character without a null check, so an absent relative name has to arrive as
    // empty text, not as null.
    return *relative ? relative : full;
}

// Cuts at the last slash of either kind, so a Windows path is split properly on other platforms
// too: both "C:\art\wood.png" and "art/wood.png" give "wood.png". A name without a slash comes
// back whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* MappingName(FbxLayerElement::EMappingMode mode) {
    switch (mode) {
    case FbxLayerElement::eByControlPoint:
        // The odd spelling is the file format's own keyword; correcting it would keep readers from
        // recognising the mapping.
        return "ByVertice";
    case FbxLayerElement::eByPolygonVertex:
        return "ByPolygonVertex";
    case FbxLayerElement::eByPolygon:
        return "ByPolygon";
    case FbxLayerElement::eByEdge:
        return "ByEdge";
    case FbxLayerElement::eAllSame:
        return "AllSame";
    default:
        // Covers eNone and any mode the format text has no case for above.
        return "NoMappingInformation";
    }
}

// Every mode except eDirect is reported as indexed, the same split WriteLayerElement uses to
// decide whether an index array follows.
const char* ReferenceName(FbxLayerElement::EReferenceMode mode) {
    return mode == FbxLayerElement::eDirect ? "Direct" : "IndexToDirect";
}

// Builds the flags field of a P record with the letters in a fixed order: a property that is
// animatable and user defined gives "AU", one with none of these flags gives empty text.
std::string FlagText(unsigned flags) {
    std::string text;
    if (flags & FbxPropertyFlags::eAnimatable)
        text += 'A';
    if (flags & FbxPropertyFlags::eAnimated)
        text += '+';
    if (flags & FbxPropertyFlags::eUserDefined)
        text += 'U';
    if (flags & FbxPropertyFlags::eHidden)
        text += 'H';
    return text;
}

// Gives access to the property storage behind an object's root property. The reference is meant
// for use while the object is alive.
const PropertyStore& StoreOf(const FbxObject& o) {
    return *o.RootProperty.GetPropertyHandle().Store();
}

// Element order inside a layer, as files list them.
const FbxLayerElement::EType kElementOrder[] = {FbxLayerElement::eNormal,      FbxLayerElement::eBiNormal,
                                                FbxLayerElement::eTangent,     FbxLayerElement::eSmoothing,
                                                FbxLayerElement::eVertexColor, FbxLayerElement::eUV,
                                                FbxLayerElement::eMaterial,    FbxLayerElement::eHole,
                                                FbxLayerElement::eVisibility,  FbxLayerElement::ePolygonGroup};

} // namespace

// Holds the lists filled by Collect and the methods that write them. The scene, the stamp and the
// output are kept by reference and must outlive the writer, while the options are copied.
struct DocumentWriter::Impl {
    Impl(const FbxScene& s, const DocumentOptions& o, const FileStamp& t, NodeWriter& w)
        : scene(s), options(o), stamp(t), out(w) {}

    const FbxScene& scene;
    DocumentOptions options;
    const FileStamp& stamp;
    NodeWriter& out;

    std::vector<const FbxNode*> models;
    std::vector<const FbxMesh*> geometries;
    std::vector<const FbxSurfaceMaterial*> materials;
    std::vector<const FbxFileTexture*> fileTextures;
    std::vector<const FbxLayeredTexture*> layeredTextures;
    std::vector<const FbxVideo*> videos;
    std::vector<MediaVideo> mediaVideos;
    // An index is kept, not a pointer, because mediaVideos still grows while this map is filled
    // and may move its elements.
    std::unordered_map<const FbxFileTexture*, size_t> textureMedia; // texture -> mediaVideos index
    std::vector<const FbxAnimStack*> stacks;
    std::vector<const FbxAnimLayer*> layers;
    // Membership here decides whether an object exists as far as the file is concerned; see Id.
    std::unordered_map<const FbxObject*, std::int64_t> ids;
    // Paths whose content is already in the file, so that a second video naming the same path does
    // not store it again.
    std::set<std::string> embeddedFiles;
    // Points at the list owned by the enclosing DocumentWriter, which sets it right after
    // construction; WriteVideo uses it without a null check.
    std::vector<std::string>* notEmbedded = nullptr;
    std::string error;
    // Scratch lists of WriteProperties, kept to spare allocations per object.
    std::vector<int> propertyOrder;
    // Runs parallel to propertyOrder: entry k tells whether the property at propertyOrder[k] gets
    // a record. It holds char so that each entry is a plain byte.
    std::vector<char> propertyKept;
    // A stack of positions in propertyOrder, not of property indices, so that an entry can be used
    // directly on propertyKept.
    std::vector<size_t> openCompounds;

    // Objects of the classes, with their properties at the declared defaults, for the templates.
    struct Templates {
        // Owns the prototypes made by WriteDefinitions. Destroying the manager releases them as
        // well, so they are not destroyed one by one.
        FbxManager* manager = nullptr;
        ~Templates() {
            if (manager)
                manager->Destroy();
        }
    } templates;

    bool Collect();
    void AddModels(const FbxNode* parent);
    // Answers -1 for an object that is not written, and for null, which is never a key. Callers
    // test for a value of at least 0 before they refer to an optional object such as a video or an
    // attribute.
    std::int64_t Id(const FbxObject* o) const {
        auto it = ids.find(o);
        return it == ids.end() ? -1 : it->second;
    }

    void WriteHeaderExtension();
    void WriteGlobalSettings();
    void WriteDocuments();
    void WriteDefinitions();
    void WriteObjects();
    void WriteConnections();
    void WriteTakes();

    void WriteModel(const FbxNode& node);
    void WriteGeometry(const FbxMesh& mesh);
    void WriteLayerElement(const FbxLayerElement& e, int typedIndex, int polygonVertexCount);
    void WriteMaterial(const FbxSurfaceMaterial& material);
    void WriteFileTexture(const FbxFileTexture& texture);
    void WriteLayeredTexture(const FbxLayeredTexture& texture);
    void WriteVideo(std::int64_t id, const std::string& name, const std::string& fileName,
                    const std::string& relativeFileName, const FbxObject* video);
    void WriteAnimation(const FbxObject& object, const char* record, const char* className);

    // Properties70 of an object: all of them, or those that differ from the class defaults plus
    // the `forced` ones. Extra records (derived values) are written by `extra` at the end.
    void WriteProperties(const FbxObject& object, bool all, std::initializer_list<const char*> forced = {},
                         const std::function<void()>& extra = nullptr);
    void WriteProperty(const PropertyStore& store, int index, bool useDefault);
    void WriteP3(const char* name, const char* type, const char* label, const FbxDouble3& v);
    void WriteP1(const char* name, const char* type, const char* label, double v);
    void WriteTemplate(const char* typeName, FbxObject* prototype);
};

DocumentWriter::DocumentWriter(const FbxScene& scene, const DocumentOptions& options, const FileStamp& stamp,
                               NodeWriter& out)
    : mImpl(std::make_unique<Impl>(scene, options, stamp, out)) {
    mImpl->notEmbedded = &mNotEmbedded;
}

DocumentWriter::~DocumentWriter() = default;

// Runs before any output is made, so a scene that cannot be stored is refused while the file is
// still untouched. It is meant to be called once, as Collect appends to its lists without clearing
// them.
bool DocumentWriter::Prepare() {
    if (!mImpl->Collect()) {
        mError = mImpl->error;
        return false;
    }
    return true;
}

// The sequence is that of the sections in an FBX file. It has no result to report a bad scene
// with, which is why Collect does the checking beforehand.
void DocumentWriter::Write() {
    Impl& d = *mImpl;
    d.WriteHeaderExtension();
    d.WriteGlobalSettings();
    d.WriteDocuments();
    // No references are ever listed, but the section is still written with an empty block.
    d.out.Begin("References");
    d.out.Block();
    d.out.End();
    d.WriteDefinitions();
    d.WriteObjects();
    d.WriteConnections();
    d.WriteTakes();
}

// Appends each child before descending into it, and recurses as deep as the node hierarchy goes.
// The parent passed in is not added, so the scene's root gets no Model record; connections name it
// by id 0.
void DocumentWriter::Impl::AddModels(const FbxNode* parent) {
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        const FbxNode* child = parent->GetChild(i);
        models.push_back(child);
        AddModels(child);
    }
}

bool DocumentWriter::Impl::Collect() {
    // Nodes: those under the root, parents before children.
    AddModels(scene.GetRootNode());
    // Ids made here for media videos start above every id in the file, the document's included.
    std::int64_t maxId = static_cast<std::int64_t>(scene.GetUniqueID());
    // Each object lands in the list of the first class it matches. Nodes match none of them, as
    // they were gathered by the walk from the root, but their ids still count towards maxId.
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        const FbxObject* o = scene.GetSrcObject(i);
        maxId = std::max<std::int64_t>(maxId, static_cast<std::int64_t>(o->GetUniqueID()));
        if (const FbxMesh* mesh = FbxCast<FbxMesh>(o))
            geometries.push_back(mesh);
        else if (const FbxSurfaceMaterial* m = FbxCast<FbxSurfaceMaterial>(o)) {
            // An option that is off acts here and nowhere else for whole objects: what is not
            // listed gets no id, and so vanishes from the definitions, the objects and the
            // connections together.
            if (options.materials)
                materials.push_back(m);
        } else if (const FbxFileTexture* t = FbxCast<FbxFileTexture>(o)) {
            if (options.textures)
                fileTextures.push_back(t);
        } else if (const FbxLayeredTexture* l = FbxCast<FbxLayeredTexture>(o)) {
            if (options.textures)
                layeredTextures.push_back(l);
        } else if (const FbxVideo* v = FbxCast<FbxVideo>(o)) {
            if (options.textures)
                videos.push_back(v);
        } else if (const FbxAnimStack* s = FbxCast<FbxAnimStack>(o)) {
            if (options.animation)
                stacks.push_back(s);
        } else if (const FbxAnimLayer* a = FbxCast<FbxAnimLayer>(o)) {
            if (options.animation)
                layers.push_back(a);
        }
    }
    for (const FbxNode* n : models)
        ids[n] = static_cast<std::int64_t>(n->GetUniqueID());
    for (const FbxMesh* m : geometries) {
        ids[m] = static_cast<std::int64_t>(m->GetUniqueID());
        // A corner that names no control point cannot be stored (negative values end polygons).
        const int points = m->GetControlPointsCount();
        // With 8 control points the valid corners are 0 to 7; a corner of 8 or -1 makes Prepare
        // fail with the mesh's name in the error.
        const int* corners = m->GetPolygonVertices();
        for (int i = 0, n = m->GetPolygonVertexCount(); i < n; ++i)
            if (corners[i] < 0 || corners[i] >= points) {
                error = std::string("Mesh '") + m->GetName() + "' has a polygon corner that names no control point";
                return false;
            }
    }
    for (const FbxSurfaceMaterial* m : materials)
        ids[m] = static_cast<std::int64_t>(m->GetUniqueID());
    for (const FbxLayeredTexture* l : layeredTextures)
        ids[l] = static_cast<std::int64_t>(l->GetUniqueID());
    for (const FbxVideo* v : videos)
        ids[v] = static_cast<std::int64_t>(v->GetUniqueID());
    for (const FbxAnimStack* s : stacks)
        ids[s] = static_cast<std::int64_t>(s->GetUniqueID());
    for (const FbxAnimLayer* a : layers)
        ids[a] = static_cast<std::int64_t>(a->GetUniqueID());
    // File textures without a video of their own share one per media file.
    std::map<std::string, size_t> mediaByFile;
    for (const FbxFileTexture* t : fileTextures) {
        ids[t] = static_cast<std::int64_t>(t->GetUniqueID());
        // The video must also have an id. One that was not collected would have no record to
        // connect to, so its texture is treated like a texture without a video.
        if (t->GetVideo() && Id(t->GetVideo()) >= 0)
            continue;
        // The full name identifies the file, with the relative name as a stand-by. Three textures
        // that name the same image thus share a single video.
        const std::string key = *t->GetFileName() ? t->GetFileName() : t->GetRelativeFileName();
        auto it = mediaByFile.find(key);
        if (it == mediaByFile.end()) {
            MediaVideo v;
            // Incremented before use: if the highest id in the scene is 57, the first two videos
            // made here get 58 and 59.
            v.id = ++maxId;
            v.fileName = t->GetFileName();
            v.relativeFileName = t->GetRelativeFileName();
            v.name = BaseName(key);
            // The index is taken before the push_back below, when size() is the position the new
            // element is about to occupy. Swapping the two steps would make every index one too
            // high.
            it = mediaByFile.emplace(key, mediaVideos.size()).first;
            mediaVideos.push_back(v);
        }
        textureMedia[t] = it->second;
    }
    return true;
}

void DocumentWriter::Impl::WriteHeaderExtension() {
    const FbxDocumentInfo* info = scene.GetDocumentInfo();
    out.Begin("FBXHeaderExtension");
    out.Block();
    out.Begin("FBXHeaderVersion");
    out.Int(1004);
    out.End();
    out.Begin("FBXVersion");
    out.Int(kVersion);
    out.End();
    // These records belong to the binary form alone; the text form goes straight on to the time
    // stamp.
    if (options.binary) {
        out.Begin("EncryptionType");
        out.Int(0);
        out.End();
    }
    out.Begin("CreationTimeStamp");
    out.Block();
    // An array and not a map, since the fields are to appear in this order.
    const std::pair<const char*, int> stampFields[] = {
        {"Version", 1000},    {"Year", stamp.year},     {"Month", stamp.month},   {"Day", stamp.day},
        {"Hour", stamp.hour}, {"Minute", stamp.minute}, {"Second", stamp.second}, {"Millisecond", stamp.millisecond}};
    for (const auto& f : stampFields) {
        out.Begin(f.first);
        out.Int(f.second);
        out.End();
    }
    out.End();
    out.Begin("Creator");
    out.String(kCreator);
    out.End();
    out.Begin("OtherFlags");
    out.Block();
    out.Begin("TCDefinition");
    out.Int(127);
    out.End();
    out.End();

    out.Begin("SceneInfo");
    out.ObjectName("GlobalInfo", "SceneInfo");
    out.String("UserData");
    out.Block();
    out.Begin("Type");
    out.String("UserData");
    out.End();
    out.Begin("Version");
    out.Int(100);
    out.End();
    out.Begin("MetaData");
    out.Block();
    out.Begin("Version");
    out.Int(100);
    out.End();
    // Without document information all six records are still written, with empty text. The pairs
    // hold FbxString objects by value, so the character pointers used in the loop stay valid.
    const std::pair<const char*, FbxString> meta[] = {
        {"Title", info ? info->GetTitle() : FbxString()},       {"Subject", info ? info->GetSubject() : FbxString()},
        {"Author", info ? info->GetAuthor() : FbxString()},     {"Keywords", info ? info->GetKeywords() : FbxString()},
        {"Revision", info ? info->GetRevision() : FbxString()}, {"Comment", info ? info->GetComment() : FbxString()}};
    for (const auto& m : meta) {
        out.Begin(m.first);
        out.String(m.second.Str());
        out.End();
    }
    out.End();
    // The document information's properties; "LastSaved" names this library and the time.
    out.Begin("Properties70");
    out.Block();
    if (info) {
        const PropertyStore& store = StoreOf(*info);
        // Walks nested properties as well as top-level ones, which is why the names compared below
        // are full paths with "|" between the parts.
        for (int i = store.FirstChild(kRoot); i != kNone; i = store.Next(i)) {
            const std::string name = store.HierarchicalName(i);
            // Stays null for a property that is written with its own value. The LastSaved entries
            // are replaced on every save, while the original creation time is filled in just when
            // the document has none yet.
            const char* value = nullptr;
            if (name == "LastSaved|ApplicationVendor")
                value = kVendor;
            else if (name == "LastSaved|ApplicationName")
                value = kApplication;
            else if (name == "LastSaved|ApplicationVersion")
                value = kApplicationVersion;
            else if (name == "LastSaved|DateTime_GMT" || (name == "Original|DateTime_GMT" && store.Text(i).empty()))
                value = stamp.dateTimeGmt.c_str();
            if (!value) {
                WriteProperty(store, i, false);
                continue;
            }
            // The replaced record has the same layout as one from WriteProperty, but with an empty
            // flags field and the substitute text as its value.
            const FbxDataType& type = store.Def(i).type;
            out.Begin("P");
            out.String(name);
            out.String(type.GetName());
            out.String(type.GetLabel());
            out.String("");
            out.String(value);
            out.End();
        }
    }
    out.End();
    out.End(); // SceneInfo
    out.End(); // FBXHeaderExtension

    if (options.binary) {
        // The id is computed from the very string written as CreationTime below, so the two must
        // come from the same stamp; a reader can recompute one from the other.
        const auto fileId = FileIdFromCreationTime(stamp.creationTime);
        out.Begin("FileId");
        out.Raw(fileId.data(), fileId.size());
        out.End();
        out.Begin("CreationTime");
        out.String(stamp.creationTime);
        out.End();
        out.Begin("Creator");
        out.String(kCreator);
        out.End();
    }
}

// Writes one P record: full name, type, label, flags, then as many values as the type's storage
// calls for. With useDefault the value comes from the class declaration, which is how the
// templates are made; otherwise it is the object's current one.
void DocumentWriter::Impl::WriteProperty(const PropertyStore& store, int index, bool useDefault) {
    const detail::PropertyDef& d = store.Def(index);
    // A property made at run time has no declared default: zero, or empty text.
    static const PropertySlot kZero;
    const bool declared = d.decl != nullptr;
    // DefaultSlot is asked only for declared properties; one made at run time falls back to the
    // zero slot, so a template can hold it too.
    const PropertySlot& slot = !useDefault ? store.Slot(index) : declared ? store.DefaultSlot(index) : kZero;
    out.Begin("P");
    out.String(store.HierarchicalName(index));
    out.String(d.type.GetName());
    // A label set on the property itself wins over the general one of its type.
    out.String(d.label.empty() ? d.type.GetLabel() : d.label.c_str());
    out.String(FlagText(store.Slot(index).flags & ~static_cast<unsigned>(FbxPropertyFlags::eStatic)));
    const EFbxType type = d.type.GetType();
    switch (detail::StorageOf(type)) {
    case StorageKind::Integer:
        // Times and the long long types keep all 64 bits. The other integer types, among them
        // booleans and enumerations, go out as 32-bit values.
        if (type == eFbxTime || type == eFbxLongLong || type == eFbxULongLong)
            out.Long(slot.value.Integer());
        else
            out.Int(static_cast<std::int32_t>(slot.value.Integer()));
        break;
    case StorageKind::Real:
        out.Double(slot.value.d[0]);
        break;
    case StorageKind::Vector:
        // The count follows from the type, so two, three and four component values share this
        // branch.
        for (int i = 0; i < detail::VectorSize(type); ++i)
            out.Double(slot.value.d[i]);
        break;
    case StorageKind::Text:
        // Text is not kept in the slot, so it needs its own choice between current and default
        // value; a declaration without default text gives an empty string.
        if (!useDefault)
            out.String(store.Text(index));
        else
            out.String(declared && d.decl->s ? d.decl->s : "");
        break;
    // Types without storage, such as compounds, end after the flags field and carry no value.
    case StorageKind::None:
        break;
    }
    out.End();
}

void DocumentWriter::Impl::WriteProperties(const FbxObject& object, bool all, std::initializer_list<const char*> forced,
                                           const std::function<void()>& extra) {
    // Choose the records first: a chosen property brings its compound along. The properties come
    // depth first, so the compounds a property is in are the open ones before it.
    const PropertyStore& store = StoreOf(object);
    // The scratch lists belong to Impl and still hold the previous object's data, so each one is
    // reset before use.
    propertyOrder.clear();
    for (int i = store.FirstChild(kRoot); i != kNone; i = store.Next(i))
        propertyOrder.push_back(i);
    propertyKept.assign(propertyOrder.size(), 0);
    openCompounds.clear();
    bool any = false;
    for (size_t k = 0; k < propertyOrder.size(); ++k) {
        const int i = propertyOrder[k];
        const detail::PropertyDef& d = store.Def(i);
        // Drops the properties that do not contain this one. Take the order "Original",
        // "Original|FileName", "LastSaved": at the second, "Original" is its parent and stays on
        // the stack; at the third, whose parent is the root, the stack is emptied.
        while (!openCompounds.empty() && propertyOrder[openCompounds.back()] != d.parent)
            openCompounds.pop_back();
        // A property without a declaration is in no class template, so a reader could not restore
        // it if it were left out, even at a zero value.
        bool take = all || !d.decl || !store.IsDefault(i);
        // Forced names are matched against top-level properties alone; a nested property with the
        // same short name is not affected.
        if (!take && d.parent == kRoot)
            for (const char* f : forced)
                if (d.name == f) {
                    take = true;
                    break;
                }
        if (take) {
            any = true;
            propertyKept[k] = 1;
            // What is on the stack at this point are the compounds around the property, from the
            // outermost to its parent. They were passed over earlier if they had nothing to say
            // themselves, hence the choice before the writing.
            for (size_t open : openCompounds)
                propertyKept[open] = 1;
        }
        // Pushed whether it is taken or not, since a later child may still need it to be marked.
        openCompounds.push_back(k);
    }
    // An object that matches its class defaults gets no Properties70 at all. Passing `extra`
    // forces the block, as its records need one to go into.
    if (!any && !extra)
        return;
    out.Begin("Properties70");
    out.Block();
    for (size_t k = 0; k < propertyOrder.size(); ++k)
        if (propertyKept[k])
            WriteProperty(store, propertyOrder[k], false);
    if (extra)
        extra();
    out.End();
}

// For values that are computed and not stored as properties. The layout is that of WriteProperty,
// with the flags left empty.
void DocumentWriter::Impl::WriteP3(const char* name, const char* type, const char* label, const FbxDouble3& v) {
    out.Begin("P");
    out.String(name);
    out.String(type);
    out.String(label);
    out.String("");
    out.Double(v[0]);
    out.Double(v[1]);
    out.Double(v[2]);
    out.End();
}

void DocumentWriter::Impl::WriteP1(const char* name, const char* type, const char* label, double v) {
    out.Begin("P");
    out.String(name);
    out.String(type);
    out.String(label);
    out.String("");
    out.Double(v);
    out.End();
}

void DocumentWriter::Impl::WriteGlobalSettings() {
    out.Begin("GlobalSettings");
    out.Block();
    out.Begin("Version");
    out.Int(1000);
    out.End();
    // All properties are written because GlobalSettings has no template: its entry in
    // WriteDefinitions holds nothing but a count.
    WriteProperties(scene.GetGlobalSettings(), true);
    out.End();
}

void DocumentWriter::Impl::WriteDocuments() {
    out.Begin("Documents");
    out.Block();
    out.Begin("Count");
    out.Int(1);
    out.End();
    out.Begin("Document");
    out.Long(static_cast<std::int64_t>(scene.GetUniqueID()));
    out.String(scene.GetName());
    out.String("Scene");
    out.Block();
    out.Begin("Properties70");
    out.Block();
    out.Begin("P");
    out.String("SourceObject");
    out.String("object");
    out.String("");
    out.String("");
    out.End();
    out.Begin("P");
    // The first collected stack counts as the active one, here and in WriteTakes. Without stacks,
    // or with animation switched off, the name is empty.
    out.String("ActiveAnimStackName");
    out.String("KString");
    out.String("");
    out.String("");
    out.String(stacks.empty() ? "" : stacks.front()->GetName());
    out.End();
    out.End();
    // The same 0 that WriteConnections gives as parent of the top-level nodes.
    out.Begin("RootNode");
    out.Long(0);
    out.End();
    out.End();
    out.End();
}

// Writes the defaults of one class. Objects written by WriteProperties without `all` rely on this
// block, as it holds the values they leave out. The prototype supplies the list of properties, so
// it should be a freshly made object.
void DocumentWriter::Impl::WriteTemplate(const char* typeName, FbxObject* prototype) {
    out.Begin("PropertyTemplate");
    out.String(typeName);
    out.Block();
    out.Begin("Properties70");
    out.Block();
    const PropertyStore& store = StoreOf(*prototype);
    for (int i = store.FirstChild(kRoot); i != kNone; i = store.Next(i))
        WriteProperty(store, i, true);
    out.End();
    out.End();
}

void DocumentWriter::Impl::WriteDefinitions() {
    // A manager of its own keeps the prototypes out of the scene being saved, which is const here
    // and must not gain objects.
    templates.manager = FbxManager::Create();
    FbxManager* m = templates.manager;
    bool phong = false;
    // There is a single template for all materials, so one Phong material among Lambert ones is
    // enough to select the Phong template. WriteMaterial writes its properties in full and does
    // not depend on this choice.
    for (const FbxSurfaceMaterial* mat : materials)
        phong = phong || mat->Is<FbxSurfacePhong>();
    struct Type {
        const char* name;
        size_t count;
        const char* templateName;
        FbxObject* prototype;
    };
    // The counts have to match the records WriteObjects makes from the same lists. Prototypes are
    // made for all rows, even for those the loop below skips because nothing of the kind is
    // present.
    const Type types[] = {
        {"Model", models.size(), "FbxNode", FbxNode::Create(m, "")},
        {"Geometry", geometries.size(), "FbxMesh", FbxMesh::Create(m, "")},
        {"Material", materials.size(), phong ? "FbxSurfacePhong" : "FbxSurfaceLambert",
         phong ? static_cast<FbxObject*>(FbxSurfacePhong::Create(m, "")) : FbxSurfaceLambert::Create(m, "")},
        {"Texture", fileTextures.size(), "FbxFileTexture", FbxFileTexture::Create(m, "")},
        {"LayeredTexture", layeredTextures.size(), "FbxLayeredTexture", FbxLayeredTexture::Create(m, "")},
        {"Video", videos.size() + mediaVideos.size(), "FbxVideo", FbxVideo::Create(m, "")},
        {"AnimationStack", stacks.size(), "FbxAnimStack", FbxAnimStack::Create(m, "")},
        {"AnimationLayer", layers.size(), "FbxAnimLayer", FbxAnimLayer::Create(m, "")},
    };
    // Starts at 1 for the GlobalSettings entry: 3 models, 2 geometries and 1 material give 7.
    size_t total = 1;
    for (const Type& t : types)
        total += t.count;

    out.Begin("Definitions");
    out.Block();
    out.Begin("Version");
    out.Int(100);
    out.End();
    out.Begin("Count");
    out.Int(static_cast<std::int32_t>(total));
    out.End();
    out.Begin("ObjectType");
    out.String("GlobalSettings");
    out.Block();
    out.Begin("Count");
    out.Int(1);
    out.End();
    out.End();
    for (const Type& t : types) {
        if (t.count == 0)
            continue;
        out.Begin("ObjectType");
        out.String(t.name);
        out.Block();
        out.Begin("Count");
        out.Int(static_cast<std::int32_t>(t.count));
        out.End();
        WriteTemplate(t.templateName, t.prototype);
        out.End();
    }
    out.End();
}

// Goes through the lists in the order the records should appear; references between objects do not
// depend on it, as they are made by id under Connections.
void DocumentWriter::Impl::WriteObjects() {
    out.Begin("Objects");
    out.Block();
    for (const FbxMesh* m : geometries)
        WriteGeometry(*m);
    for (const FbxNode* n : models)
        WriteModel(*n);
    for (const FbxSurfaceMaterial* m : materials)
        WriteMaterial(*m);
    for (const FbxFileTexture* t : fileTextures)
        WriteFileTexture(*t);
    for (const FbxLayeredTexture* t : layeredTextures)
        WriteLayeredTexture(*t);
    for (const FbxVideo* v : videos)
        WriteVideo(Id(v), v->GetName(), v->GetFileName(), v->GetRelativeFileName(), v);
    // Null as the last argument tells WriteVideo that no scene object stands behind the record.
    for (const MediaVideo& v : mediaVideos)
        WriteVideo(v.id, v.name, v.fileName, v.relativeFileName, nullptr);
    for (const FbxAnimStack* s : stacks)
        WriteAnimation(*s, "AnimationStack", "AnimStack");
    for (const FbxAnimLayer* l : layers)
        WriteAnimation(*l, "AnimationLayer", "AnimLayer");
    out.End();
}

void DocumentWriter::Impl::WriteModel(const FbxNode& node) {
    const FbxNodeAttribute* attribute = node.GetNodeAttribute();
    // Among node attributes only the collected meshes have ids, so a node carrying a camera or a
    // light counts as having none and is written as a plain "Null" model.
    const bool hasAttribute = attribute && Id(attribute) >= 0;
    out.Begin("Model");
    out.Long(Id(&node));
    out.ObjectName(node.GetName(), "Model");
    out.String(hasAttribute && attribute->GetAttributeType() == FbxNodeAttribute::eMesh ? "Mesh" : "Null");
    out.Block();
    out.Begin("Version");
    out.Int(232);
    out.End();
    // The local transform and the inherit type are listed even at their defaults. A node with a
    // mesh also names which attribute is its default one.
    if (hasAttribute)
        WriteProperties(node, false,
                        {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "InheritType", "DefaultAttributeIndex"});
    else
        WriteProperties(node, false, {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "InheritType"});
    out.Begin("Shading");
    // Flat and light shading share one letter; modes without a case of their own fall to 'T'.
    switch (node.GetShadingMode()) {
    case FbxNode::eWireFrame:
        out.Char('W');
        break;
    case FbxNode::eFlatShading:
    case FbxNode::eLightShading:
        out.Char('Y');
        break;
    default:
        out.Char('T');
        break;
    }
    out.End();
    out.Begin("Culling");
    out.String("CullingOff");
    out.End();
    out.End();
}

void DocumentWriter::Impl::WriteGeometry(const FbxMesh& mesh) {
    out.Begin("Geometry");
    out.Long(Id(&mesh));
    out.ObjectName(mesh.GetName(), "Geometry");
    out.String("Mesh");
    out.Block();
    WriteProperties(mesh, false);

    const FbxVector4* points = mesh.GetControlPoints();
    // The array is asked for in pieces, so the source position has to be worked out from first +
    // i. Value 7 is point 7 / 3 = 2, component 7 % 3 = 1, the y of the third point. The fourth
    // component of the control points is left out.
    out.Begin("Vertices");
    out.Array(ArrayKind::Double, static_cast<size_t>(mesh.GetControlPointsCount()) * 3,
              [points](size_t first, size_t count, void* dst) {
                  double* d = static_cast<double*>(dst);
                  for (size_t i = 0; i < count; ++i)
                      d[i] = points[(first + i) / 3].mData[(first + i) % 3];
              });
    out.End();

    // Corners, each polygon's last one stored as its bitwise complement.
    const int* corners = mesh.GetPolygonVertices();
    const int polygonCount = mesh.GetPolygonCount();
    // Kept outside the callback and captured by reference, so the search goes on where the
    // previous piece stopped. This relies on the pieces being requested once each and in ascending
    // order.
    int polygon = 0;
    out.Begin("PolygonVertexIndex");
    out.Array(ArrayKind::Int, static_cast<size_t>(mesh.GetPolygonVertexCount()),
              [&, corners](size_t first, size_t count, void* dst) {
                  std::int32_t* d = static_cast<std::int32_t*>(dst);
                  // One past the current polygon's last corner, worked out anew for every piece
                  // because a polygon may straddle two of them.
                  int end = polygon + 1 < polygonCount ? mesh.GetPolygonVertexIndex(polygon + 1)
                                                       : mesh.GetPolygonVertexCount();
                  for (size_t i = 0; i < count; ++i) {
                      const int k = static_cast<int>(first + i);
                      // A loop and not a single step, so that polygons without corners are passed
                      // over.
                      while (k >= end) {
                          ++polygon;
                          end = polygon + 1 < polygonCount ? mesh.GetPolygonVertexIndex(polygon + 1)
                                                           : mesh.GetPolygonVertexCount();
                      }
                      // With a triangle and a quad, end is 3 and then 7, so the corners at
                      // positions 2 and 6 are complemented. A last corner of 5 becomes -6, and 0
                      // becomes -1, which plain negation could not mark.
                      d[i] = k == end - 1 ? ~corners[k] : corners[k];
                  }
              });
    out.End();
    out.Begin("GeometryVersion");
    out.Int(124);
    out.End();

    // Elements of every layer, numbered per kind; then the layers that list them.
    struct Entry {
        const FbxLayerElement* element;
        FbxLayerElement::EType type;
        int typedIndex;
    };
    // One list per layer, filled before anything is written, because the elements and the layers
    // that refer to them must use the same numbers.
    std::vector<std::vector<Entry>> layerEntries(static_cast<size_t>(mesh.GetLayerCount()));
    // Counts across all layers, not within each: two UV sets on layer 0 and one on layer 1 are
    // numbered 0, 1 and 2. A missing kind starts at 0, the value a map gives a new int.
    std::map<FbxLayerElement::EType, int> nextIndex;
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        for (FbxLayerElement::EType type : kElementOrder) {
            // Without the materials their slot numbers would point at nothing.
            if (type == FbxLayerElement::eMaterial && !options.materials)
                continue;
            if (type == FbxLayerElement::eUV) {
                // A layer may hold one UV set per texture channel. They are all filed under eUV
                // and so share a single counter.
                for (int t = FbxLayerElement::sTypeTextureStartIndex; t <= FbxLayerElement::sTypeTextureEndIndex; ++t)
                    if (const FbxLayerElementUV* uv = layer->GetUVs(static_cast<FbxLayerElement::EType>(t)))
                        layerEntries[l].push_back({uv, type, nextIndex[type]++});
            } else if (const FbxLayerElement* e = layer->GetLayerElementOfType(type)) {
                layerEntries[l].push_back({e, type, nextIndex[type]++});
            }
        }
    }
    for (const auto& entries : layerEntries)
        for (const Entry& e : entries)
            WriteLayerElement(*e.element, e.typedIndex, mesh.GetPolygonVertexCount());
    // Each layer names its elements by type and typed index, the pair that was written at the head
    // of the element's own record. A layer without elements still gets its record, which keeps the
    // layer numbers in step.
    for (size_t l = 0; l < layerEntries.size(); ++l) {
        out.Begin("Layer");
        out.Int(static_cast<std::int32_t>(l));
        out.Block();
        out.Begin("Version");
        out.Int(100);
        out.End();
        for (const Entry& e : layerEntries[l]) {
            out.Begin("LayerElement");
            out.Block();
            out.Begin("Type");
            out.String(FbxLayerElementTypeName(e.type));
            out.End();
            out.Begin("TypedIndex");
            out.Int(e.typedIndex);
            out.End();
            out.End();
        }
        out.End();
    }
    out.End();
}

namespace {

// Makes a callback that copies integers, enumerations or flags into the output's buffer. It
// captures the raw storage pointer, so the array must stay alive and unchanged until the write is
// done.
template <class T> ArrayFill ScalarFill(const FbxLayerElementArrayTemplate<T>& a) {
    const auto* p = a.GetStorage();
    return [p](size_t first, size_t count, void* dst) {
        using Out = std::conditional_t<std::is_same_v<T, bool>, unsigned char, std::int32_t>;
        // Flags are stored one byte each and everything else as 32 bits, to match ArrayKind::Bool
        // and ArrayKind::Int; a caller has to pass the kind that fits T.
        Out* d = static_cast<Out*>(dst);
        for (size_t i = 0; i < count; ++i)
            d[i] = static_cast<Out>(p[first + i]);
    };
}

// Flattens vectors to doubles, taking the first `components` values of each. For UVs with 2
// components, value 5 is taken from vector 5 / 2 = 2, component 5 % 2 = 1. The storage pointer is
// captured under the same rule as in ScalarFill.
template <class T> ArrayFill VectorFill(const FbxLayerElementArrayTemplate<T>& a, int components) {
    const T* p = a.GetStorage();
    return [p, components](size_t first, size_t count, void* dst) {
        double* d = static_cast<double*>(dst);
        const size_t c = static_cast<size_t>(components);
        for (size_t i = 0; i < count; ++i)
            d[i] = p[(first + i) / c].mData[(first + i) % c];
    };
}

} // namespace

void DocumentWriter::Impl::WriteLayerElement(const FbxLayerElement& e, int typedIndex, int) {
    const FbxLayerElement::EType type = e.GetType();
    out.Begin(FbxLayerElementTypeName(type));
    out.Int(typedIndex);
    out.Block();
    out.Begin("Version");
    out.Int(type == FbxLayerElement::eSmoothing ? 102 : 101);
    out.End();
    out.Begin("Name");
    out.String(e.GetName());
    out.End();
    out.Begin("MappingInformationType");
    out.String(MappingName(e.GetMappingMode()));
    out.End();
    const bool material = type == FbxLayerElement::eMaterial;
    // These kinds are written from their direct array without an index.
    const bool flagsOnly = type == FbxLayerElement::eHole || type == FbxLayerElement::eVisibility ||
                           type == FbxLayerElement::eSmoothing || type == FbxLayerElement::ePolygonGroup;
    out.Begin("ReferenceInformationType");
    // The text has to agree with the arrays that follow: materials write just an index array and
    // the flag-like kinds just a direct one, so the element's own mode is consulted for the vector
    // kinds alone.
    out.String(material ? "IndexToDirect" : flagsOnly ? "Direct" : ReferenceName(e.GetReferenceMode()));
    out.End();
    const bool indexed = e.GetReferenceMode() != FbxLayerElement::eDirect;

    // Shared by the vector kinds. The direct array is always written, the index array just for
    // elements that use one. Both record names are passed in because the format does not derive
    // one from the other: "Normals" goes with "NormalsIndex", but "Colors" with "ColorIndex".
    auto vectorElement = [&](const auto& element, const char* data, const char* index, int components) {
        const auto& direct = element.GetDirectArray();
        out.Begin(data);
        out.Array(ArrayKind::Double, static_cast<size_t>(direct.GetCount()) * components,
                  VectorFill(direct, components));
        out.End();
        if (indexed) {
            out.Begin(index);
            out.Array(ArrayKind::Int, static_cast<size_t>(element.GetIndexArray().GetCount()),
                      ScalarFill(element.GetIndexArray()));
            out.End();
        }
    };
    switch (type) {
    case FbxLayerElement::eNormal:
        vectorElement(static_cast<const FbxLayerElementNormal&>(e), "Normals", "NormalsIndex", 3);
        break;
    case FbxLayerElement::eBiNormal:
        vectorElement(static_cast<const FbxLayerElementBinormal&>(e), "Binormals", "BinormalsIndex", 3);
        break;
    case FbxLayerElement::eTangent:
        vectorElement(static_cast<const FbxLayerElementTangent&>(e), "Tangents", "TangentsIndex", 3);
        break;
    case FbxLayerElement::eVertexColor:
        vectorElement(static_cast<const FbxLayerElementVertexColor&>(e), "Colors", "ColorIndex", 4);
        break;
    case FbxLayerElement::eUV:
        vectorElement(static_cast<const FbxLayerElementUV&>(e), "UV", "UVIndex", 2);
        break;
    case FbxLayerElement::eMaterial: {
        // These are slot numbers, not object ids. They count through the materials connected to
        // the model that carries the mesh, so the order of those connections matters.
        const auto& index = static_cast<const FbxLayerElementMaterial&>(e).GetIndexArray();
        out.Begin("Materials");
        out.Array(ArrayKind::Int, static_cast<size_t>(index.GetCount()), ScalarFill(index));
        out.End();
        break;
    }
    case FbxLayerElement::eSmoothing:
    case FbxLayerElement::ePolygonGroup: {
        const auto& direct = static_cast<const FbxLayerElementSmoothing&>(e).GetDirectArray();
        out.Begin(type == FbxLayerElement::eSmoothing ? "Smoothing" : "PolygonGroup");
        out.Array(ArrayKind::Int, static_cast<size_t>(direct.GetCount()), ScalarFill(direct));
        out.End();
        break;
    }
    case FbxLayerElement::eHole:
    case FbxLayerElement::eVisibility: {
        const auto& direct = static_cast<const FbxLayerElementHole&>(e).GetDirectArray();
        out.Begin(type == FbxLayerElement::eHole ? "Hole" : "Visibility");
        out.Array(ArrayKind::Bool, static_cast<size_t>(direct.GetCount()), ScalarFill(direct));
        out.End();
        break;
    }
    default:
        break;
    }
    out.End();
}

void DocumentWriter::Impl::WriteMaterial(const FbxSurfaceMaterial& material) {
    out.Begin("Material");
    out.Long(Id(&material));
    out.ObjectName(material.GetName(), "Material");
    out.String("");
    out.Block();
    out.Begin("Version");
    out.Int(102);
    out.End();
    out.Begin("ShadingModel");
    // The file holds the name in lower case, so "Phong" is written as "phong".
    out.String(Lower(material.ShadingModel.Get().Str()));
    out.End();
    out.Begin("MultiLayer");
    out.Int(material.MultiLayer.Get() ? 1 : 0);
    out.End();
    const FbxSurfaceLambert* lambert = FbxCast<FbxSurfaceLambert>(&material);
    const FbxSurfacePhong* phong = FbxCast<FbxSurfacePhong>(&material);
    // Every colour and factor is written, then the values they combine to, which some readers
    // take instead.
    auto derived = [&]() {
        // Other material classes have no colours and factors to combine; they get their stored
        // properties and nothing more.
        if (!lambert)
            return;
        // Multiplies a colour by its factor: (0.8, 0.4, 0.2) with a factor of 0.5 is written as
        // (0.4, 0.2, 0.1).
        auto scaled = [](const FbxDouble3& c, double f) { return FbxDouble3(c[0] * f, c[1] * f, c[2] * f); };
        WriteP3("Emissive", "Vector3D", "Vector", scaled(lambert->Emissive.Get(), lambert->EmissiveFactor.Get()));
        WriteP3("Ambient", "Vector3D", "Vector", scaled(lambert->Ambient.Get(), lambert->AmbientFactor.Get()));
        WriteP3("Diffuse", "Vector3D", "Vector", scaled(lambert->Diffuse.Get(), lambert->DiffuseFactor.Get()));
        // Opacity is the opposite of the transparency factor: 0.25 gives 0.75.
        WriteP1("Opacity", "double", "Number", 1.0 - lambert->TransparencyFactor.Get());
        if (phong) {
            WriteP3("Specular", "Vector3D", "Vector", scaled(phong->Specular.Get(), phong->SpecularFactor.Get()));
            WriteP1("Shininess", "double", "Number", phong->Shininess.Get());
            // Reflectivity is a single number, so the scaled colour is averaged: (0.3, 0.6, 0.9)
            // gives 0.6.
            const FbxDouble3 r = scaled(phong->Reflection.Get(), phong->ReflectionFactor.Get());
            WriteP1("Reflectivity", "double", "Number", (r[0] + r[1] + r[2]) / 3.0);
        }
    };
    // ShadingModel and MultiLayer have records of their own.
    out.Begin("Properties70");
    out.Block();
    // Loops by itself instead of calling WriteProperties, which has no means of leaving out a
    // property.
    const PropertyStore& store = StoreOf(material);
    for (int i = store.FirstChild(kRoot); i != kNone; i = store.Next(i)) {
        const detail::PropertyDef& d = store.Def(i);
        // The test for a declaration limits this to the built-in pair; a property added at run
        // time under either name is still written.
        if (d.decl && (d.name == "ShadingModel" || d.name == "MultiLayer"))
            continue;
        WriteProperty(store, i, false);
    }
    // Has to come before the End below, as its P records belong inside Properties70.
    derived();
    out.End();
    out.End();
}

void DocumentWriter::Impl::WriteFileTexture(const FbxFileTexture& texture) {
    out.Begin("Texture");
    out.Long(Id(&texture));
    out.ObjectName(texture.GetName(), "Texture");
    out.String("");
    out.Block();
    out.Begin("Type");
    out.String("TextureVideoClip");
    out.End();
    out.Begin("Version");
    out.Int(202);
    out.End();
    out.Begin("TextureName");
    out.ObjectName(texture.GetName(), "Texture");
    out.End();
    WriteProperties(texture, true);
    std::string media;
    // Makes the same choice as Collect: the texture's own video if that is written, else the
    // shared one for its file. The name given here is thus the name of a Video record; if neither
    // is found it stays empty.
    if (const FbxVideo* v = texture.GetVideo(); v && Id(v) >= 0)
        media = v->GetName();
    else if (auto it = textureMedia.find(&texture); it != textureMedia.end())
        media = mediaVideos[it->second].name;
    out.Begin("Media");
    out.ObjectName(media, "Video");
    out.End();
    out.Begin("FileName");
    out.String(texture.GetFileName());
    out.End();
    out.Begin("RelativeFilename");
    out.String(RelativeOrFull(texture.GetRelativeFileName(), texture.GetFileName()));
    out.End();
    // Textures are placed in two dimensions, so the third component of both properties is not used
    // in the two records below.
    const FbxDouble3 t = texture.Translation.Get(), s = texture.Scaling.Get();
    out.Begin("ModelUVTranslation");
    out.Double(t[0]);
    out.Double(t[1]);
    out.End();
    out.Begin("ModelUVScaling");
    out.Double(s[0]);
    out.Double(s[1]);
    out.End();
    out.Begin("Texture_Alpha_Source");
    switch (texture.GetAlphaSource()) {
    case FbxTexture::eBlack:
        out.String("Alpha_Black");
        break;
    case FbxTexture::eRGBIntensity:
        out.String("RGB_Intensity");
        break;
    default:
        out.String("None");
        break;
    }
    out.End();
    // Four zeros are written for every texture; no cropping is read from the object.
    out.Begin("Cropping");
    for (int i = 0; i < 4; ++i)
        out.Int(0);
    out.End();
    out.End();
}

void DocumentWriter::Impl::WriteLayeredTexture(const FbxLayeredTexture& texture) {
    out.Begin("LayeredTexture");
    out.Long(Id(&texture));
    out.ObjectName(texture.GetName(), "LayeredTexture");
    out.String("");
    out.Block();
    // Inside the object's block a record of the same name carries the version number.
    out.Begin("LayeredTexture");
    out.Int(101);
    out.End();
    WriteProperties(texture, false);
    out.Begin("BlendModes");
    for (int i = 0; i < texture.GetLayerCount(); ++i) {
        // Set before the call so that a defined value is written even if the call leaves it alone.
        // One entry is written per layer, so this list and the Alphas below stay the same length.
        FbxLayeredTexture::EBlendMode mode = FbxLayeredTexture::eNormal;
        texture.GetTextureBlendMode(i, mode);
        out.Int(mode);
    }
    out.End();
    out.Begin("Alphas");
    for (int i = 0; i < texture.GetLayerCount(); ++i) {
        double alpha = 1.0;
        texture.GetTextureAlpha(i, alpha);
        out.Double(alpha);
    }
    out.End();
    out.End();
}

void DocumentWriter::Impl::WriteVideo(std::int64_t id, const std::string& name, const std::string& fileName,
                                      const std::string& relativeFileName, const FbxObject* video) {
    out.Begin("Video");
    out.Long(id);
    out.ObjectName(name, "Video");
    out.String("Clip");
    out.Block();
    out.Begin("Type");
    out.String("Clip");
    out.End();
    // A video from the scene lists its own changed properties. One made by Collect has no property
    // store, so its two path properties are written by hand.
    if (video) {
        WriteProperties(*video, false);
    } else {
        out.Begin("Properties70");
        out.Block();
        out.Begin("P");
        out.String("Path");
        out.String("KString");
        out.String("XRefUrl");
        out.String("");
        out.String(fileName);
        out.End();
        out.Begin("P");
        out.String("RelPath");
        out.String("KString");
        out.String("XRefUrl");
        out.String("");
        // The relative name goes in as it is, even when empty; the RelativeFilename record below
        // is the one that falls back to the full name.
        out.String(relativeFileName);
        out.End();
        out.End();
    }
    out.Begin("UseMipMap");
    out.Int(0);
    out.End();
    out.Begin("Filename");
    out.String(fileName);
    out.End();
    out.Begin("RelativeFilename");
    out.String(RelativeOrFull(relativeFileName.c_str(), fileName.c_str()));
    out.End();
    if (options.embedMedia) {
        // Each file is embedded once; a file that cannot be read stays a reference.
        const std::string path = !fileName.empty() ? fileName : relativeFileName;
        if (!path.empty() && !embeddedFiles.count(path)) {
            File file(std::fopen(path.c_str(), "rb"));
            // Any failure to open, seek or measure leaves or makes this -1, which is also what
            // ftell answers on error, so a single test covers them all. An empty file has size 0
            // and does count as readable.
            long size = -1;
            if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
                size = std::ftell(file.get());
                // Back to the start, or the reads below would begin at the end of the file and
                // deliver nothing.
                if (std::fseek(file.get(), 0, SEEK_SET) != 0)
                    size = -1;
            }
            if (size >= 0) {
                embeddedFiles.insert(path);
                out.Begin("Content");
                // The callback borrows the plain pointer; `file` stays open until this block ends,
                // after RawStream has returned.
                std::FILE* f = file.get();
                out.RawStream(static_cast<std::uint64_t>(size),
                              [f](void* dst, size_t n) { return std::fread(dst, 1, n, f); });
                out.End();
            } else {
                // A missing file does not stop the save. Its path is passed on to the
                // DocumentWriter's list, and the names written above remain as the reference.
                notEmbedded->push_back(path);
            }
        }
    }
    out.End();
}

void DocumentWriter::Impl::WriteAnimation(const FbxObject& object, const char* record, const char* className) {
    out.Begin(record);
    out.Long(Id(&object));
    out.ObjectName(object.GetName(), className);
    out.String("");
    out.Block();
    WriteProperties(object, false);
    out.End();
}

// Records who belongs to whom by id. Every object is visited as a destination and lists its
// sources, except that nodes name their parent themselves.
void DocumentWriter::Impl::WriteConnections() {
    out.Begin("Connections");
    out.Block();
    // Connects object to object, the child or source first and the parent or destination second.
    auto oo = [&](std::int64_t src, std::int64_t dst) {
        out.Begin("C");
        out.String("OO");
        out.Long(src);
        out.Long(dst);
        out.End();
    };
    auto connectSources = [&](const FbxObject& o) {
        const std::int64_t dst = Id(&o);
        for (int i = 0; i < o.GetSrcObjectCount(); ++i) {
            const FbxObject* src = o.GetSrcObject(i);
            // Child nodes are sources of their parent too, but the loop over the models already
            // connects them; without this test each would appear twice. Sources without an id have
            // no record and are left out.
            if (!src->Is<FbxNode>() && Id(src) >= 0)
                oo(Id(src), dst);
        }
        // Properties in their order; most objects have no property connections at all.
        if (StoreOf(o).AllSources().empty())
            return;
        for (FbxProperty p = o.GetFirstProperty(); p.IsValid(); p = o.GetNextProperty(p))
            for (int i = 0; i < p.GetSrcObjectCount(); ++i) {
                const FbxObject* src = p.GetSrcObject(i);
                if (Id(src) < 0)
                    continue;
                // Connects an object to a property: the same two ids, followed by the property's
                // full name, as for a texture that feeds a material's colour.
                out.Begin("C");
                out.String("OP");
                out.Long(Id(src));
                out.Long(dst);
                out.String(p.GetHierarchicalName().Str());
                out.End();
            }
    };
    for (const FbxNode* n : models) {
        const FbxNode* parent = n->GetParent();
        // The root has no record and no entry in the id map, so it has to be replaced by 0 here;
        // Id would answer -1.
        oo(Id(n), parent == scene.GetRootNode() ? 0 : Id(parent));
        connectSources(*n);
    }
    for (const FbxMesh* m : geometries)
        connectSources(*m);
    for (const FbxSurfaceMaterial* m : materials)
        connectSources(*m);
    for (const FbxLayeredTexture* t : layeredTextures)
        connectSources(*t);
    for (const FbxFileTexture* t : fileTextures) {
        connectSources(*t);
        // The scene knows nothing of the videos made by Collect, so connectSources cannot find
        // them and the link is written by hand.
        if (auto it = textureMedia.find(t); it != textureMedia.end())
            oo(mediaVideos[it->second].id, Id(t));
    }
    for (const FbxVideo* v : videos)
        connectSources(*v);
    for (const FbxAnimStack* s : stacks)
        connectSources(*s);
    for (const FbxAnimLayer* l : layers)
        connectSources(*l);
    out.End();
}

// Repeats the name and the time spans of each stack in the older take form, drawn from the same
// list as the AnimationStack objects.
void DocumentWriter::Impl::WriteTakes() {
    out.Begin("Takes");
    out.Block();
    out.Begin("Current");
    out.String(stacks.empty() ? "" : stacks.front()->GetName());
    out.End();
    for (const FbxAnimStack* s : stacks) {
        out.Begin("Take");
        out.String(s->GetName());
        out.Block();
        out.Begin("FileName");
        // Made up from the stack's name: "Walk" gives "Walk.tak". No such file is written here.
        out.String(std::string(s->GetName()) + ".tak");
        out.End();
        out.Begin("LocalTime");
        // The first Get reads the property's FbxTime, the second its 64-bit tick count.
        out.Long(s->LocalStart.Get().Get());
        out.Long(s->LocalStop.Get().Get());
        out.End();
        out.Begin("ReferenceTime");
        out.Long(s->ReferenceStart.Get().Get());
        out.Long(s->ReferenceStop.Get().Get());
        out.End();
        out.End();
    }
    out.End();
}

} // namespace fbxsdk::writer
