#include "FBXInterpreter.h"

#include "../common/StringUtils.h"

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

fbxsdk::FbxNode const* FBXInterpreter::handleOwnPart(fbxsdk::FbxNode const* node, bool& result) {
    result = true;
    // A level-of-detail group hands over to one of its children, in its place.
    for (;;) {
        DetailLog("Handling node %s.") % std::string(node->GetName());
        int const attributeCount = node->GetNodeAttributeCount();
        if (attributeCount > 1) {
            warnings.emplace_back(L"Found node that contains more than one node attribute. Only first imported.");
            WarningLog("Found node that contains more than one node attribute.");
        }
        fbxsdk::FbxNodeAttribute const* attribute = node->GetNodeAttribute();
        if (attribute == nullptr || attributeCount == 0)
            return node;

        fbxsdk::FbxNodeAttribute::EType const type = attribute->GetAttributeType();
        if (type == fbxsdk::FbxNodeAttribute::eLODGroup) {
            InfoLog("Found Level of Detail node.");
            // Level 0, the first child, is the most detailed one. A group without children
            // stands for nothing: it is passed over like a node without attribute.
            fbxsdk::FbxNode const* level = node->GetChildCount(false) > 0 ? node->GetChild(0) : nullptr;
            if (level == nullptr) {
                InfoLog("  Level of Detail node has no children");
                return node;
            }
            node = level;
            continue;
        }

        fbxsdk::FbxMesh const* mesh = fbxsdk::FbxCast<fbxsdk::FbxMesh>(attribute);
        if (type != fbxsdk::FbxNodeAttribute::eMesh || mesh == nullptr) {
            InfoLog("Found unsupported node of type %s.") % std::string(node->GetTypeName());
            return node;
        }

        uint64_t const id = mesh->GetUniqueID();
        InfoLog("Loading Mesh %d.") % static_cast<unsigned long long>(id);
        if (meshBuilders.count(id) == 0) {
            if (mesh->GetPolygonCount() == 0) {
                InfoLog("  Mesh has no faces");
                return node;
            }
            if (mesh->GetControlPointsCount() < 1) {
                WarningLog("  Detected zero vertices in geometry %d while having %d polygons.") %
                    util::StringUtils::toUTF16FromUTF8(mesh->GetName()) % mesh->GetPolygonCount();
                warnings.emplace_back(L"Detected zero vertices in geometry.");
                result = false;
                return node;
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
            if (materials.count(materialId) == 0)
                parseMaterial(material);
            instance.materialIds[i] = materialId;
        }
        instance.transformation = placement(node);
        meshInstances.push_back(std::move(instance));
        return node;
    }
}

bool FBXInterpreter::handleNode(fbxsdk::FbxNode const* node) {
    // Depth first with a stack of its own: a scene graph may be far deeper than a thread's stack.
    // Each entry is a node whose own part is done, with the next child to visit and the result
    // of its own part, which counts once its children are through.
    struct Visit {
        fbxsdk::FbxNode const* node;
        int nextChild;
        bool result;
    };
    std::vector<Visit> stack;
    bool result = true;
    node = handleOwnPart(node, result);
    stack.push_back({node, 0, result});
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.nextChild < top.node->GetChildCount(false)) {
            fbxsdk::FbxNode const* child = top.node->GetChild(top.nextChild++);
            if (child == nullptr)
                continue;
            child = handleOwnPart(child, result);
            stack.push_back({child, 0, result});
            continue;
        }
        // A node whose own part failed stops the whole walk once its children are through.
        if (!top.result)
            return false;
        stack.pop_back();
    }
    return true;
}
