#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Cache.h"
#include "mdr/Callbacks.h"
#include "mdrx/BoundingBox.h"
#include "mdrx/Geometry.h"
#include "mdrx/InitialShape.h"
#include "mdrx/Material.h"
#include "mdrx/NamePreparator.h"
#include "mdrx/Shape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

namespace MeshMerging {
// 0: each leaf keeps its meshes; 1: generated meshes of a start shape are merged by material.
enum Action : int { NONE = 0, MERGE_BY_MATERIAL = 1 };
} // namespace MeshMerging

namespace VertexNormalProcessor {
// 0 keep the normals as given; 1 remove them; 2 give faces without normals their face
// normal; 3 give every face its face normal.
enum Action : int { PASS = 0, NONE = 1, SET_MISSING = 2, SET_ALL = 3 };
} // namespace VertexNormalProcessor

namespace HoleProcessor {
// 0 keep holes; 1 triangulate the faces that have holes; 2 drop the holes; 3 make holes ordinary faces.
enum Action : int { PASS = 0, TRIANGULATE_FACES_WITH_HOLES = 1, DISCARD_HOLES = 2, CONVERT_HOLES_TO_FACES = 3 };
} // namespace HoleProcessor

// Changes materials on their way out of the preparator.
class MaterialTransformer {
public:
    virtual ~MaterialTransformer();
    virtual std::shared_ptr<Material> transform(std::shared_ptr<Material> const& material) const = 0;
};

// Collects the leaves of start shapes and hands them out prepared for an encoder.
class EncodePreparator {
public:
    // How fetched geometry is prepared. Each setter answers the flags for the next one.
    class PreparationFlags {
    public:
        PreparationFlags& instancing(bool v) {
            mInstancing = v;
            return *this;
        }
        PreparationFlags& meshMerging(MeshMerging::Action v) {
            mMeshMerging = v;
            return *this;
        }
        PreparationFlags& createTextureAtlases(bool v) {
            mCreateTextureAtlases = v;
            return *this;
        }
        PreparationFlags& maxAtlasDim(int v) {
            mMaxAtlasDim = v;
            return *this;
        }
        PreparationFlags& atlasAddWrapBorder(bool v) {
            mAtlasAddWrapBorder = v;
            return *this;
        }
        PreparationFlags& triangulate(bool v) {
            mTriangulate = v;
            return *this;
        }
        // Three values, x, y and z.
        PreparationFlags& offset(double const* xyz) {
            mOffset = {xyz[0], xyz[1], xyz[2]};
            return *this;
        }
        PreparationFlags& offset(std::array<double, 3> const& xyz) {
            mOffset = xyz;
            return *this;
        }
        PreparationFlags& processVertexNormals(VertexNormalProcessor::Action v) {
            mVertexNormals = v;
            return *this;
        }
        PreparationFlags& mergeVertices(bool v) {
            mMergeVertices = v;
            return *this;
        }
        PreparationFlags& mergeToleranceVertices(float v) {
            mToleranceVertices = v;
            return *this;
        }
        PreparationFlags& cleanupVertexNormals(bool v) {
            mCleanupNormals = v;
            return *this;
        }
        PreparationFlags& mergeToleranceNormals(float v) {
            mToleranceNormals = v;
            return *this;
        }
        PreparationFlags& cleanupUVs(bool v) {
            mCleanupUVs = v;
            return *this;
        }
        PreparationFlags& mergeToleranceUVs(float v) {
            mToleranceUVs = v;
            return *this;
        }
        PreparationFlags& processHoles(HoleProcessor::Action v) {
            mHoles = v;
            return *this;
        }

        bool instancing() const { return mInstancing; }
        MeshMerging::Action meshMerging() const { return mMeshMerging; }
        bool createTextureAtlases() const { return mCreateTextureAtlases; }
        int maxAtlasDim() const { return mMaxAtlasDim; }
        bool atlasAddWrapBorder() const { return mAtlasAddWrapBorder; }
        bool triangulate() const { return mTriangulate; }
        std::array<double, 3> const& offset() const { return mOffset; }
        VertexNormalProcessor::Action processVertexNormals() const { return mVertexNormals; }
        bool mergeVertices() const { return mMergeVertices; }
        float mergeToleranceVertices() const { return mToleranceVertices; }
        bool cleanupVertexNormals() const { return mCleanupNormals; }
        float mergeToleranceNormals() const { return mToleranceNormals; }
        bool cleanupUVs() const { return mCleanupUVs; }
        float mergeToleranceUVs() const { return mToleranceUVs; }
        HoleProcessor::Action processHoles() const { return mHoles; }

    private:
        bool mInstancing = false;
        MeshMerging::Action mMeshMerging = MeshMerging::NONE;
        bool mCreateTextureAtlases = false;
        int mMaxAtlasDim = 11;
        bool mAtlasAddWrapBorder = true;
        bool mTriangulate = false;
        std::array<double, 3> mOffset{0.0, 0.0, 0.0};
        VertexNormalProcessor::Action mVertexNormals = VertexNormalProcessor::PASS;
        bool mMergeVertices = false;
        float mToleranceVertices = 0.0f;
        bool mCleanupNormals = false;
        float mToleranceNormals = 0.0f;
        bool mCleanupUVs = false;
        float mToleranceUVs = 0.0f;
        HoleProcessor::Action mHoles = HoleProcessor::PASS;
    };

    // One prepared piece of output: a geometry, one material per mesh, and where it goes.
    class FinalizedInstance {
    public:
        FinalizedInstance(std::shared_ptr<Geometry> geometry, std::vector<std::shared_ptr<Material>> materials,
                          std::vector<double> transformation, std::wstring shapeName, uint32_t shapeId,
                          size_t initialShapeIndex, int32_t prototypeIndex);

        std::shared_ptr<Geometry> const& getGeometry() const { return mGeometry; }
        std::vector<std::shared_ptr<Material>> const& getMaterials() const { return mMaterials; }
        // 16 doubles, four rows of four, the translation in elements 12 to 14.
        std::vector<double> const& getTransformation() const { return mTransformation; }
        std::wstring const& getShapeName() const { return mShapeName; }
        uint32_t getShapeId() const { return mShapeId; }
        size_t getInitialShapeIndex() const { return mInitialShapeIndex; }
        // Negative for generated geometry, otherwise the number of the reused asset.
        int32_t getPrototypeIndex() const { return mPrototypeIndex; }

    private:
        std::shared_ptr<Geometry> mGeometry;
        std::vector<std::shared_ptr<Material>> mMaterials;
        std::vector<double> mTransformation;
        std::wstring mShapeName;
        uint32_t mShapeId;
        size_t mInitialShapeIndex;
        int32_t mPrototypeIndex;
    };

    // What getMemoryUsage measures.
    enum MemoryScope : int {
        MEMORY_PENDING = 0, // the geometry added since the last fetch or reset
        MEMORY_ALL = 1      // that and the prepared assets kept for later fetches
    };

    // prepareNames: make shape names legal and unique in shapeNamespace and mesh names
    // in meshNamespace, with the name preparator (which must outlive the preparator).
    static std::shared_ptr<EncodePreparator>
    create(bool prepareNames, NamePreparator& namePreparator,
           std::shared_ptr<NamePreparator::NamespaceInfo> const& shapeNamespace,
           std::shared_ptr<NamePreparator::NamespaceInfo> const& meshNamespace,
           std::shared_ptr<MaterialTransformer> const& materialTransformer);
    virtual ~EncodePreparator();

    // Adds a leaf. A non-empty `materials` replaces the leaf's materials, mesh by mesh.
    virtual void add(mdr::Cache* cache, std::shared_ptr<Shape> const& shape,
                     mdr::AttributeMap const* initialShapeAttributes,
                     std::vector<std::shared_ptr<Material>> const& materials = {}) = 0;
    // Adds a start shape's own geometry in place of its leaves, with the default material.
    virtual void addFallback(mdr::Cache* cache, InitialShape const* initialShape, size_t initialShapeIndex) = 0;

    // Appends everything added since the last fetch, prepared by the flags; answers the
    // number of instances appended. The callbacks are accepted and not written to.
    virtual size_t fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, PreparationFlags const& flags,
                                           mdr::SimpleOutputCallbacks* callbacks = nullptr) = 0;

    // Extends the box by the world bounds of everything added since the last fetch.
    virtual void getBoundingBox(BoundingBox& box) const = 0;
    // Bytes, as described in the host's README.
    virtual size_t getMemoryUsage(int scope = MEMORY_PENDING) const = 0;
    // Discards everything it holds.
    virtual void reset() = 0;
};

} // namespace mdrx
