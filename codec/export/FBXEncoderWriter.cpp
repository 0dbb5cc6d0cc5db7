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

#include <algorithm>

namespace {

using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;

namespace V = EncoderOptions::Values;

} // namespace

// Pointers to the strings, for the host's string-array setters.
void convertStringVectorToWCharVector(std::vector<std::wstring> const& strings, std::vector<wchar_t const*>& out) {
    // The result borrows the characters of `strings`: the vector must outlive the pointers and
    // must not be changed while they are in use, as even a moved short string would leave them
    // dangling. Entries already in `out` are kept.
    out.reserve(out.size() + strings.size());
    for (auto const& s : strings)
        out.push_back(s.c_str());
}

namespace {

using Record = FBXEncoder::MdrFbxStream::Record;

// Sums up the meshes of the current file as parallel arrays: entry i of names, polygons,
// occurrences and materials belongs to mesh i. All loops go through the records in the same order
// to keep it that way.
Record fileRecord(FBXEncoder::Context const& c) {
    std::vector<FBXEncoder::Context::MeshRecord> const& meshes = c.file->meshRecords;
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create(nullptr));
    uint32_t total = 0;
    std::vector<std::wstring> names;
    std::vector<int32_t> polygons;
    std::vector<int32_t> occurrences;
    for (auto const& m : meshes) {
        // Added up as unsigned, where an overflow wraps in a defined manner, unlike with signed
        // numbers.
        total += static_cast<uint32_t>(m.polygons);
        names.push_back(m.name);
        polygons.push_back(m.polygons);
        occurrences.push_back(m.occurrences);
    }
    b->setInt(L"Total Polygons", static_cast<int32_t>(total));
    b->setInt(L"Total Meshes", static_cast<int32_t>(meshes.size()));
    // Pointers are taken after the loop has filled `names`; a later push_back could move the
    // strings away from under them.
    std::vector<wchar_t const*> namePtrs;
    convertStringVectorToWCharVector(names, namePtrs);
    b->setStringArray(L"Name", namePtrs.data(), namePtrs.size());
    b->setIntArray(L"Polygons", polygons.data(), polygons.size());
    bool const instanced = c.options.meshGranularity == V::MeshGranularity::INSTANCED;
    if (instanced)
        b->setIntArray(L"Instance Occurrences", occurrences.data(), occurrences.size());
    std::vector<std::wstring> materials;
    for (auto const& m : meshes) {
        std::wstring text;
        // A shared mesh can appear with several materials, so all are listed with their counts:
        // three uses of A and one of B give "A(3),B(1),", with the comma at the end kept.
        // Otherwise a mesh is placed once and its single material is enough. A mesh never placed
        // gets an empty text, which holds its position in the array.
        if (instanced) {
            for (auto const& e : m.materials)
                text += e.first + L"(" + std::to_wstring(e.second) + L"),";
        } else if (!m.materials.empty()) {
            text = m.materials.begin()->first;
        }
        materials.push_back(text);
    }
    std::vector<wchar_t const*> materialPtrs;
    convertStringVectorToWCharVector(materials, materialPtrs);
    b->setStringArray(L"Material", materialPtrs.data(), materialPtrs.size());
    return Record(b->createAttributeMap(nullptr));
}

Record materialRecord(FBXEncoder::Context const& c) {
    std::vector<FBXEncoder::Context::MaterialRecord> const& materials = c.file->materialRecords;
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create(nullptr));
    b->setInt(L"Total Materials", static_cast<int32_t>(materials.size()));
    std::vector<std::wstring> names;
    size_t slots = 0;
    for (auto const& m : materials) {
        names.push_back(m.name);
        // The widest material sets the number of columns. With one material of two textures and
        // one of none, there are two columns, each with an empty second entry. If no material has
        // a texture, no column is written.
        slots = std::max(slots, m.textures.size());
    }
    std::vector<wchar_t const*> namePtrs;
    convertStringVectorToWCharVector(names, namePtrs);
    b->setStringArray(L"Name", namePtrs.data(), namePtrs.size());
    // One column per texture slot, one entry per material; empty where a material has fewer textures.
    for (size_t k = 0; k < slots; ++k) {
        std::vector<std::wstring> column;
        for (auto const& m : materials)
            column.push_back(k < m.textures.size() ? m.textures[k] : std::wstring());
        std::vector<wchar_t const*> ptrs;
        convertStringVectorToWCharVector(column, ptrs);
        b->setStringArray((L"Texture_" + std::to_wstring(k)).c_str(), ptrs.data(), ptrs.size());
    }
    return Record(b->createAttributeMap(nullptr));
}

} // namespace

// Writes the current scene and then ends the file. It needs a manager and a scene, so updateScene
// must have run for this file before. The statistics are handed to the stream first, while the
// records still exist, and the final file name is settled before the exporter starts.
void FBXEncoder::writeScene(Context& context, wchar_t const* shapeName) {
    Context::Options const& o = context.options;
    Context::File& file = *context.file;
    fbxsdk::FbxManager* manager = file.fbxManager.manager;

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
    // The writer is looked up by its description, so the text has to match the one registered by
    // the FBX SDK exactly. The choice has to agree with the AsciiFbx setting above, which is why
    // both test the same option.
    int const writer = manager->GetIOPluginRegistry()->FindWriterIDByDescription(
        o.fileType == V::FileType::TEXT ? "FBX ascii (*.fbx)" : "FBX binary (*.fbx)");

    auto* callbacks = common::getCastCallbacks<mdr::SimpleOutputCallbacks>(getCallbacks());
    MdrFbxStream stream(callbacks, &file.initialShapeIndices, hostvalues::openMode(o.existingFiles));

    if (o.writeLog) {
        stream.addStats(file.initialShapeIndices.data(), file.initialShapeIndices.size(), 1, fileRecord(context));
        stream.addStats(nullptr, 0, 2, materialRecord(context));
    }

    std::wstring fileName = o.baseName;
    // A number is added just when a budget can split the output: base name "city" and counter 2
    // then give "city_2" before the extension. Per start shape, the shape's name takes that place,
    // and a null name leaves the bare underscore.
    if (o.fileGranularity == V::FileGranularity::MEMORY_BUDGET && o.memoryBudget > 0)
        fileName += L"_" + std::to_wstring(static_cast<uint32_t>(context.fileCounter));
    else if (o.fileGranularity == V::FileGranularity::START_SHAPE)
        fileName += L"_" + std::wstring(shapeName != nullptr ? shapeName : L"");
    fileName += EXTS.item(0);
    context.namePreparator.legalize(fileName, mdrx::NamePreparator::ENTITY_FILENAME);
    // Done after legalising and with the extension included, so what is compared is the name that
    // is really used. The names are held by the context, not by the current file.
    context.namePreparator.uniquify(fileName, mdrx::NamePreparator::ENTITY_FILENAME, context.fbxFileNames);

    // The name travels as the stream's user data, an untyped pointer that must not be const, hence
    // the address of the first character instead of c_str().
    if (!exporter->Initialize(&stream, &fileName[0], writer, settings)) {
        // A skipped file makes the exporter fail as well, but on purpose, so it is no error and
        // the method goes on to close the file normally.
        if (!stream.isSkipped()) {
            ErrorLog("[fbx] Failed initializing exporter (error: %s), aborting.") %
                exporter->GetStatus().GetErrorString();
            throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
        }
    } else if (!stream.isSkipped() && !exporter->Export(file.scene, false) && !stream.isSkipped()) {
        // Reached when the export failed and the stream was not skipped. The skip is tested before
        // Export and again after it, because it can also come up while data is being written.
        ErrorLog("[fbx] Failed exporting (error: %s), aborting.") % exporter->GetStatus().GetErrorString();
        throw mdrx::StatusException(mdr::STATUS_ENCODE_FAILED);
    }

    // The file is done (or skipped): everything that belonged to it goes.
    context.startFile();
    // Counts skipped files too, so a number is not used again for the next one. After a failure
    // the exception leaves the method earlier, and neither the reset nor this step happens. The
    // local references to the old file must not be used from here on.
    ++context.fileCounter;
}
