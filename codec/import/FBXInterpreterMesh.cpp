// Mesh conversion: one FBX polygon mesh becomes one host mesh builder, its UV sets spread over
// the host's UV slots by the textures of the mesh's materials.

#include "FBXInterpreter.h"

#include "../common/MaterialTextureHelper.h"
#include "../common/StringUtils.h"

#include "mdrx/Log.h"

#include <fbxsdk.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <type_traits>

namespace {

using DetailLog = mdrx::LogFwd<true, mdr::LOG_DEBUG, mdrx::LogFormatter>;

using SlotSets = std::vector<std::set<int32_t>>;

// Records the import slot of one texture of the kind in the slot set of the UV set it names
// (set 0 when the mesh has no UV set of that name).
void getUVSlotForTexture(fbxsdk::FbxFileTexture const* texture, common::TextureKindSlots const& kind,
                         fbxsdk::FbxStringList const& uvSetNames, SlotSets& slotSets, bool& first) {
    if (texture == nullptr || uvSetNames.GetCount() == 0)
        return;
    fbxsdk::FbxString const name = texture->UVSet.Get();
    int32_t const slot = first ? kind.importSlot : kind.importSecondSlot;
    for (int j = 0; j < uvSetNames.GetCount(); ++j) {
        if (name == uvSetNames.GetStringAt(j)) {
            slotSets[static_cast<size_t>(j)].insert(slot);
            first = false;
            return;
        }
    }
    slotSets[0].insert(slot);
}

// One pass of the UV-slot assignment: the textures of the kind's property on one material.
void assignPass(common::TextureKindSlots const& kind, fbxsdk::FbxSurfaceMaterial const* material,
                fbxsdk::FbxStringList const& uvSetNames, SlotSets& slotSets) {
    bool first = true;
    fbxsdk::FbxProperty const property(material->RootProperty.GetPropertyHandle().Find(kind.property, true));
    if (!property.IsValid())
        return;
    auto const fileCriteria = fbxsdk::FbxCriteria::ObjectType(fbxsdk::FbxFileTexture::ClassId);
    auto const layeredCriteria = fbxsdk::FbxCriteria::ObjectType(fbxsdk::FbxLayeredTexture::ClassId);
    for (int i = 0; i < property.GetSrcObjectCount(fileCriteria); ++i)
        getUVSlotForTexture(fbxsdk::FbxCast<fbxsdk::FbxFileTexture>(property.GetSrcObject(fileCriteria, i)), kind,
                            uvSetNames, slotSets, first);
    for (int l = 0; l < property.GetSrcObjectCount(layeredCriteria); ++l) {
        auto const* layered = fbxsdk::FbxCast<fbxsdk::FbxLayeredTexture>(property.GetSrcObject(layeredCriteria, l));
        if (layered == nullptr)
            continue;
        for (int i = 0; i < layered->GetSrcObjectCount(fileCriteria); ++i)
            getUVSlotForTexture(fbxsdk::FbxCast<fbxsdk::FbxFileTexture>(layered->GetSrcObject(fileCriteria, i)), kind,
                                uvSetNames, slotSets, first);
    }
}

// Each slot keeps only its lowest-numbered UV set; slots 0 and 2 fall back to the first and
// second UV set when no texture claimed them.
void settleSlots(SlotSets& slotSets) {
    // Slots already taken by a lower-numbered set. For the sets {0} and {0, 2}, the second loses 0
    // and keeps 2, so no slot receives coordinates from two UV sets.
    std::set<int32_t> seen;
    for (auto& set : slotSets) {
        for (auto it = set.begin(); it != set.end();) {
            // Erasing yields the next iterator, so the loop advances by hand only when the slot is
            // kept.
            if (!seen.insert(*it).second)
                it = set.erase(it);
            else
                ++it;
        }
    }
    // A mesh with two UV sets and no textures ends up with slot 0 on the first set and slot 2 on
    // the second, so its coordinates are not lost.
    if (seen.count(0) == 0 && !slotSets.empty())
        slotSets[0].insert(0);
    if (seen.count(2) == 0 && slotSets.size() >= 2)
        slotSets[1].insert(2);
}

// Entry i of an index array; an array too short for it keeps the previous entry's value
// (`last`, 0 before the first).
int indexAt(fbxsdk::FbxLayerElementArrayTemplate<int> const& indices, int i, int& last) {
    // An array holding the single entry 4, read for i = 0, 1 and 2, gives 4 each time. This covers
    // elements that store one value for the whole mesh. The caller must keep last between calls
    // and ask in ascending order.
    if (i < indices.GetCount())
        last = indices.GetAt(i);
    return last;
}

// The direct-array position of the value of control point i of an element mapped by control point.
template <typename Element> int controlPointEntry(Element const& element, int i, int& last) {
    // In indexed mode the value sits where the index array points; otherwise the values are stored
    // in control point order and i is already the position.
    if (element.GetReferenceMode() == fbxsdk::FbxLayerElement::eIndexToDirect)
        return indexAt(element.GetIndexArray(), i, last);
    return i;
}

// The direct-array position of the value that a layer element gives one corner of a polygon, as
// the mesh's per-corner getters find it: by the element's mapping the control point, the corner
// (counted over all polygons), the polygon or the one value for all, then through the index
// array unless the element refers directly. -1 when the element gives the corner nothing. Made for
// the element's modes, read once, not per corner.
template <fbxsdk::FbxLayerElement::EMappingMode Mapping, bool Indexed> class CornerEntries {
public:
    template <typename Element>
    explicit CornerEntries(Element const& element)
        : mIndices(element.GetIndexArray()), mIndexCount(Indexed ? mIndices.GetCount() : 0) {}

    int operator()(int polygon, int corner, int controlPoint) const {
        using fbxsdk::FbxLayerElement;
        int item = 0;
        if constexpr (Mapping == FbxLayerElement::eByControlPoint)
            item = controlPoint;
        else if constexpr (Mapping == FbxLayerElement::eByPolygonVertex)
            item = corner;
        else if constexpr (Mapping == FbxLayerElement::eByPolygon)
            item = polygon;
        if (item < 0)
            return -1;
        if constexpr (Indexed)
            return item < mIndexCount ? mIndices.GetAt(item) : -1;
        return item;
    }

private:
    fbxsdk::FbxLayerElementArrayTemplate<int> const& mIndices;
    int mIndexCount;
};

// The entries of an element whose mapping gives corners nothing.
struct NoCornerEntries {
    int operator()(int, int, int) const { return -1; }
};

// Calls fn with the corner entries of the element's modes.
template <typename Element, typename Fn> void withCornerEntries(Element const& element, Fn&& fn) {
    using fbxsdk::FbxLayerElement;
    bool const indexed = element.GetReferenceMode() != FbxLayerElement::eDirect;
    auto entries = [&](auto mapping) {
        if (indexed)
            fn(CornerEntries<decltype(mapping)::value, true>(element));
        else
            fn(CornerEntries<decltype(mapping)::value, false>(element));
    };
    switch (element.GetMappingMode()) {
    case FbxLayerElement::eByControlPoint:
        return entries(std::integral_constant<FbxLayerElement::EMappingMode, FbxLayerElement::eByControlPoint>());
    case FbxLayerElement::eByPolygonVertex:
        return entries(std::integral_constant<FbxLayerElement::EMappingMode, FbxLayerElement::eByPolygonVertex>());
    case FbxLayerElement::eByPolygon:
        return entries(std::integral_constant<FbxLayerElement::EMappingMode, FbxLayerElement::eByPolygon>());
    case FbxLayerElement::eAllSame:
        return entries(std::integral_constant<FbxLayerElement::EMappingMode, FbxLayerElement::eAllSame>());
    default:
        return fn(NoCornerEntries());
    }
}

// The polygons' first corners (counted over all polygons), one more for the end: read from the
// mesh once, for the passes over the corners. A polygon's corners are followed by the next one's.
std::vector<int> polygonStarts(fbxsdk::FbxMesh const& mesh) {
    int const polygons = mesh.GetPolygonCount();
    std::vector<int> starts(static_cast<size_t>(polygons) + 1);
    int start = 0;
    for (int p = 0; p < polygons; ++p) {
        start = mesh.GetPolygonVertexIndex(p);
        starts[static_cast<size_t>(p)] = start;
        if (p + 1 == polygons)
            starts[static_cast<size_t>(polygons)] = start + mesh.GetPolygonSize(p);
    }
    return starts;
}

// Calls fn(polygon, corner, control point) for every corner of every polygon, in order; `corner`
// counts the corners over all polygons.
template <typename Fn> void forEachCorner(std::vector<int> const& starts, int const* corners, Fn&& fn) {
    auto const polygons = static_cast<int>(starts.size()) - 1;
    for (int p = 0; p < polygons; ++p) {
        int const end = starts[static_cast<size_t>(p) + 1];
        for (int corner = starts[static_cast<size_t>(p)]; corner < end; ++corner)
            fn(p, corner, corners[corner]);
    }
}

// Takes the whole pages of [p, p + bytes) from the system in one step, for memory about to be
// written. Written page by page, each fresh page costs a fault, several times what it costs to take
// them all at once; pages the process holds already cost little.
void takePages(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static auto const page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t const first = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    uintptr_t const last = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    // Without it (an older system) the pages come as they are written.
    if (last >= first + 2 * page)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// A new list of `count` values, about to be written whole.
template <typename T> std::vector<T> freshList(size_t count) {
    std::vector<T> list;
    list.reserve(count);
    takePages(list.data(), count * sizeof(T));
    list.resize(count);
    return list;
}

// The slots of the UV sets mapped by control point, in the order their corner indices are added.
std::vector<uint32_t> controlPointSlots(std::vector<int> const& uvSets, SlotSets const& slotSets) {
    std::vector<uint32_t> slots;
    for (int j : uvSets)
        for (int32_t s : slotSets[static_cast<size_t>(j)])
            slots.push_back(static_cast<uint32_t>(s));
    return slots;
}

// What the conversion is making, for the error when memory runs out; the text is made only then.
struct Making {
    enum Part { MESH, VERTICES, FACES, NORMALS, UVS } part = MESH;
    size_t count = 0;
    size_t corners = 0;
    std::string uvSet;

    void set(Part now, size_t n, size_t cornerCount = 0) {
        part = now;
        count = n;
        corners = cornerCount;
    }
    std::string text() const {
        std::string const n = std::to_string(count);
        switch (part) {
        case VERTICES:
            return "the vertex coordinates (" + n + " control points, " + std::to_string(count * 3 * sizeof(double)) +
                   " bytes)";
        case FACES:
            return "the faces (" + n + " polygons, " + std::to_string(corners) + " corners)";
        case NORMALS:
            return "the normals (" + n + " normals, " + std::to_string(count * 3 * sizeof(double)) + " bytes)";
        case UVS:
            return "the texture coordinates of UV set '" + uvSet + "' (" + n + " coordinates)";
        default:
            return "the mesh";
        }
    }
};

} // namespace

void FBXInterpreter::convertMesh(fbxsdk::FbxMesh const* mesh) {
    using fbxsdk::FbxLayerElement;

    Making making;
    try {
        fbxsdk::FbxLayerElementNormal const* const normalElement =
            mesh->GetElementNormalCount() > 0 ? mesh->GetElementNormal(0) : nullptr;
        bool const normalsPresent =
            normalElement != nullptr && normalElement->GetMappingMode() != FbxLayerElement::eNone;

        fbxsdk::FbxNode const* const node = mesh->GetNode(0);
        int32_t const materialCount = node != nullptr ? node->GetMaterialCount() : 0;

        // UV slots.
        fbxsdk::FbxStringList uvSetNames;
        mesh->GetUVSetNames(uvSetNames);
        SlotSets slotSets(static_cast<size_t>(uvSetNames.GetCount()));
        // A pass only adds slots to sets, so the order of the passes does not matter.
        for (common::TextureKindSlots const& kind : common::textureKindSlots()) {
            if (kind.importSlot == common::NOT_IMPORTED)
                continue;
            for (int32_t m = 0; m < materialCount; ++m) {
                fbxsdk::FbxSurfaceMaterial const* material = node->GetMaterial(m);
                if (material != nullptr)
                    assignPass(kind, material, uvSetNames, slotSets);
            }
        }
        settleSlots(slotSets);
        // UV layers are matched to UV set names by position; a layer without a name has no slot set.
        int const uvLayerCount = std::min(mesh->GetUVLayerCount(), uvSetNames.GetCount());

        auto builder = std::make_shared<mdrx::MeshBuilder>();
        // The builder itself, not its shared pointer, in the passes over the corners.
        mdrx::MeshBuilder& mb = *builder;
        std::wstring name = util::StringUtils::toUTF16FromUTF8(mesh->GetName());
        if (name.empty() && uri)
            name = uri->getBaseName();
        mb.setName(name);

        if (materialCount > 0)
            for (int32_t i = 0; i < materialCount + 1; ++i)
                mb.addMaterial(defaultMaterial);

        int const controlPointCount = mesh->GetControlPointsCount();
        auto const points = static_cast<size_t>(controlPointCount);
        fbxsdk::FbxVector4 const* const controlPoints = mesh->GetControlPoints();
        making.set(Making::VERTICES, points);
        {
            std::vector<double> coords = freshList<double>(3 * points);
            double* out = coords.data();
            for (int i = 0; i < controlPointCount; ++i) {
                *out++ = controlPoints[i][0];
                *out++ = controlPoints[i][1];
                *out++ = controlPoints[i][2];
            }
            mb.addVertexCoords(std::move(coords));
        }
        DetailLog("    Vertex import finished.");
        // The scene is the decoder's own. Its copy of the mesh is let go of part by part as the
        // conversion is done with each, so that the peak holds one copy of the geometry.
        auto* const scenesMesh = const_cast<fbxsdk::FbxMesh*>(mesh);
        scenesMesh->InitControlPoints(0);

        fbxsdk::FbxLayerElementMaterial const* const materialElement =
            mesh->GetElementMaterialCount() > 0 ? mesh->GetElementMaterial(0) : nullptr;
        int const normalMode = normalsPresent ? static_cast<int>(normalElement->GetMappingMode()) : 0;
        bool const normalsByControlPoint = normalMode == FbxLayerElement::eByControlPoint;

        std::vector<int> uvSetsByControlPoint;
        for (int j = 0; j < uvLayerCount; ++j) {
            fbxsdk::FbxLayerElementUV const* uv = mesh->GetElementUV(j, FbxLayerElement::eUnknown);
            if (!slotSets[static_cast<size_t>(j)].empty() && uv != nullptr &&
                uv->GetMappingMode() == FbxLayerElement::eByControlPoint)
                uvSetsByControlPoint.push_back(j);
        }
        std::vector<uint32_t> const cornerSlots = controlPointSlots(uvSetsByControlPoint, slotSets);

        // Faces, in one pass over the polygons' corners.
        int const polygonCount = mesh->GetPolygonCount();
        int const cornerCount = mesh->GetPolygonVertexCount();
        int const* const corners = mesh->GetPolygonVertices();
        making.set(Making::FACES, static_cast<size_t>(polygonCount), static_cast<size_t>(cornerCount));
        std::vector<int> const starts = polygonStarts(*mesh);
        bool hasUnassignedFaces = false;
        fbxsdk::FbxLayerElementArrayTemplate<int> const* const materialIndices =
            materialElement != nullptr ? &materialElement->GetIndexArray() : nullptr;
        int const materialIndexCount = materialIndices != nullptr ? materialIndices->GetCount() : 0;
        int materialIndex = 0;
        int encircling = -1;
        // Without a hole element no polygon is a hole.
        bool const holes = mesh->GetElementHoleCount() > 0;
        for (int p = 0; p < polygonCount; ++p) {
            uint32_t const face = mb.addFace();
            if (materialIndices != nullptr) {
                if (p < materialIndexCount)
                    materialIndex = materialIndices->GetAt(p);
                if (materialIndex < 0) {
                    mb.setFaceMaterialIndex(face, static_cast<uint32_t>(materialCount));
                    hasUnassignedFaces = true;
                } else {
                    mb.setFaceMaterialIndex(face, static_cast<uint32_t>(materialIndex));
                }
            }
            int const end = starts[static_cast<size_t>(p) + 1];
            for (int k = starts[static_cast<size_t>(p)]; k < end; ++k) {
                auto const c = static_cast<uint32_t>(corners[k]);
                mb.addFaceVertexIndex(face, c);
                if (normalsByControlPoint)
                    mb.addFaceNormalIndex(face, c);
                for (uint32_t s : cornerSlots)
                    mb.addFaceUVIndex(face, s, c);
            }
            if (!holes || !mesh->GetPolyHoleInfo(p))
                encircling = p;
            else if (encircling < 0)
                warnings.emplace_back(
                    L"Detected a hole as the first face. This is not possible. Hole information is not set.");
            else
                mb.addFaceHoleIndex(static_cast<uint32_t>(encircling), face);
        }

        // Normals.
        if (normalsPresent) {
            auto const& direct = normalElement->GetDirectArray();
            std::vector<double> coords;
            if (normalsByControlPoint) {
                making.set(Making::NORMALS, points);
                coords = freshList<double>(3 * points);
                double* out = coords.data();
                int last = 0;
                for (int i = 0; i < controlPointCount; ++i) {
                    fbxsdk::FbxVector4 const n = direct.GetAt(controlPointEntry(*normalElement, i, last));
                    *out++ = n[0];
                    *out++ = n[1];
                    *out++ = n[2];
                }
            } else {
                auto const count = static_cast<size_t>(std::max(cornerCount, 0));
                making.set(Making::NORMALS, count);
                coords = freshList<double>(3 * count);
                double* out = coords.data();
                double* const end = out + coords.size();
                int const directCount = direct.GetCount();
                uint32_t n = 0;
                withCornerEntries(*normalElement, [&](auto const& entries) {
                    forEachCorner(starts, corners, [&](int p, int corner, int c) {
                        // A corner the element gives no normal gets (0, 0, 0).
                        int const e = c < 0 ? -1 : entries(p, corner, c);
                        fbxsdk::FbxVector4 const normal =
                            e >= 0 && e < directCount ? direct.GetAt(e) : fbxsdk::FbxVector4(0.0, 0.0, 0.0, 0.0);
                        if (out == end)
                            throw std::length_error("the mesh's polygons hold more corners than it counts");
                        *out++ = normal[0];
                        *out++ = normal[1];
                        *out++ = normal[2];
                        mb.addFaceNormalIndex(static_cast<uint32_t>(p), n++);
                    });
                });
                coords.resize(static_cast<size_t>(out - coords.data()));
            }
            mb.addNormalCoords(std::move(coords));
            auto* const normals = const_cast<fbxsdk::FbxLayerElementNormal*>(normalElement);
            normals->GetDirectArray().Clear();
            normals->GetIndexArray().Clear();
        }

        // Texture coordinates: every slot of a set gets the same coordinates and indices.
        if (mesh->GetElementUVCount() > 0) {
            for (int j = 0; j < uvLayerCount; ++j) {
                std::set<int32_t> const& slots = slotSets[static_cast<size_t>(j)];
                fbxsdk::FbxLayerElementUV const* uv = mesh->GetElementUV(j, FbxLayerElement::eUnknown);
                if (slots.empty() || uv == nullptr)
                    continue;
                making.set(Making::UVS, 0);
                making.uvSet = uvSetNames.GetStringAt(j);
                std::vector<double> coords;
                if (uv->GetMappingMode() == FbxLayerElement::eByControlPoint) {
                    making.count = points;
                    coords = freshList<double>(2 * points);
                    double* out = coords.data();
                    auto const& direct = uv->GetDirectArray();
                    int last = 0;
                    for (int i = 0; i < controlPointCount; ++i) {
                        fbxsdk::FbxVector2 const value = direct.GetAt(controlPointEntry(*uv, i, last));
                        *out++ = value[0];
                        *out++ = value[1];
                    }
                } else {
                    // Read by the set's name, as the per-corner getter does: a corner that the
                    // element maps to no value is unmapped (skipped); one whose value is missing
                    // reads (0, 0). Without such a set every corner reads (0, 0).
                    fbxsdk::FbxLayerElementUV const* const named = mesh->GetElementUV(uvSetNames.GetStringAt(j));
                    int const directCount = named != nullptr ? named->GetDirectArray().GetCount() : 0;
                    bool const none = named == nullptr || named->GetMappingMode() == FbxLayerElement::eNone;
                    std::vector<uint32_t> const setSlots(slots.begin(), slots.end());
                    // Read once, not per corner.
                    auto const* const direct = named != nullptr ? &named->GetDirectArray() : nullptr;
                    bool const oneSlot = setSlots.size() == 1;
                    uint32_t const firstSlot = setSlots.front();
                    auto fill = [&](auto const& entries) {
                        // The entry of a corner: >= 0 a value, -1 unmapped, -2 (0, 0).
                        auto entry = [&](int p, int corner, int c) {
                            if (c < 0)
                                return -2;
                            int const e = entries(p, corner, c);
                            if (e < 0)
                                return none ? -2 : -1;
                            return e < directCount ? e : -2;
                        };
                        // Room for every corner; the unmapped take none in the end.
                        auto const count = static_cast<size_t>(std::max(cornerCount, 0));
                        making.count = count;
                        coords = freshList<double>(2 * count);
                        double* out = coords.data();
                        double* const end = out + coords.size();
                        uint32_t n = 0;
                        forEachCorner(starts, corners, [&](int p, int corner, int c) {
                            int const e = entry(p, corner, c);
                            if (e == -1)
                                return;
                            fbxsdk::FbxVector2 const value = e >= 0 ? direct->GetAt(e) : fbxsdk::FbxVector2(0.0, 0.0);
                            if (out == end)
                                throw std::length_error("the mesh's polygons hold more corners than it counts");
                            *out++ = value[0];
                            *out++ = value[1];
                            if (oneSlot)
                                mb.addFaceUVIndex(static_cast<uint32_t>(p), firstSlot, n);
                            else
                                for (uint32_t s : setSlots)
                                    mb.addFaceUVIndex(static_cast<uint32_t>(p), s, n);
                            ++n;
                        });
                        coords.resize(static_cast<size_t>(out - coords.data()));
                        // Many unmapped corners: the list keeps only the room it uses.
                        if (coords.size() < coords.capacity() - coords.capacity() / 8)
                            coords.shrink_to_fit();
                    };
                    // Without such a set every corner reads (0, 0).
                    if (named != nullptr)
                        withCornerEntries(*named, fill);
                    else
                        fill(NoCornerEntries());
                }
                if (slots.size() == 1) {
                    mb.addUVCoords(static_cast<uint32_t>(*slots.begin()), std::move(coords));
                } else {
                    for (int32_t s : slots)
                        mb.addUVCoords(static_cast<uint32_t>(s), coords);
                }
            }
        }

        meshBuilders.emplace(mesh->GetUniqueID(), MeshBuilderInfo{builder, materialCount, hasUnassignedFaces});
        // Later nodes that show the mesh find its builder; the scene's copy is not read again.
        scenesMesh->Reset();
    } catch (std::bad_alloc const&) {
        throw OutOfMemoryError("out of memory converting mesh '" + std::string(mesh->GetName()) +
                               "': " + making.text());
    }
}
