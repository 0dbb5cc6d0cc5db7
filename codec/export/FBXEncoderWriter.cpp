// Writing one FBX file: export settings, file name, the stream over the host's callbacks and
// the statistics records.

#include "FBXEncoder.h"

#include "FBXEncoderContext.h"
#include "HostValues.h"
#include "MdrFbxStream.h"

#include "../common/OptionUtils.h"
#include "../common/StringUtils.h"

#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <fbxsdk.h>

namespace {

using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;

namespace V = EncoderOptions::Values;

} // namespace

// Pointers to the strings, for the host's string-array setters.
void convertStringVectorToWCharVector(std::vector<std::wstring> const& strings, std::vector<wchar_t const*>& out) {
    out.reserve(out.size() + strings.size());
    for (auto const& s : strings)
        out.push_back(s.c_str());
}

namespace {

mdr::AttributeMap const* fileRecord(FBXEncoder::Context& c) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create(nullptr));
    uint32_t total = 0;
    for (int p : c.statMeshPolygons)
        total += static_cast<uint32_t>(p);
    b->setInt(L"Total Polygons", static_cast<int32_t>(total));
    b->setInt(L"Total Meshes", static_cast<int32_t>(c.statMeshNames.size()));
    std::vector<wchar_t const*> names;
    convertStringVectorToWCharVector(c.statMeshNames, names);
    b->setStringArray(L"Name", names.data(), names.size());
    b->setIntArray(L"Polygons", c.statMeshPolygons.data(), c.statMeshPolygons.size());
    bool const instanced = c.options.meshGranularity == V::MeshGranularity::INSTANCED;
    if (instanced)
        b->setIntArray(L"Instance Occurrences", c.statInstanceOccurrences.data(), c.statInstanceOccurrences.size());
    std::vector<std::wstring> materials;
    for (auto const& m : c.statMeshMaterials) {
        std::wstring text;
        if (instanced) {
            for (auto const& e : m)
                text += e.first + L"(" + std::to_wstring(e.second) + L"),";
        } else if (!m.empty()) {
            text = m.begin()->first;
        }
        materials.push_back(text);
    }
    std::vector<wchar_t const*> materialPtrs;
    convertStringVectorToWCharVector(materials, materialPtrs);
    b->setStringArray(L"Material", materialPtrs.data(), materialPtrs.size());
    return b->createAttributeMap(nullptr);
}

mdr::AttributeMap const* materialRecord(FBXEncoder::Context& c) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create(nullptr));
    b->setInt(L"Total Materials", static_cast<int32_t>(c.statMaterialNames.size()));
    std::vector<wchar_t const*> names;
    convertStringVectorToWCharVector(c.statMaterialNames, names);
    b->setStringArray(L"Name", names.data(), names.size());
    for (size_t k = 0; k < c.statTextureNames.size(); ++k) {
        std::vector<std::wstring> column = c.statTextureNames[k];
        if (column.size() < c.statMaterialNames.size())
            column.resize(c.statMaterialNames.size());
        std::vector<wchar_t const*> ptrs;
        convertStringVectorToWCharVector(column, ptrs);
        b->setStringArray((L"Texture_" + std::to_wstring(k)).c_str(), ptrs.data(), ptrs.size());
    }
    return b->createAttributeMap(nullptr);
}

} // namespace

void FBXEncoder::writeScene(Context& context, wchar_t const* shapeName) {
    Context::Options const& o = context.options;
    fbxsdk::FbxManager* manager = context.fbxManager.manager;

    fbxsdk::FbxIOSettings* settings = fbxsdk::FbxIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Material", o.includeMaterials);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Texture", o.textureCoordinates != V::TextureCoordinates::NONE);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", o.embedTextures);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|AsciiFbx", o.fileType == V::FileType::TEXT);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Shape", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Gobo", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Animation", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);

    fbxsdk::FbxExporter* exporter = fbxsdk::FbxExporter::Create(manager, "");
    int const writer = manager->GetIOPluginRegistry()->FindWriterIDByDescription(
        o.fileType == V::FileType::TEXT ? "FBX ascii (*.fbx)" : "FBX binary (*.fbx)");

    auto* callbacks = common::getCastCallbacks<mdr::SimpleOutputCallbacks>(getCallbacks());
    MdrFbxStream stream(callbacks, &context.initialShapeIndices, hostvalues::openMode(o.existingFiles));

    if (o.writeLog) {
        stream.pendingStats.push_back(
            {context.initialShapeIndices.data(), context.initialShapeIndices.size(), 1, fileRecord(context)});
        context.statMeshNames.clear();
        context.statInstanceOccurrences.clear();
        context.statMeshPolygons.clear();
        context.statMeshMaterials.clear();
        stream.pendingStats.push_back({nullptr, 0, 2, materialRecord(context)});
        context.statMaterialNames.clear();
        context.statTextureNames.clear();
    }

    std::wstring fileName = o.baseName;
    if (o.fileGranularity == V::FileGranularity::MEMORY_BUDGET && o.memoryBudget > 0)
        fileName += L"_" + std::to_wstring(static_cast<uint32_t>(context.fileCounter));
    else if (o.fileGranularity == V::FileGranularity::START_SHAPE)
        fileName += L"_" + std::wstring(shapeName != nullptr ? shapeName : L"");
    fileName += EXTS.item(0);
    context.namePreparator.legalize(fileName, mdrx::NamePreparator::ENTITY_FILENAME);
    context.namePreparator.uniquify(fileName, mdrx::NamePreparator::ENTITY_FILENAME, context.fileNamespace);

    if (!exporter->Initialize(&stream, &fileName[0], writer, settings)) {
        if (!stream.isSkipped()) {
            ErrorLog("[fbx] Failed initializing exporter (error: %s), aborting.") %
                exporter->GetStatus().GetErrorString();
            throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
        }
    } else if (!stream.isSkipped() && !exporter->Export(context.scene, false) && !stream.isSkipped()) {
        ErrorLog("[fbx] Failed exporting (error: %s), aborting.") % exporter->GetStatus().GetErrorString();
        throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
    }

    // The file is done (or skipped): everything that belonged to it goes.
    context.discardScene();
    ++context.fileCounter;
}
