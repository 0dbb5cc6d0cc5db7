/*
 * Walks the FBX node tree depth first and records what the decoder needs to build meshes. For a
 * node with a usable mesh, handleNode converts the mesh and its materials on first sight, keyed by
 * their unique ids, and then appends an instance that refers to them by id. Several nodes can thus
 * share one converted mesh while keeping their own placement and materials.
 */
#include "FBXInterpreter.h"

#include "../frame/StringUtils.h"

#include "mdrx/Log.h"

#include <fbxsdk.h>

namespace {

using DetailLog = mdrx::LogFwd<true, mdr::LOG_DEBUG, mdrx::LogFormatter>;
using InfoLog = mdrx::LogFwd<true, mdr::LOG_INFO, mdrx::LogFormatter>;
using WarningLog = mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter>;

// Combines the node's global transform with its geometric offset. The infinite time asks the SDK
// for the default pose instead of an animated one.
std::vector<double> placement(fbxsdk::FbxNode const* node) {
    fbxsdk::FbxAMatrix const global = node->EvaluateGlobalTransform(fbxsdk::FbxTime(fbxsdk::FbxTime::Infinite),
                                                                    fbxsdk::FbxNode::eSourcePivot, false, false);
    fbxsdk::FbxAMatrix const geometric(node->GetGeometricTranslation(fbxsdk::FbxNode::eSourcePivot),
                                       node->GetGeometricRotation(fbxsdk::FbxNode::eSourcePivot),
                                       node->GetGeometricScaling(fbxsdk::FbxNode::eSourcePivot));
    // The geometric offset acts on the node's attribute only and is not inherited by child nodes,
    // so it has to be added here and is not part of the global transform. For a node moved by (1,
    // 2, 3) with no other transform, values 12 to 14 of the result are 1, 2, 3.
    fbxsdk::FbxAMatrix const m = global * geometric;
    double const* values = m.Buffer();
    return std::vector<double>(values, values + 16);
}

} // namespace

bool FBXInterpreter::handleNode(fbxsdk::FbxNode const* node) {
    bool result = true;
    // A level-of-detail group hands over to one of its children, within this call.
    for (;;) {
        DetailLog("Handling node %s.") % std::string(node->GetName());
        int const attributeCount = node->GetNodeAttributeCount();
        if (attributeCount > 1) {
            warnings.emplace_back(L"Found node that contains more than one node attribute. Only first imported.");
            WarningLog("Found node that contains more than one node attribute.");
        }
        fbxsdk::FbxNodeAttribute const* attribute = node->GetNodeAttribute();
        if (attribute == nullptr || attributeCount == 0)
            break;

        fbxsdk::FbxNodeAttribute::EType const type = attribute->GetAttributeType();
        if (type == fbxsdk::FbxNodeAttribute::eLODGroup) {
            InfoLog("Found Level of Detail node.");
            // Level 0, the first child, is the most detailed one. A group without children
            // stands for nothing: it is passed over like a node without attribute.
            fbxsdk::FbxNode const* level = node->GetChildCount(false) > 0 ? node->GetChild(0) : nullptr;
            if (level == nullptr) {
                InfoLog("  Level of Detail node has no children");
                break;
            }
            // Replacing node also redirects the child loop below, so the other levels of the group
            // are never visited.
            node = level;
            continue;
        }

        fbxsdk::FbxMesh const* mesh = fbxsdk::FbxCast<fbxsdk::FbxMesh>(attribute);
        if (type != fbxsdk::FbxNodeAttribute::eMesh || mesh == nullptr) {
            InfoLog("Found unsupported node of type %s.") % std::string(node->GetTypeName());
            break;
        }

        uint64_t const id = mesh->GetUniqueID();
        InfoLog("Loading Mesh %d.") % static_cast<unsigned long long>(id);
        // A mesh already converted for another node skips the checks and goes straight to a new
        // instance.
        if (meshBuilders.count(id) == 0) {
            if (mesh->GetPolygonCount() == 0) {
                InfoLog("  Mesh has no faces");
                break;
            }
            if (mesh->GetControlPointsCount() < 1) {
                WarningLog("  Detected zero vertices in geometry %d while having %d polygons.") %
                    util::StringUtils::toUTF16FromUTF8(mesh->GetName()) % mesh->GetPolygonCount();
                warnings.emplace_back(L"Detected zero vertices in geometry.");
                // This node's children are still walked before the false reaches the parent, which
                // then skips its remaining children.
                result = false;
                break;
            }
            convertMesh(mesh);
        }

        MeshInst instance;
        instance.meshId = id;
        for (int i = 0; i < node->GetMaterialCount(); ++i) {
            fbxsdk::FbxSurfaceMaterial const* material = node->GetMaterial(i);
            if (material == nullptr)
                continue;
            uint64_t const materialId = material->GetUniqueID();
            // A material that failed to parse is not in the map, so the next node using it tries
            // again.
            if (materials.count(materialId) == 0)
                parseMaterial(material);
            // Recorded even if parsing failed; compileInstance then falls back to the default
            // material. Null materials leave a gap in the indices rather than shifting the later
            // ones.
            instance.materialIds[i] = materialId;
        }
        instance.transformation = placement(node);
        meshInstances.push_back(std::move(instance));
        break;
    }

    for (int i = 0; i < node->GetChildCount(false); ++i) {
        fbxsdk::FbxNode const* child = node->GetChild(i);
        if (child != nullptr && !handleNode(child))
            return false;
    }
    return result;
}
