// Scene building: prepared geometry becomes nodes, meshes and layers of the current FBX scene.

#include "FBXEncoder.h"

#include "FBXEncoderContext.h"
#include "HostValues.h"

#include "../common/MaterialTextureHelper.h"
#include "../common/OptionUtils.h"
#include "../common/StringUtils.h"

#include "mdrx/DataBackend.h"
#include "mdrx/Log.h"
#include "mdrx/StatusException.h"

#include <fbxsdk.h>

#include <map>
#include <utility>

namespace {

using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;

char const* const GROUP_FAILURE = "[fbx] Failed adding grouping node '%s', aborting.";

namespace V = EncoderOptions::Values;

// Callers log the specific reason first; the exception carries just the general status.
[[noreturn]] void fail() {
    throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
}

std::string utf8(std::wstring const& s) {
    return util::StringUtils::toUTF8FromUTF16(s);
}

// A null material gives the bare suffix, so the result can be used in log messages and records
// without a check by the caller.
std::string materialName(std::shared_ptr<mdrx::Material> const& m) {
    return utf8(m ? m->getName() : std::wstring()) + FBXEncoder::MATERIAL_NAME_SUFFIX;
}

// The name of an instance's first material; empty without one.
std::wstring firstMaterialName(mdrx::EncodePreparator::FinalizedInstance const& instance) {
    auto const& materials = instance.getMaterials();
    return !materials.empty() && materials[0] ? materials[0]->getName() : std::wstring();
}

// One more node shows the record's mesh, with `material`.
void recordUse(FBXEncoder::Context::MeshRecord& record, std::shared_ptr<mdrx::Material> const& material) {
    // Both counters move together, so the counts per material add up to the occurrences. Three
    // nodes with material A and one with B leave occurrences at 4 and the entries at 3 and 1.
    ++record.occurrences;
    ++record.materials[util::StringUtils::toUTF16FromUTF8(materialName(material))];
}

// Adds one face as a polygon whose corners refer to control points by index. It relies on
// convertGeometry having created the control points in the order of the mesh's vertices, so that
// indices can be taken over unchanged.
void createPolygon(std::shared_ptr<mdrx::Mesh> const& mesh, unsigned face, bool hole, fbxsdk::FbxMesh* fbxMesh,
                   fbxsdk::FbxLayerElementArrayTemplate<bool>* holeFlags) {
    fbxMesh->BeginPolygon();
    uint32_t const n = mesh->getFaceVertexCount(face);
    uint32_t const* idx = mesh->getFaceVertexIndices(face);
    for (uint32_t i = 0; i < n; ++i)
        fbxMesh->AddPolygon(static_cast<int>(idx[i]));
    fbxMesh->EndPolygon();
    // Flags are indexed by position in the FBX mesh, not by face number, as the two differ once
    // holes are moved behind their face. A null array means that no holes are written for this
    // mesh.
    if (holeFlags != nullptr)
        holeFlags->SetAt(fbxMesh->GetPolygonCount() - 1, hole);
}

// Writes a full normal for each corner, resolving the mesh's indices on the way. Normals shared by
// several corners are therefore repeated. A face without normals adds nothing.
void appendNormalsDirect(std::shared_ptr<mdrx::Mesh> const& mesh, unsigned face, bool,
                         fbxsdk::FbxLayerElementArrayTemplate<fbxsdk::FbxVector4>& normals) {
    std::vector<double> const& n = mesh->getVertexNormalsCoords();
    uint32_t const count = mesh->getFaceVertexNormalCount(face);
    uint32_t const* idx = mesh->getFaceVertexNormalIndices(face);
    for (uint32_t i = 0; i < count; ++i) {
        // Coordinates lie flat in threes: normal 4 starts at 12 and takes elements 12, 13 and 14.
        // Widening before the multiplication keeps large indices from wrapping in 32 bits.
        size_t const k = static_cast<size_t>(idx[i]) * 3;
        normals.Add(fbxsdk::FbxVector4(n[k], n[k + 1], n[k + 2], 1.0));
    }
}

// The polygons of a mesh in the order they are written: each face that is not a hole,
// followed by its holes when holes are written; `corners` counts their corners.
std::vector<std::pair<unsigned, bool>> polygonOrder(mdrx::Mesh const& mesh, bool withHoles, size_t& corners) {
    std::vector<std::pair<unsigned, bool>> order;
    uint32_t const faces = mesh.getFaceCount();
    order.reserve(faces);
    corners = 0;
    for (unsigned f = 0; f < faces; ++f) {
        // A face that lies inside another is a hole. It is skipped here because it is added below,
        // right behind the face that surrounds it; otherwise it would be written twice.
        if (mesh.getFaceEncirclingFace(f) >= 0)
            continue;
        order.emplace_back(f, false);
        corners += mesh.getFaceVertexCount(f);
        if (!withHoles)
            continue;
        uint32_t const holes = mesh.getFaceHolesCount(f);
        uint32_t const* h = mesh.getFaceHolesIndices(f);
        for (uint32_t i = 0; i < holes; ++i) {
            order.emplace_back(h[i], true);
            corners += mesh.getFaceVertexCount(h[i]);
        }
    }
    return order;
}

// Corners of the polygons in writing order, as `count` gives them per face.
template <class Count> size_t cornerCount(std::vector<std::pair<unsigned, bool>> const& order, Count count) {
    size_t total = 0;
    for (auto const& p : order)
        total += count(p.first);
    return total;
}

// Appends the per-corner indices of the polygons in writing order, as `count` and `indices` give
// them per face, to an index array. Faces have as many of them as corners or none, so room for
// `corners` is taken at once and what is left over given back.
template <class Count, class Indices>
void appendIndices(std::vector<std::pair<unsigned, bool>> const& order, size_t corners,
                   fbxsdk::FbxLayerElementArrayTemplate<int>& index, Count count, Indices indices) {
    index.Reserve(static_cast<int>(corners));
    for (auto const& p : order) {
        uint32_t const n = count(p.first);
        if (n != 0)
            // Read as int, an unsigned index gives the value a cast to int gives.
            index.AddMultiple(reinterpret_cast<int const*>(indices(p.first)), static_cast<int>(n));
    }
    // The count reaches `corners` when each face had its indices. It falls short when some had
    // none, and then the unused room is released.
    if (static_cast<size_t>(index.GetCount()) != corners)
        index.ShrinkToFit();
}

} // namespace

// Legalising comes first because it can make two different names equal; uniqueness has to be
// judged on the final text. The names taken so far are kept per file, so passing the same name
// twice for one file yields two different node names.
std::string FBXEncoder::newUniqueNodeName(Context& context, std::wstring const& name) {
    std::wstring n = name;
    context.namePreparator.legalize(n, mdrx::NamePreparator::ENTITY_NODE);
    context.namePreparator.uniquify(n, mdrx::NamePreparator::ENTITY_NODE, context.file->nodeNames);
    return utf8(n);
}

// Expects 16 values, row by row, with the translation in the last row: matrix[12], matrix[13] and
// matrix[14] become the node's position. The matrix is split into translation, rotation as Euler
// angles in degrees, and scaling, because a node stores these three and not a matrix. Shear has no
// place among them.
void FBXEncoder::setTransformation(fbxsdk::FbxNode* node, std::vector<double> const& matrix) {
    fbxsdk::FbxAMatrix m;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, fbxsdk::FbxVector4(matrix[r * 4], matrix[r * 4 + 1], matrix[r * 4 + 2], matrix[r * 4 + 3]));
    fbxsdk::FbxVector4 const t = m.GetT();
    fbxsdk::FbxVector4 const r = m.GetR();
    fbxsdk::FbxVector4 const s = m.GetS();
    node->LclTranslation.Set(fbxsdk::FbxDouble3(t[0], t[1], t[2]));
    node->LclRotation.Set(fbxsdk::FbxDouble3(r[0], r[1], r[2]));
    node->LclScaling.Set(fbxsdk::FbxDouble3(s[0], s[1], s[2]));
}

// `failure` must contain one placeholder, which is filled with the name as requested, before it
// was made legal and unique.
fbxsdk::FbxNode* FBXEncoder::addGroupNode(Context& context, fbxsdk::FbxNode* parent, std::wstring const& name,
                                          char const* failure) {
    fbxsdk::FbxNode* node =
        fbxsdk::FbxNode::Create(context.file->fbxManager.manager, newUniqueNodeName(context, name).c_str());
    if (!parent->AddChild(node)) {
        ErrorLog(failure) % name;
        fail();
    }
    return node;
}

// Puts the meshes of one instance below `parent`. A single mesh gets a node that carries the
// transformation itself. With two or more, a group node carries it once and the mesh nodes below
// keep their default transformation; setting it on both levels would apply it twice. Zero meshes
// add no node.
void FBXEncoder::placeInstance(Context& context, fbxsdk::FbxNode* parent, std::wstring const& name,
                               mdrx::EncodePreparator::FinalizedInstance const& instance,
                               fbxsdk::FbxMesh* const* meshes, size_t meshCount, size_t firstRecord) {
    std::vector<std::shared_ptr<mdrx::Material>> const& materials = instance.getMaterials();
    fbxsdk::FbxNode* meshParent = parent;
    if (meshCount >= 2) {
        meshParent = addGroupNode(context, parent, name, GROUP_FAILURE);
        setTransformation(meshParent, instance.getTransformation());
    }
    for (size_t k = 0; k < meshCount; ++k) {
        // Materials are paired with meshes by position; a mesh beyond the end of the list gets a
        // null material.
        std::shared_ptr<mdrx::Material> const material = k < materials.size() ? materials[k] : nullptr;
        if (context.options.writeLog)
            recordUse(context.file->meshRecords.at(firstRecord + k), material);
        fbxsdk::FbxNode* node = addMeshNode(context, meshParent, newUniqueNodeName(context, name), meshes[k], material);
        if (meshCount == 1)
            setTransformation(node, instance.getTransformation());
    }
}

// Creates the node that shows a mesh. The material hangs on the node and not on the mesh, which
// lets several nodes share one mesh and still differ in material.
fbxsdk::FbxNode* FBXEncoder::addMeshNode(Context& context, fbxsdk::FbxNode* parent, std::string const& name,
                                         fbxsdk::FbxMesh* mesh, std::shared_ptr<mdrx::Material> const& material) {
    Context::File& file = *context.file;
    fbxsdk::FbxNode* node = fbxsdk::FbxNode::Create(file.fbxManager.manager, name.c_str());
    fbxsdk::FbxStatus status;
    if (!node->AddNodeAttribute(mesh, &status)) {
        ErrorLog("[fbx] Failed adding mesh '%s' to node '%s' (error: %s), aborting.") % mesh->GetName() % name %
            status.GetErrorString();
        fail();
    }
    node->SetShadingMode(fbxsdk::FbxNode::eTextureShading);
    fbxsdk::FbxSurfaceMaterial* fbxMaterial = nullptr;
    // With materials switched off, every node gets the first entry of the file's material map
    // instead of a lookup of its own.
    if (context.options.includeMaterials) {
        fbxMaterial = file.findMaterial(material);
    } else if (!file.materialMap.empty()) {
        fbxMaterial = file.materialMap.begin()->second;
    }
    // The node was created just now, so this material takes slot 0, the slot to which the index 0
    // written by convertGeometry refers. AddMaterial answers the slot, or a negative number on
    // failure.
    if (node->AddMaterial(fbxMaterial) < 0) {
        ErrorLog("[fbx] Failed adding material '%s' to node '%s', aborting.") % materialName(material) % name;
        fail();
    }
    if (!parent->AddChild(node)) {
        ErrorLog("[fbx] Failed adding node for mesh '%s', aborting.") % mesh->GetName();
        fail();
    }
    return node;
}

// Converts each mesh of the instance's geometry and appends the results to `out` in the same
// order, one per mesh. Callers rely on that order to pair meshes with materials and records.
// Transformation and material are left to placeInstance, so that the result can be shared between
// instances.
void FBXEncoder::convertGeometry(Context& context, mdrx::EncodePreparator::FinalizedInstance const& instance,
                                 std::vector<fbxsdk::FbxMesh*>& out) {
    Context::Options const& o = context.options;
    fbxsdk::FbxManager* manager = context.file->fbxManager.manager;
    for (std::shared_ptr<mdrx::Mesh> const& mesh : instance.getGeometry()->getMeshes()) {
        fbxsdk::FbxMesh* fbxMesh = fbxsdk::FbxMesh::Create(manager, utf8(mesh->getName()).c_str());

        // A new FBX mesh may have no layer yet, and all elements below need one to be attached to.
        if (fbxMesh->GetLayer(0) == nullptr)
            fbxMesh->CreateLayer();
        fbxsdk::FbxLayer* layer0 = fbxMesh->GetLayer(0);
        // The whole mesh uses the first material of its node.
        fbxsdk::FbxLayerElementMaterial* materials = fbxsdk::FbxLayerElementMaterial::Create(fbxMesh, "");
        materials->SetMappingMode(fbxsdk::FbxLayerElement::eAllSame);
        materials->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
        materials->GetIndexArray().Add(0);
        layer0->SetMaterials(materials);

        std::vector<double> const& coords = mesh->getVertexCoords();
        int const vertexCount = static_cast<int>(coords.size() / 3);
        // Has to run before GetControlPoints, since it allocates the array that the pointer refers
        // to.
        fbxMesh->InitControlPoints(vertexCount);
        fbxsdk::FbxVector4* points = fbxMesh->GetControlPoints();
        for (int i = 0; i < vertexCount; ++i)
            points[i] = fbxsdk::FbxVector4(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2], 1.0);

        // Holes are written as polygons of their own under three conditions: no triangulation,
        // holes passed through, and at least one hole in the mesh. Otherwise no hole element is
        // created and polygonOrder leaves the holes out.
        bool const writeHoles =
            !o.triangulateMeshes && o.facesWithHoles == V::FacesWithHoles::PASS && mesh->getHolesCount() != 0;
        fbxsdk::FbxLayerElementArrayTemplate<bool>* holeFlags = nullptr;
        if (writeHoles) {
            fbxsdk::FbxLayerElementHole* holes = fbxMesh->CreateElementHole();
            layer0->SetHole(holes);
            holes->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygon);
            holeFlags = &holes->GetDirectArray();
            // SetAt needs existing entries, so the array is sized up front. The face count is
            // enough, because each polygon comes from one face.
            holeFlags->Resize(static_cast<int>(mesh->getFaceCount()));
        }

        size_t corners = 0;
        // This one list drives polygons, normals and texture coordinates alike. Going through the
        // faces in another order for one of them would attach its values to the wrong corners.
        std::vector<std::pair<unsigned, bool>> const order = polygonOrder(*mesh, writeHoles, corners);
        // The arrays get their final sizes at once rather than growing corner by corner.
        fbxMesh->ReservePolygonCount(static_cast<int>(order.size()));
        fbxMesh->ReservePolygonVertexCount(static_cast<int>(corners));
        for (auto const& p : order)
            createPolygon(mesh, p.first, p.second, fbxMesh, holeFlags);

        // Appended for each mesh, in step with `out`, so that placeInstance finds the record by
        // the mesh's index. The occurrences are counted there, not here.
        if (o.writeLog) {
            Context::MeshRecord record;
            record.name = mesh->getName();
            record.polygons = static_cast<int>(mesh->getFaceCount());
            context.file->meshRecords.push_back(std::move(record));
        }

        std::vector<double> const& normals = mesh->getVertexNormalsCoords();
        // At least one complete normal of three coordinates is required; otherwise the mesh gets
        // no normal element.
        if (normals.size() > 2) {
            fbxsdk::FbxLayerElementNormal* element = fbxsdk::FbxLayerElementNormal::Create(fbxMesh, "");
            element->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygonVertex);
            layer0->SetNormals(element);
            // Indexed output stores each normal once plus an index per corner, direct output a
            // normal per corner. For a cube with 6 normals, 18 coordinates, and 24 corners that
            // means 6 normals and 24 indices against 24 normals.
            if (o.normalsIndexing == V::NormalsIndexing::INDEXED) {
                element->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
                auto& direct = element->GetDirectArray();
                size_t const count = normals.size() / 3;
                direct.Reserve(static_cast<int>(count));
                for (size_t i = 0; i < count; ++i)
                    direct.Add(fbxsdk::FbxVector4(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2], 1.0));
                appendIndices(
                    order, corners, element->GetIndexArray(),
                    [&mesh](unsigned face) { return mesh->getFaceVertexNormalCount(face); },
                    [&mesh](unsigned face) { return mesh->getFaceVertexNormalIndices(face); });
            } else {
                element->SetReferenceMode(fbxsdk::FbxLayerElement::eDirect);
                element->GetDirectArray().Reserve(static_cast<int>(
                    cornerCount(order, [&mesh](unsigned face) { return mesh->getFaceVertexNormalCount(face); })));
                for (auto const& p : order)
                    appendNormalsDirect(mesh, p.first, p.second, element->GetDirectArray());
            }
        }

        uint32_t uvSets = 0;
        if (o.textureCoordinates == V::TextureCoordinates::FIRST)
            uvSets = std::min<uint32_t>(1, mesh->getUVSetsCount());
        else if (o.textureCoordinates != V::TextureCoordinates::NONE)
            uvSets = mesh->getUVSetsCount();
        for (uint32_t k = 0; k < uvSets; ++k) {
            // Set k goes to layer k, and layers are created in sequence, so the loop adds them
            // until that index exists. Layer 0 is already there from the material element.
            while (fbxMesh->GetLayer(static_cast<int>(k)) == nullptr)
                fbxMesh->CreateLayer();
            std::vector<double> const& uvs = mesh->getUVCoords(k);
            // An empty set leaves its layer without texture coordinates instead of closing the
            // gap; the sets after it keep their own layer number.
            if (uvs.empty())
                continue;
            fbxsdk::FbxLayerElementUV* element = fbxsdk::FbxLayerElementUV::Create(
                fbxMesh, utf8(common::MaterialTextureHelper::getUVSetName(k)).c_str());
            element->SetMappingMode(fbxsdk::FbxLayerElement::eByPolygonVertex);
            element->SetReferenceMode(fbxsdk::FbxLayerElement::eIndexToDirect);
            auto& direct = element->GetDirectArray();
            size_t const count = uvs.size() / 2;
            direct.Reserve(static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                direct.Add(fbxsdk::FbxVector2(uvs[2 * i], uvs[2 * i + 1]));
            appendIndices(
                order, corners, element->GetIndexArray(),
                [&mesh, k](unsigned face) { return mesh->getFaceUVCount(face, k); },
                [&mesh, k](unsigned face) { return mesh->getFaceUVIndices(face, k); });
            fbxMesh->GetLayer(static_cast<int>(k))->SetUVs(element, fbxsdk::FbxLayerElement::eTextureDiffuse);
        }

        out.push_back(fbxMesh);
    }
}

// Adds one shape's prepared geometry to the scene of the current file. The first call for a file
// creates the manager and the scene, later calls extend them until writeScene ends the file.
// Materials come next, then the nodes, along one of two paths: each instance with meshes of its
// own, or instances sharing converted meshes.
void FBXEncoder::updateScene(Context& context, mdrx::GenerateContext& generateContext,
                             mdrx::InitialShape const* shape) {
    Context::Options const& o = context.options;
    Context::File& file = *context.file;

    if (file.fbxManager.manager == nullptr)
        file.fbxManager.create();
    fbxsdk::FbxManager* manager = file.fbxManager.manager;
    if (manager == nullptr) {
        ErrorLog("[fbx] Cannot create the FBX manager object, aborting.");
        fail();
    }

    // Used for the scene name, the group node, or both. If neither is wanted it stays empty, and
    // no entry is taken in the file's shape names. A null shape counts as one with an empty name.
    std::wstring shapeName;
    if (o.createShapeGroups || o.fileGranularity == V::FileGranularity::START_SHAPE) {
        shapeName = shape != nullptr ? shape->getName() : L"";
        context.namePreparator.legalize(shapeName, mdrx::NamePreparator::ENTITY_SHAPE);
        context.namePreparator.uniquify(shapeName, mdrx::NamePreparator::ENTITY_SHAPE, file.shapeNames);
    }

    // The scene is named by the first shape that reaches the file; later shapes find it in place
    // and skip this block.
    if (file.scene == nullptr) {
        std::wstring sceneName = L"scene_" + o.baseName;
        // With base name "city" and the file counter at 2, the scene is called "scene_city_2". The
        // counter moves on in writeScene, so all shapes of one file see the same number.
        if (o.fileGranularity == V::FileGranularity::MEMORY_BUDGET)
            sceneName += L"_" + std::to_wstring(static_cast<uint32_t>(context.fileCounter));
        else if (o.fileGranularity == V::FileGranularity::START_SHAPE)
            sceneName += L"_" + shapeName;
        std::string const name = utf8(sceneName);
        file.scene = fbxsdk::FbxScene::Create(manager, name.c_str());
        if (file.scene == nullptr) {
            ErrorLog("[fbx] Cannot create scene object, aborting.");
            fail();
        }
        fbxsdk::FbxDocumentInfo* info = file.scene->GetDocumentInfo();
        if (!o.applicationVendor.empty())
            info->Original_ApplicationVendor.Set(fbxsdk::FbxString(o.applicationVendor.c_str()));
        if (!o.applicationName.empty())
            info->Original_ApplicationName.Set(fbxsdk::FbxString(o.applicationName.c_str()));
        if (!o.applicationVersion.empty())
            info->Original_ApplicationVersion.Set(fbxsdk::FbxString(o.applicationVersion.c_str()));
        info->SetTitle(name.c_str());
        if (!o.applicationString.empty())
            info->SetSubject(o.applicationString.c_str());
        if (!o.author.empty())
            info->SetAuthor(o.author.c_str());
        // Declares that one unit in the scene is a metre; the coordinates themselves are not
        // scaled here.
        file.scene->GetGlobalSettings().SetSystemUnit(fbxsdk::FbxSystemUnit::m);
        fbxsdk::FbxAnimStack* stack = fbxsdk::FbxAnimStack::Create(file.scene, "animStack0");
        fbxsdk::FbxAnimLayer* layer = fbxsdk::FbxAnimLayer::Create(file.scene, "animLayer0");
        stack->AddMember(layer);
    }

    fbxsdk::FbxNode* parent = file.scene->GetRootNode();
    std::array<double, 3> offset;
    for (int i = 0; i < 3; ++i)
        offset[i] = o.globalOffset[i] - context.localOffsetVector[i];

    if (o.createShapeGroups)
        parent = addGroupNode(context, parent, shapeName, "[fbx] Failed adding node for initial shape %s, aborting.");

    // Carries the export options over to the preparator, which does the merging, triangulation and
    // offsetting before any FBX object is built. The tolerances are narrowed from double to float
    // on the way.
    mdrx::EncodePreparator::PreparationFlags flags;
    flags.instancing(o.meshGranularity == V::MeshGranularity::INSTANCED)
        .meshMerging(hostvalues::meshMerging(o.meshGranularity))
        .createTextureAtlases(o.createTextureAtlases)
        .maxAtlasDim(o.maxAtlasDim)
        .atlasAddWrapBorder(o.atlasAddWrapBorder)
        .triangulate(o.triangulateMeshes)
        .offset(offset)
        .processVertexNormals(hostvalues::vertexNormals(o.vertexNormals))
        .mergeVertices(o.mergeVertices)
        .mergeToleranceVertices(static_cast<float>(o.vertexPrecision))
        .cleanupVertexNormals(o.mergeNormals)
        .mergeToleranceNormals(static_cast<float>(o.normalPrecision))
        .cleanupUVs(o.mergeTexcoords)
        .mergeToleranceUVs(static_cast<float>(o.texcoordPrecision))
        .processHoles(hostvalues::holes(o.facesWithHoles));

    std::vector<mdrx::EncodePreparator::FinalizedInstance> instances;
    // Stays null when no log is written, so the preparator gets callbacks just when statistics are
    // wanted.
    mdr::SimpleOutputCallbacks* statsCallbacks =
        o.writeLog ? common::getCastCallbacks<mdr::SimpleOutputCallbacks>(getCallbacks()) : nullptr;
    context.encodePreparator->fetchFinalizedInstances(instances, flags, statsCallbacks);
    context.upToDate = true;
    // Has to come before the loops below: they move the instances out of the vector, and
    // addMeshNode looks up the materials of the file.
    createMaterials(context, instances);

    // Each instance is released once its meshes are in the scene, so that the prepared geometry
    // and the scene built from it are not both held in full.
    if (o.meshGranularity != V::MeshGranularity::INSTANCED) {
        for (auto& item : instances) {
            // The move leaves the vector's entry behind and ties the geometry to this loop pass,
            // at whose end the local instance is destroyed.
            mdrx::EncodePreparator::FinalizedInstance const instance = std::move(item);
            std::vector<fbxsdk::FbxMesh*> local;
            // Taken before the conversion, so it is the index of the first record that
            // convertGeometry is about to append. Without a log the records stay empty and
            // placeInstance does not use the number.
            size_t const firstRecord = file.meshRecords.size();
            convertGeometry(context, instance, local);
            std::wstring base = o.meshGranularity == V::MeshGranularity::PER_MATERIAL ? firstMaterialName(instance)
                                                                                      : instance.getShapeName();
            // Shapes and materials can be nameless; the nodes then share the base "Node" and are
            // told apart by newUniqueNodeName.
            if (base.empty())
                base = L"Node";
            placeInstance(context, parent, base, instance, local.data(), local.size(), firstRecord);
        }
        return;
    }

    // Instanced: cached geometry is converted once per scene and shared by its instances.
    std::map<std::pair<size_t, uint32_t>, fbxsdk::FbxNode*> groups;
    for (auto& item : instances) {
        mdrx::EncodePreparator::FinalizedInstance const instance = std::move(item);
        std::shared_ptr<mdrx::Geometry> const& geometry = instance.getGeometry();
        // Kept as an index and not as a pointer, because appending to file.meshes can move its
        // storage. If the geometry turns out to be known, the index of its first conversion
        // replaces this one.
        size_t first = file.meshes.size();
        // The lookup goes by the geometry's address, which identifies it just as long as the
        // object exists. Geometry outside the cache may be freed along with its instance, and a
        // later one could then appear at the same address, so it is converted each time.
        if (mdrx::DataBackend::isCached(generateContext.getCache(), mdr::CT_GEOMETRY, geometry->getURI())) {
            auto known = file.geometryMeshIndex.find(geometry.get());
            if (known != file.geometryMeshIndex.end()) {
                first = known->second;
            } else {
                // Stored before the conversion, while `first` still equals the size of
                // file.meshes. If that size is 5 and the geometry has 2 meshes, they land at 5 and
                // 6, and the next instance with this geometry starts at 5 again.
                file.geometryMeshIndex[geometry.get()] = first;
                convertGeometry(context, instance, file.meshes);
            }
        } else {
            convertGeometry(context, instance, file.meshes);
        }
        size_t const meshCount = geometry->getMeshes().size();

        auto key = std::make_pair(static_cast<size_t>(static_cast<uint32_t>(instance.getInitialShapeIndex())),
                                  static_cast<uint32_t>(instance.getShapeId()));
        // The reference points into the map, so assigning to it below stores the new node for
        // later instances of the same shape. The first instance with this key creates the group,
        // and the others join it.
        fbxsdk::FbxNode*& group = groups[key];
        if (group == nullptr)
            group = addGroupNode(context, parent, instance.getShapeName(), GROUP_FAILURE);

        std::wstring name = instance.getPrototypeIndex() < 0 ? firstMaterialName(instance) : instance.getShapeName();
        // The suffix also keeps the name from being empty when the shape or material has none.
        name += L"_m";
        // The meshes of a geometry are as many as its meshes, and each has its record at its index.
        placeInstance(context, group, name, instance, file.meshes.data() + first, meshCount, first);
    }
}
