/*
 * Queues leaf shapes and start-shape fallbacks, then turns the queue into finished instances whose
 * meshes are triangulated, cleaned, named and given materials as the flags of the fetch ask. add
 * and addFallback both end in push, which only records a leaf and its size; the mesh work waits
 * for fetchFinalizedInstances. There a leaf becomes a shared instance of a prepared asset, a
 * geometry of its own with the transformation baked in, or part of a geometry merged by material.
 * A fetch empties the queue but keeps prepared assets and prototype indices, which later fetches
 * reuse until reset.
 */
#include "mdrx/EncodePreparator.h"

#include "mdrx/DataBackend.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshData.h"
#include "mdrx/StatusException.h"

#include "export/MeshProcessing.h"
#include "export/Triangulator.h"
#include "export/VertexMerging.h"
#include "export/WorkMesh.h"

#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace mdrx {

MaterialTransformer::~MaterialTransformer() = default;
EncodePreparator::~EncodePreparator() = default;

EncodePreparator::FinalizedInstance::FinalizedInstance(std::shared_ptr<Geometry> geometry,
                                                       std::vector<std::shared_ptr<Material>> materials,
                                                       std::vector<double> transformation, std::wstring shapeName,
                                                       uint32_t shapeId, size_t initialShapeIndex,
                                                       int32_t prototypeIndex)
    : mGeometry(std::move(geometry)), mMaterials(std::move(materials)), mTransformation(std::move(transformation)),
      mShapeName(std::move(shapeName)), mShapeId(shapeId), mInitialShapeIndex(initialShapeIndex),
      mPrototypeIndex(prototypeIndex) {}

namespace {

using prep::WorkMesh;

size_t footprint(Geometry const& g) {
    size_t bytes = 0;
    for (auto const& m : g.getMeshes())
        if (m)
            bytes += m->getMemoryFootprint();
    return bytes;
}

// Orders materials by content, not by pointer, so separate objects that compare equal give the
// same merge key. A null sorts before a material and two nulls are equivalent, so null is never
// dereferenced.
struct MaterialLess {
    bool operator()(std::shared_ptr<Material> const& a, std::shared_ptr<Material> const& b) const {
        if (!a || !b)
            return !a && b;
        return *a < *b;
    }
};

// A leaf as added: nothing is prepared before the fetch knows the flags.
struct Pending {
    std::shared_ptr<Geometry> geometry;
    std::vector<std::shared_ptr<Material>> materials; // one per mesh
    std::vector<double> transformation;
    std::wstring shapeName;
    uint32_t shapeId = 0;
    size_t initialShapeIndex = 0;
    // Decided when the leaf is added, because the fetch is not given a cache. It stays false for
    // fallbacks, which are therefore never instanced.
    bool cached = false;
};

// One output of a fetch, in the order of the leaves; a merged instance takes the place of its
// first leaf.
struct Out {
    bool instanced = false;
    // Points into the fetch's local vector of leaves, which is not resized while outputs exist, so
    // the pointer stays valid.
    Pending const* leaf = nullptr; // the (first) leaf
    std::shared_ptr<Geometry> geometry;
    std::vector<double> transformation;
    int32_t prototype = -1;
    std::vector<WorkMesh> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    // Set only for an uncached leaf that is not merged; null makes emit create a new memory URI.
    std::shared_ptr<URI> uri;
};

// The flags that change a prepared asset (the offset goes into the instance's transformation).
using ProcessingKey = std::tuple<bool, int, int, bool, float, bool, float, bool, float>;

// Two fetches with equal keys can share a prepared asset. The hole option counts even when
// triangulating, where finish does not read it, so changing it alone prepares the asset again.
ProcessingKey processingKey(EncodePreparator::PreparationFlags const& f) {
    return ProcessingKey(f.triangulate(), f.processHoles(), f.processVertexNormals(), f.mergeVertices(),
                         f.mergeToleranceVertices(), f.cleanupVertexNormals(), f.mergeToleranceNormals(),
                         f.cleanupUVs(), f.mergeToleranceUVs());
}

struct PreparedAsset {
    ProcessingKey key;
    std::shared_ptr<Geometry> geometry;
};

// The queue, its byte count and its asset set describe the same leaves and must be cleared
// together. Prepared assets and prototypes have a longer life and are cleared by reset alone.
class EncodePreparatorImpl final : public EncodePreparator {
public:
    EncodePreparatorImpl(bool prepareNames, NamePreparator& names,
                         std::shared_ptr<NamePreparator::NamespaceInfo> shapeNamespace,
                         std::shared_ptr<NamePreparator::NamespaceInfo> meshNamespace,
                         std::shared_ptr<MaterialTransformer> transformer)
        : mPrepareNames(prepareNames), mNames(names), mShapeNamespace(std::move(shapeNamespace)),
          mMeshNamespace(std::move(meshNamespace)), mTransformer(std::move(transformer)),
          mDefaultMaterial(MaterialBuilder().createShared()) {}

    void add(mdr::Cache* cache, std::shared_ptr<Shape> const& shape, mdr::AttributeMap const*,
             std::vector<std::shared_ptr<Material>> const& materials) override {
        if (!shape)
            throw StatusException(mdr::STATUS_INVALID_ARGUMENT, "no shape to add");
        if (!shape->getGeometry())
            return;
        Pending p;
        p.geometry = shape->getGeometry();
        // A non-empty list from the caller replaces the shape's own materials as a whole; the two
        // are not mixed per mesh.
        p.materials = !materials.empty() ? materials : shape->getMaterials();
        p.transformation = shape->getTransformation();
        p.shapeName = shape->getName();
        p.shapeId = shape->getID();
        p.initialShapeIndex = shape->getInitialShapeIndex();
        p.cached = DataBackend::isCached(cache, mdr::CT_GEOMETRY, p.geometry->getURI());
        push(std::move(p));
    }

    void addFallback(mdr::Cache*, InitialShape const* initialShape, size_t initialShapeIndex) override {
        if (initialShape == nullptr)
            throw StatusException(mdr::STATUS_NO_INITIAL_SHAPE, "no start shape for the fallback");
        if (!initialShape->getGeometry())
            return;
        // No materials are set here, so push gives each mesh the default one.
        Pending p;
        p.geometry = initialShape->getGeometry();
        p.transformation = Shape::identity();
        p.shapeName = initialShape->getName();
        p.shapeId = 0;
        p.initialShapeIndex = initialShapeIndex;
        push(std::move(p));
    }

    size_t fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, PreparationFlags const& flags,
                                   mdr::SimpleOutputCallbacks*) override {
        std::vector<Pending> pending;
        // Taking the whole queue first means a later fetch sees only leaves added after this one.
        pending.swap(mPending);
        mPendingBytes = 0;
        mPendingAssets.clear();

        std::vector<Out> outs;
        // Maps start shape and material to an index into outs. An index, unlike a pointer,
        // survives when outs grows.
        std::map<std::pair<size_t, std::shared_ptr<Material>>, size_t,
                 bool (*)(std::pair<size_t, std::shared_ptr<Material>> const&,
                          std::pair<size_t, std::shared_ptr<Material>> const&)>
            merged(&mergeKeyLess);
        bool merging = flags.meshMerging() == MeshMerging::MERGE_BY_MATERIAL;
        std::array<double, 3> const& offset = flags.offset();

        // Merging joins the meshes of one start shape only, so an output is complete once the
        // last leaf of its start shape has been read. Outputs are finished in their order as
        // soon as they are complete, which keeps at most one start shape's editable copies.
        std::unordered_map<size_t, size_t> lastLeaf;
        // Later leaves overwrite earlier ones, so the last index wins: leaves of start shapes 0,
        // 0, 1 give lastLeaf[0] = 1 and lastLeaf[1] = 2.
        if (merging)
            for (size_t i = 0; i < pending.size(); ++i)
                lastLeaf[pending[i].initialShapeIndex] = i;
        size_t before = instances.size();
        size_t finished = 0;
        prep::FaceCutter triangulator;
        // Emits outputs from the front and stops at the first one that may still grow, so
        // instances keep the order of outs. read is the number of leaves consumed: with lastLeaf
        // 1, an output waits at read = 1 and goes out at read = 2. Without merging nothing waits.
        auto finishReady = [&](size_t read) {
            for (; finished < outs.size(); ++finished) {
                Out& o = outs[finished];
                if (merging && !o.instanced && lastLeaf[o.leaf->initialShapeIndex] >= read)
                    break;
                emit(o, flags, triangulator, instances);
                // Releases the editable meshes but keeps the slot, since the indices stored in
                // merged must not shift.
                o = Out();
            }
        };

        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            // Cached leaves stay out of merging when instancing is on, because their geometry is
            // shared and must not take in a single leaf's transformation.
            if (flags.instancing() && p.cached) {
                Out o;
                o.instanced = true;
                o.leaf = &p;
                o.geometry = preparedAsset(p.geometry, flags);
                o.transformation = p.transformation;
                // Elements 12 to 14 hold the translation, so the offset is simply added:
                // translation (10, 0, 5) with offset (1, 2, 3) becomes (11, 2, 8). The shared
                // geometry itself stays unmoved.
                for (int k = 0; k < 3; ++k)
                    o.transformation[12 + k] += offset[k];
                o.prototype = prototypeIndex(*p.geometry);
                o.materials = p.materials;
                outs.push_back(std::move(o));
            } else if (!merging) {
                Out o;
                o.leaf = &p;
                o.materials = p.materials;
                // A cached asset's URI is not reused here, as the baked-in transformation makes
                // this geometry differ from the asset and from other leaves that use it.
                o.uri = p.cached ? nullptr : p.geometry->getURI();
                for (auto const& m : p.geometry->getMeshes()) {
                    o.meshes.push_back(WorkMesh::fromMesh(*m));
                    o.meshes.back().transform(p.transformation, offset);
                }
                outs.push_back(std::move(o));
            } else {
                auto const& meshes = p.geometry->getMeshes();
                for (size_t k = 0; k < meshes.size(); ++k) {
                    // The transformation is applied before merging, so that meshes from different
                    // leaves share one coordinate space and the result can be emitted with the
                    // identity.
                    WorkMesh w = WorkMesh::fromMesh(*meshes[k]);
                    w.transform(p.transformation, offset);
                    // Three meshes of one start shape with materials A, B, A give two outputs: the
                    // third mesh is appended to the first, which keeps its place. The index
                    // p.materials[k] relies on push having sized the list to the mesh count.
                    auto key = std::make_pair(p.initialShapeIndex, p.materials[k]);
                    auto it = merged.find(key);
                    if (it == merged.end()) {
                        Out o;
                        o.leaf = &p;
                        o.materials = {p.materials[k]};
                        // A merged mesh can come from several leaves, so it is named after the
                        // material they share.
                        w.name = p.materials[k]->getName();
                        o.meshes.push_back(std::move(w));
                        merged.emplace(key, outs.size());
                        outs.push_back(std::move(o));
                    } else {
                        // This output cannot have been emitted yet: its start shape still had this
                        // leaf to read, and finishReady holds it back until then.
                        outs[it->second].meshes.front().append(w);
                    }
                }
            }
            // The leaf's geometry is not needed any more (its name and ids stay).
            p.geometry.reset();
            finishReady(i + 1);
        }
        finishReady(pending.size());
        return instances.size() - before;
    }

    // Covers only leaves still queued, so nothing is added after a fetch. The offset is not
    // included, as it arrives with the fetch flags. Points are row vectors, with the translation
    // in m[12] to m[14]: x = 1 under an identity with m[12] = 10 gives 11.
    void getBoundingBox(BoundingBox& box) const override {
        for (Pending const& p : mPending) {
            auto const& m = p.transformation;
            for (auto const& mesh : p.geometry->getMeshes()) {
                auto const& v = mesh->getVertexCoords();
                for (size_t i = 0; i + 2 < v.size(); i += 3) {
                    double x = v[i], y = v[i + 1], z = v[i + 2];
                    box.add(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                            x * m[2] + y * m[6] + z * m[10] + m[14]);
                }
            }
        }
    }

    // Scopes other than MEMORY_ALL report the queue alone; MEMORY_ALL adds the prepared assets
    // that outlive a fetch.
    size_t getMemoryUsage(int scope) const override {
        size_t bytes = mPendingBytes;
        if (scope == MEMORY_ALL)
            for (auto const& a : mPrepared)
                bytes += footprint(*a.second.geometry);
        return bytes;
    }

    // mPreparedCount is left running, so this object does not hand out a memory URI twice, even
    // across resets. Prototype indices do start again at 0.
    void reset() override {
        mPending.clear();
        mPendingBytes = 0;
        mPendingAssets.clear();
        mPrepared.clear();
        mPrototypes.clear();
    }

private:
    // Names are prepared here, at output time, so they are made unique in the order the instances
    // are handed out. The editable meshes in o are consumed.
    void emit(Out& o, PreparationFlags const& flags, prep::FaceCutter& triangulator,
              std::vector<FinalizedInstance>& instances) {
        std::wstring shapeName = o.leaf->shapeName;
        if (mPrepareNames)
            prepareName(shapeName, NamePreparator::ENTITY_SHAPE, mShapeNamespace);
        std::vector<std::shared_ptr<Material>> materials;
        // Materials are transformed only now, after merging, so two that become equal through the
        // transformer still stay in separate outputs.
        for (auto const& m : o.materials)
            materials.push_back(mTransformer ? mTransformer->transform(m) : m);
        // The prepared geometry is passed on as it is, with the leaf's transformation beside it;
        // its mesh names were settled when the asset was prepared.
        if (o.instanced) {
            instances.emplace_back(o.geometry, std::move(materials), o.transformation, shapeName, o.leaf->shapeId,
                                   o.leaf->initialShapeIndex, o.prototype);
            return;
        }
        std::vector<std::shared_ptr<Mesh>> meshes;
        for (WorkMesh& w : o.meshes)
            meshes.push_back(finish(w, flags, triangulator));
        if (!o.uri)
            o.uri = URI::create(L"memory:/prepared/" + std::to_wstring(mPreparedCount++));
        instances.emplace_back(std::make_shared<Geometry>(o.uri, std::move(meshes)), std::move(materials),
                               Shape::identity(), shapeName, o.leaf->shapeId, o.leaf->initialShapeIndex, -1);
    }

    static bool mergeKeyLess(std::pair<size_t, std::shared_ptr<Material>> const& a,
                             std::pair<size_t, std::shared_ptr<Material>> const& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return MaterialLess()(a.second, b.second);
    }

    void push(Pending p) {
        // One material per mesh: missing ones are the host's default material.
        size_t meshes = p.geometry->getMeshes().size();
        // Also drops surplus materials. With three meshes and one material, the list becomes that
        // material followed by two defaults.
        p.materials.resize(meshes);
        for (auto& m : p.materials)
            if (!m)
                m = mDefaultMaterial;
        // Reused geometry counts once; every leaf adds its own record.
        mPendingBytes += sizeof(Pending) + p.transformation.capacity() * sizeof(double) +
                         (p.shapeName.capacity() + 1) * sizeof(wchar_t) +
                         p.materials.capacity() * sizeof(std::shared_ptr<Material>);
        // insert reports true only for a pointer not seen before, so a cached geometry used by
        // five queued leaves adds its footprint once. Uncached geometry is counted for each leaf.
        if (!p.cached || mPendingAssets.insert(p.geometry.get()).second)
            mPendingBytes += footprint(*p.geometry);
        mPending.push_back(std::move(p));
    }

    void prepareName(std::wstring& name, unsigned int entity,
                     std::shared_ptr<NamePreparator::NamespaceInfo> const& ns) {
        // Legalizing must come first: two different names could turn into the same legal one, and
        // uniqueness has to hold for the final form. Without a namespace, names are legalized but
        // may repeat.
        mNames.legalize(name, entity);
        if (ns)
            mNames.uniquify(name, entity, ns);
    }

    // Runs the processing steps in a fixed order: faces and holes first, then normals, then the
    // merges, so that merging sees the final faces and the processed normals. The hole option
    // matters only when not triangulating. w is moved from at the end and must not be used
    // afterwards.
    std::shared_ptr<Mesh> finish(WorkMesh& w, PreparationFlags const& flags, prep::FaceCutter& triangulator) {
        if (flags.triangulate())
            prep::triangulateAll(w, triangulator);
        else
            prep::processHoles(w, flags.processHoles(), triangulator);
        prep::processNormals(w, flags.processVertexNormals());
        if (flags.mergeVertices())
            prep::mergeVertices(w, flags.mergeToleranceVertices());
        if (flags.cleanupVertexNormals())
            prep::mergeNormals(w, flags.mergeToleranceNormals());
        if (flags.cleanupUVs())
            prep::mergeUVs(w, flags.mergeToleranceUVs());
        std::wstring name = w.name;
        if (mPrepareNames)
            prepareName(name, NamePreparator::ENTITY_MESH, mMeshNamespace);
        return std::make_shared<Mesh>(name, std::move(w).toData());
    }

    // An asset is prepared once per set of processing flags and shared by all its instances,
    // so that every instance hands out the same geometry object.
    std::shared_ptr<Geometry> preparedAsset(std::shared_ptr<Geometry> const& asset, PreparationFlags const& flags) {
        std::wstring const key = asset->getURI() ? asset->getURI()->wstring() : std::wstring();
        ProcessingKey pk = processingKey(flags);
        auto it = mPrepared.find(key);
        // One result is kept per asset. Different flags replace it, while instances already handed
        // out keep the older geometry alive through their shared pointer.
        if (it != mPrepared.end() && it->second.key == pk)
            return it->second.geometry;
        prep::FaceCutter triangulator;
        std::vector<std::shared_ptr<Mesh>> meshes;
        for (auto const& m : asset->getMeshes()) {
            WorkMesh w = WorkMesh::fromMesh(*m);
            meshes.push_back(finish(w, flags, triangulator));
        }
        auto g = std::make_shared<Geometry>(asset->getURI(), std::move(meshes));
        mPrepared[key] = PreparedAsset{pk, g};
        return g;
    }

    // Numbers assets in order of first use: A, B, A gives 0, 1, 0. The numbers hold across fetches
    // until reset, and instances that are not shared carry -1 instead.
    int32_t prototypeIndex(Geometry const& asset) {
        std::wstring const key = asset.getURI() ? asset.getURI()->wstring() : std::wstring();
        auto it = mPrototypes.find(key);
        if (it != mPrototypes.end())
            return it->second;
        auto index = static_cast<int32_t>(mPrototypes.size());
        mPrototypes.emplace(key, index);
        return index;
    }

    bool mPrepareNames;
    // Held by reference, so the caller's object must outlive this one.
    NamePreparator& mNames;
    std::shared_ptr<NamePreparator::NamespaceInfo> mShapeNamespace;
    std::shared_ptr<NamePreparator::NamespaceInfo> mMeshNamespace;
    std::shared_ptr<MaterialTransformer> mTransformer;
    std::shared_ptr<Material> mDefaultMaterial;

    std::vector<Pending> mPending;
    size_t mPendingBytes = 0;
    // Raw pointers used only for identity; the queued leaves own the geometries, which keeps an
    // address from being reused while it is listed here.
    std::set<Geometry const*> mPendingAssets;
    std::map<std::wstring, PreparedAsset> mPrepared;
    std::map<std::wstring, int32_t> mPrototypes;
    uint64_t mPreparedCount = 0;
};

} // namespace

// The namespaces and the transformer may be null: names are then not made unique, and materials
// pass through unchanged.
std::shared_ptr<EncodePreparator>
EncodePreparator::create(bool prepareNames, NamePreparator& namePreparator,
                         std::shared_ptr<NamePreparator::NamespaceInfo> const& shapeNamespace,
                         std::shared_ptr<NamePreparator::NamespaceInfo> const& meshNamespace,
                         std::shared_ptr<MaterialTransformer> const& materialTransformer) {
    return std::make_shared<EncodePreparatorImpl>(prepareNames, namePreparator, shapeNamespace, meshNamespace,
                                                  materialTransformer);
}

} // namespace mdrx
