#pragma once

#include "../common/EncoderBase.h"

#include "mdrx/EncodePreparator.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/InitialShape.h"
#include "mdrx/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace fbxsdk {
class FbxMesh;
class FbxNode;
class FbxSurfaceMaterial;
} // namespace fbxsdk

class FBXEncoder;

template <> std::wstring const EncoderBase<FBXEncoder>::ID;
template <> std::wstring const EncoderBase<FBXEncoder>::NAME;
template <> std::wstring const EncoderBase<FBXEncoder>::DESCRIPTION;
template <> mdrx::FileExtensions const EncoderBase<FBXEncoder>::EXTS;
template <> char const* const EncoderBase<FBXEncoder>::ICON;

// The FBX encoder: turns the start shapes of a generate run into FBX files.
class FBXEncoder : public EncoderBase<FBXEncoder> {
public:
    // Exported materials are named after the host material with this suffix.
    static char const* const MATERIAL_NAME_SUFFIX;

    class MdrFbxStream;
    struct Context;

    FBXEncoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks);
    ~FBXEncoder() override;

    void init(mdrx::GenerateContext& generateContext) override;
    void encode(mdrx::GenerateContext& generateContext, size_t initialShapeIndex) override;
    using mdrx::Encoder::encode;
    void finish(mdrx::GenerateContext& generateContext) override;

    // Scene building: everything the encode preparator holds becomes nodes of the current scene.
    void updateScene(Context& context, mdrx::GenerateContext& generateContext, mdrx::InitialShape const* shape);
    // Writes the current scene as one file and resets what belonged to it.
    void writeScene(Context& context, wchar_t const* shapeName);

    void convertGeometry(Context& context, mdrx::EncodePreparator::FinalizedInstance const& instance,
                         std::vector<fbxsdk::FbxMesh*>& out);
    // A node without attribute under `parent`, named uniquely after `name`; `failure` is the log
    // line (with the name for %s) when it cannot be added.
    static fbxsdk::FbxNode* addGroupNode(Context& context, fbxsdk::FbxNode* parent, std::wstring const& name,
                                         char const* failure);
    // Puts the `meshCount` meshes of an instance under `parent`: one mesh node that carries the
    // instance's transformation, or a node that carries it with a mesh node per mesh, all named
    // after `name`. With writeLog each mesh counts one more use in its record, from `firstRecord` on.
    void placeInstance(Context& context, fbxsdk::FbxNode* parent, std::wstring const& name,
                       mdrx::EncodePreparator::FinalizedInstance const& instance, fbxsdk::FbxMesh* const* meshes,
                       size_t meshCount, size_t firstRecord);
    fbxsdk::FbxNode* addMeshNode(Context& context, fbxsdk::FbxNode* parent, std::string const& name,
                                 fbxsdk::FbxMesh* mesh, std::shared_ptr<mdrx::Material> const& material);
    static void setTransformation(fbxsdk::FbxNode* node, std::vector<double> const& matrix);
    static std::string newUniqueNodeName(Context& context, std::wstring const& name);

    // Materials and textures of freshly fetched instances.
    void createMaterials(Context& context, std::vector<mdrx::EncodePreparator::FinalizedInstance> const& instances);
    fbxsdk::FbxSurfaceMaterial* convertMaterial(Context& context, std::shared_ptr<mdrx::Material> const& material);
    // The file textures of one kind of a material's textures; with writeLog their file names are
    // appended to `recordedFileNames`, the material's statistics.
    void createTextures(Context& context, std::shared_ptr<mdrx::Material> const& material,
                        std::vector<std::shared_ptr<mdrx::Texture>> const& textures, uint32_t kind,
                        std::vector<std::wstring>& recordedFileNames);

    // The run's record; null outside init .. finish.
    Context* getContext() const { return context.get(); }

private:
    Context& runContext();

    std::unique_ptr<Context> context;
};
