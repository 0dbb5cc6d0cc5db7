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

// Everything one generate run of the encoder carries from init to finish: the options, what lasts
// the whole run and, in `file`, what belongs to the file being built.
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

    // One mesh of the file, as the file's statistics record lists it.
    struct MeshRecord {
        std::wstring name;
        int polygons = 0;
        int occurrences = 0;                      // nodes that show it
        std::map<std::wstring, size_t> materials; // name of the material of each node, and how many nodes
    };
    // One material of the file, as the material statistics record lists it.
    struct MaterialRecord {
        std::wstring name;
        std::vector<std::wstring> textures; // file names, in the order the textures were made
    };

    // What belongs to the file being built; starting a file makes a fresh one.
    struct File {
        explicit File(FBXNamePreparator& namePreparator);
        ~File();

        // The FBX material materialMap holds for `material` (or an equal one), or null.
        fbxsdk::FbxSurfaceMaterial* findMaterial(std::shared_ptr<mdrx::Material> const& material);
        // Adds a material to materialMap.
        void addMaterial(std::shared_ptr<mdrx::Material> const& material, fbxsdk::FbxSurfaceMaterial* fbxMaterial);

        // First, so that it goes last: the manager takes the scene and every object in it, then the lock goes.
        fbx::LockedFbxManager fbxManager;
        fbxsdk::FbxScene* scene = nullptr;
        std::vector<size_t> initialShapeIndices;
        // The file's start shape names and node names, each unique in the file.
        std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> shapeNames;
        std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> nodeNames;
        // What the memory query counted of the geometry already fetched into the file (with shape
        // groups under a memory budget).
        uint64_t fetchedBytes = 0;
        // Instanced: the meshes converted so far, and where those of each cached geometry begin.
        std::vector<fbxsdk::FbxMesh*> meshes;
        std::map<mdrx::Geometry const*, size_t> geometryMeshIndex;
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
        // The statistics, with writeLog: one record per mesh converted (instanced: in the order of
        // meshes) and per material made.
        std::vector<MeshRecord> meshRecords;
        std::vector<MaterialRecord> materialRecords;
    };

    explicit Context(Options options);
    ~Context();

    // Drops the file being built, written or not, and starts a fresh one.
    void startFile();

    Options options;

    // The run's names: the preparator makes shape names unique in one name space and mesh names
    // in the other; texture files and FBX files each have theirs.
    FBXNamePreparator namePreparator;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> preparatorShapeNames;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> preparatorMeshNames;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> textureFileNames;
    std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> fbxFileNames;
    std::shared_ptr<mdrx::EncodePreparator> encodePreparator;
    // Whether the current file holds everything added to the preparator.
    bool upToDate = true;
    mdrx::MDRUtils::ObjectPtr<mdr::FileOutputCallbacks> tempFileCallbacks;
    // Each texture is written once per run, whichever file uses it.
    std::map<std::shared_ptr<mdrx::Texture>, TextureNameDetails, common::DeRefLess<std::shared_ptr<mdrx::Texture>>>
        textureNames;
    int32_t fileCounter = 0;
    // The local offset of the latest start shape.
    std::array<double, 3> localOffsetVector{{0.0, 0.0, 0.0}};

    std::unique_ptr<File> file;
};
