#pragma once

#include "FBXEncoder.h"
#include "FBXNamePreparator.h"

#include "../common/DeRefLess.h"
#include "../common/EncoderOptions.h"
#include "../common/LockedFbxManager.h"
#include "../common/MaterialTextureHelper.h"

#include "mdr/Callbacks.h"
#include "mdrx/EncodePreparator.h"
#include "mdrx/Geometry.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/Material.h"
#include "mdrx/Texture.h"

#include <boost/filesystem/path.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace fbxsdk {
class FbxScene;
class FbxTexture;
} // namespace fbxsdk

namespace mdr {
class FileOutputCallbacks;
}

// Everything one generate run of the encoder carries from init to finish.
struct FBXEncoder::Context {
    // Options, read once by init; every field is read, an unreadable value gives the option's default.
    struct Options {
        std::string applicationName;
        std::string applicationVersion;
        std::string applicationString;
        std::string applicationVendor;
        std::string author;
        boost::filesystem::path outputPath; // UTF-8 bytes
        boost::filesystem::path tempPath;   // UTF-8 bytes
        std::wstring baseName;
        EncoderOptions::Values::FileGranularity fileGranularity{};
        int memoryBudget{};
        EncoderOptions::Values::ExistingFiles existingFiles{};
        bool createShapeGroups{};
        EncoderOptions::Values::MeshGranularity meshGranularity{};
        bool writeLog{};
        bool includeMaterials{};
        bool collectTextures{};
        bool createTextureAtlases{};
        int maxAtlasDim{};
        bool atlasAddWrapBorder{};
        EncoderOptions::Values::VertexNormals vertexNormals{};
        EncoderOptions::Values::NormalsIndexing normalsIndexing{};
        EncoderOptions::Values::TextureCoordinates textureCoordinates{};
        EncoderOptions::Values::LocalOffset localOffset{};
        std::array<double, 3> globalOffset{};
        EncoderOptions::Values::FileType fileType{};
        bool embedTextures{};
        std::wstring shapeNameDelimiter;
        bool mergeVertices{};
        bool mergeNormals{};
        bool mergeTexcoords{};
        double vertexPrecision{};
        double normalPrecision{};
        double texcoordPrecision{};
        bool triangulateMeshes{};
        EncoderOptions::Values::FacesWithHoles facesWithHoles{};
    };

    // One file texture of a scene: a texture on a UV set with a UV transform.
    struct TextureKey {
        TextureKey(std::shared_ptr<mdrx::Texture> const& texture, uint32_t kind, uint32_t index,
                   std::shared_ptr<mdrx::Material> const& material, common::MaterialTextureHelper& helper);

        std::shared_ptr<mdrx::Texture> texture;
        uint32_t uvSet;
        double tu;
        double tv;
        double su;
        double sv;
        double rw;
    };
    struct TextureKeyLess {
        bool operator()(TextureKey const& a, TextureKey const& b) const;
    };
    struct TextureNameDetails {
        std::string relativeFileName;
        std::string fileName;
    };

    Context();
    ~Context();

    // Forgets everything that belongs to the scene of the file being built.
    void discardScene();
    // The FBX material materialMap holds for `material` (or an equal one), or null.
    fbxsdk::FbxSurfaceMaterial* findMaterial(std::shared_ptr<mdrx::Material> const& material);
    // Adds a material to materialMap.
    void addMaterial(std::shared_ptr<mdrx::Material> const& material, fbxsdk::FbxSurfaceMaterial* fbxMaterial);

    Options options;

    std::shared_ptr<mdrx::EncodePreparator> encodePreparator;
    bool upToDate = true;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> tempFileCallbacks;
    std::vector<size_t> initialShapeIndices;
    std::vector<std::wstring> statMeshNames;
    std::vector<int> statMeshPolygons;
    std::vector<std::map<std::wstring, size_t>> statMeshMaterials;
    std::vector<int> statInstanceOccurrences;
    std::vector<std::wstring> statMaterialNames;
    std::vector<std::vector<std::wstring>> statTextureNames;
    FBXNamePreparator namePreparator;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> preparatorNamespaceA;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> preparatorNamespaceB;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> shapeNamespace;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> nodeNamespace;
    int32_t fileCounter = 0;
    // What the memory query counted of the geometry already fetched into the file being built
    // (with shape groups under a memory budget).
    uint64_t fetchedBytes = 0;
    fbx::LockedFbxManager fbxManager;
    fbxsdk::FbxScene* scene = nullptr;
    std::vector<fbxsdk::FbxMesh*> meshes;
    std::map<mdrx::Geometry const*, size_t> geometryMeshIndex;
    std::array<double, 3> localOffsetVector{{0.0, 0.0, 0.0}};
    std::array<double, 3> effectiveOffset{{0.0, 0.0, 0.0}};
    std::map<std::shared_ptr<mdrx::Material>, fbxsdk::FbxSurfaceMaterial*,
             common::DeRefLess<std::shared_ptr<mdrx::Material>>>
        materialMap;
    // materialMap's entries by the address of the host material object met, so that the many
    // meshes of a scene find their FBX material without comparing material contents. An entry
    // answers only for the very object it was made for (same owner), never for one that took
    // the address of a material gone since.
    struct KnownMaterial {
        std::weak_ptr<mdrx::Material> material;
        fbxsdk::FbxSurfaceMaterial* fbxMaterial;
    };
    std::unordered_map<mdrx::Material const*, KnownMaterial> materialsByAddress;
    std::map<TextureKey, fbxsdk::FbxTexture*, TextureKeyLess> textureMap;
    std::map<std::shared_ptr<mdrx::Texture>, TextureNameDetails, common::DeRefLess<std::shared_ptr<mdrx::Texture>>>
        textureNames;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> textureNamespace;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> fileNamespace;
};
