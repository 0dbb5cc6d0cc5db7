/*
 * Builds an FbxMesh from the element tree of one geometry record: control points, then polygons,
 * then layer elements, and last the layers that hold them. The order counts, since corners are
 * checked against the number of control points and layers are filled from elements already made.
 * Numbers flow from the decoder through Filler, which hands each piece to a callback that writes
 * it into the mesh's own arrays. Irregularities that can be read around become entries in
 * mWarnings, while undecodable data, counts beyond int and lack of memory end the read with an
 * error; what the mesh holds by then is not undone here.
 */
#include "MeshReader.h"

#include "ArrayDecoder.h"
#include "ReaderLimits.h"

#include <fbxsdk/scene/geometry/FbxMesh.h>

#include <algorithm>
#include <climits>
#include <map>
#include <new>
#include <utility>

namespace fbxsdk::reader {

namespace {

// Ties a record name to the element type it produces and to the children that hold its numbers.
// The name is matched twice: against the geometry's child records, and against the Type string of
// the entries in a Layer record.
struct ElementKind {
    const char* record;
    FbxLayerElement::EType type;
    const char* values;
    const char* indices; // null: the element has no index array of its own
};

// A new type here also needs a case in the switch of ReadMesh, whose default branch makes Hole or
// Visibility elements, and one in TupleSize unless its values are single numbers.
const ElementKind kKinds[] = {
    {"LayerElementNormal", FbxLayerElement::eNormal, "Normals", "NormalsIndex"},
    {"LayerElementBinormal", FbxLayerElement::eBiNormal, "Binormals", "BinormalsIndex"},
    {"LayerElementTangent", FbxLayerElement::eTangent, "Tangents", "TangentsIndex"},
    {"LayerElementUV", FbxLayerElement::eUV, "UV", "UVIndex"},
    {"LayerElementColor", FbxLayerElement::eVertexColor, "Colors", "ColorIndex"},
    {"LayerElementMaterial", FbxLayerElement::eMaterial, "Materials", nullptr},
    {"LayerElementSmoothing", FbxLayerElement::eSmoothing, "Smoothing", nullptr},
    {"LayerElementHole", FbxLayerElement::eHole, "Hole", nullptr},
    {"LayerElementVisibility", FbxLayerElement::eVisibility, "Visibility", nullptr},
    {"LayerElementPolygonGroup", FbxLayerElement::ePolygonGroup, "PolygonGroup", nullptr},
};

// Numbers per value of an element kind's value array.
size_t TupleSize(FbxLayerElement::EType type) {
    switch (type) {
    case FbxLayerElement::eNormal:
    case FbxLayerElement::eBiNormal:
    case FbxLayerElement::eTangent:
        return 3;
    case FbxLayerElement::eVertexColor:
        return 4;
    case FbxLayerElement::eUV:
        return 2;
    default:
        return 1;
    }
}

// Null means a record this reader does not handle; both callers then skip it without an error or a
// warning.
const ElementKind* KindOf(std::string_view record) {
    for (const ElementKind& k : kKinds)
        if (record == k.record)
            return &k;
    return nullptr;
}

// Three spellings lead to control points. A missing or unknown mapping gives eNone, and the
// element is still read and placed.
FbxLayerElement::EMappingMode MappingOf(std::string_view s) {
    if (s == "ByPolygonVertex")
        return FbxLayerElement::eByPolygonVertex;
    if (s == "ByVertice" || s == "ByVertex" || s == "ByControlPoint")
        return FbxLayerElement::eByControlPoint;
    if (s == "ByPolygon")
        return FbxLayerElement::eByPolygon;
    if (s == "ByEdge")
        return FbxLayerElement::eByEdge;
    if (s == "AllSame")
        return FbxLayerElement::eAllSame;
    return FbxLayerElement::eNone;
}

// The element's index array is used for "IndexToDirect" and the legacy "Index" when it has one.
FbxLayerElement::EReferenceMode ReferenceOf(std::string_view s) {
    return s == "IndexToDirect" || s == "Index" ? FbxLayerElement::eIndexToDirect : FbxLayerElement::eDirect;
}

// An absent child and a child without values both give an empty view, which MappingOf turns into
// eNone and ReferenceOf into eDirect.
std::string_view StringChild(const ElementTree& tree, const Element& parent, const char* name) {
    if (const Element* e = tree.FindChild(parent, name))
        if (const Value* v = tree.GetValue(*e, 0))
            return v->AsString();
    return {};
}

// The number of elements a record's child holds, and its stored size.
struct Extent {
    size_t count = 0;
    std::uint64_t bytes = 0;
};

// The numbers may be stored as one array value or as separate values, and both forms count alike:
// one array of 12 numbers and 12 loose numbers each give 12. A missing child gives 0. The count is
// known without decoding, so limits can be checked and room reserved beforehand.
Extent ExtentOf(const ElementTree& tree, const Element& parent, const char* name) {
    const Element* e = tree.FindChild(parent, name);
    if (!e)
        return {};
    if (e->valueCount == 1 && tree.Values(*e)[0].IsArray())
        return {tree.Values(*e)[0].count, tree.Values(*e)[0].size};
    return {e->valueCount, e->valueCount};
}

// The next `n` values of an array filled in place within the room it has: their pages are taken
// at once, as each piece arrives (so that a file that declares more than it holds takes nothing).
template <class T> void TakeRoom(const T* end, size_t n, size_t room) {
    // A piece that does not fit is left alone: touching pages past the room would leave the
    // allocation, and the array has to grow for it anyway.
    if (n <= room)
        detail::TakePages(const_cast<T*>(end), n * sizeof(T));
}
// The next value lands right behind the current ones, and the room is what the capacity leaves.
// With a capacity of 1000 and 600 values held, the room is 400: a piece of 300 has its pages
// taken, one of 500 does not.
template <class T> void TakeRoom(const FbxLayerElementArrayTemplate<T>& array, size_t n) {
    const auto count = static_cast<size_t>(array.GetCount());
    TakeRoom(array.GetStorage() + count, n, array.GetCapacity() - count);
}

// Decoding of a record child's numbers, in pieces, straight into their destination: no copy of
// a large array is held on the way.
class Filler {
public:
    Filler(const ElementTree& tree, ArrayDecoder& decoder) : mTree(tree), mDecoder(decoder) {}

    // `sink(values, n)` receives pieces of whole tuples (a last piece may be short); `prepare()`
    // runs before the first, so that nothing is allocated for data that does not decode.
    template <class T, class Prepare, class Sink>
    bool Each(const Element& parent, const char* name, size_t tuple, Prepare prepare, Sink sink, std::string& error) {
        // A missing child counts as success, with neither prepare nor sink called, so the
        // destination stays as it was.
        const Element* e = mTree.FindChild(parent, name);
        if (!e)
            return true;
        bool started = false;
        // Called from within the try block below, so an allocation that fails in prepare or sink
        // is reported in the same way as one that fails while decoding.
        auto deliver = [&](const T* v, size_t n) {
            if (!started) {
                started = true;
                prepare();
            }
            sink(v, n);
        };
        std::string why;
        bool ok = true;
        try {
            // A single array value is decoded and delivered piece by piece. Loose numbers are
            // first gathered in a vector and delivered as one piece, which may hold any number of
            // tuples.
            if (e->valueCount == 1 && mTree.Values(*e)[0].IsArray()) {
                ok = mDecoder.Decode<T>(mTree.Values(*e)[0], tuple, deliver, why);
            } else {
                std::vector<T> values;
                ok = mTree.ReadNumbers(*e, values, why, &mDecoder);
                if (ok)
                    deliver(values.data(), values.size());
            }
        } catch (std::bad_alloc const&) {
            // The message gives the size the record claims, not what was decoded so far: 3,000,000
            // doubles are reported as 24,000,000 bytes.
            const Extent extent = ExtentOf(mTree, parent, name);
            error = std::string(name) + ": out of memory for its " + std::to_string(extent.count) + " values (" +
                    std::to_string(extent.count * sizeof(T)) + " bytes decoded)";
            mOutOfMemory = true;
            return false;
        }
        if (!ok)
            error = std::string(name) + ": " + why;
        return ok;
    }

    // An array could not be given the memory it needs.
    bool OutOfMemory() const { return mOutOfMemory; }

    // Direct values of `components` doubles each (vectors); a W array, when given, sets the fourth.
    bool Vectors(const Element& record, const ElementKind& kind, FbxLayerElementArrayTemplate<FbxVector4>& direct,
                 size_t components, int count, std::string& error) {
        // Read in full before the vectors, because each vector is added complete with its fourth
        // component. This happens outside Each, so running out of memory here is caught by
        // MeshReader::Read.
        std::vector<double> w;
        const std::string wName = std::string(kind.values) + "W";
        if (const Element* e = mTree.FindChild(record, wName.c_str());
            e && (kind.type == FbxLayerElement::eNormal || kind.type == FbxLayerElement::eBiNormal ||
                  kind.type == FbxLayerElement::eTangent)) {
            std::string why;
            if (!mTree.ReadNumbers(*e, w, why, &mDecoder)) {
                error = wName + ": " + why;
                return false;
            }
        }
        // Together with w, k carries the position from one piece to the next, as the callback runs
        // once per piece and must find the W value of its first vector.
        const size_t c = components;
        size_t k = 0; // vectors added so far
        return Each<double>(
            record, kind.values, c, [&direct, count] { direct.Reserve(count); },
            [&direct, &w, &k, c](const double* v, size_t n) {
                TakeRoom(direct, n / c);
                // The three branches ask once per piece, not once per vector, where W comes from.
                // Take 5 W values and pieces of 3 vectors: the first piece (k = 0) lies within w;
                // the second (k = 3) needs 6 and takes the last branch, giving w[3], w[4] and 1.0;
                // the third (k = 6) is past w and gets 1.0 throughout. Values with four components
                // take the last branch too and use their own fourth number.
                if (c == 3 && k + n / 3 <= w.size()) {
                    for (size_t i = 0; i + 3 <= n; i += 3)
                        direct.Add(FbxVector4(v[i], v[i + 1], v[i + 2], w[k++]));
                } else if (c == 3 && k >= w.size()) {
                    for (size_t i = 0; i + 3 <= n; i += 3)
                        direct.Add(FbxVector4(v[i], v[i + 1], v[i + 2], 1.0));
                    k += n / 3;
                } else {
                    for (size_t i = 0; i + c <= n; i += c, ++k)
                        direct.Add(
                            FbxVector4(v[i], v[i + 1], v[i + 2], c == 4 ? v[i + 3] : (k < w.size() ? w[k] : 1.0)));
                }
            },
            error);
    }

    bool Pairs(const Element& record, const char* name, FbxLayerElementArrayTemplate<FbxVector2>& direct, int count,
               std::string& error) {
        return Each<double>(
            record, name, 2, [&direct, count] { direct.Reserve(count); },
            [&direct](const double* v, size_t n) {
                TakeRoom(direct, n / 2);
                // An unpaired number at the end is dropped: 7 numbers give 3 pairs.
                for (size_t i = 0; i + 2 <= n; i += 2)
                    direct.Add(FbxVector2(v[i], v[i + 1]));
            },
            error);
    }

    template <class T>
    bool Scalars(const Element& record, const char* name, FbxLayerElementArrayTemplate<T>& array, int count,
                 std::string& error) {
        return Each<std::int32_t>(
            record, name, 1, [&array, count] { array.Reserve(count); },
            [&array](const std::int32_t* v, size_t n) {
                // Values of the decoded type are appended as a block; others are converted one by
                // one, and for bool any number but 0 is true.
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    array.AddMultiple(v, static_cast<int>(n));
                } else {
                    TakeRoom(array, n);
                    for (size_t i = 0; i < n; ++i) {
                        if constexpr (std::is_same_v<T, bool>)
                            array.Add(v[i] != 0);
                        else
                            array.Add(static_cast<T>(v[i]));
                    }
                }
            },
            error);
    }

private:
    const ElementTree& mTree;
    ArrayDecoder& mDecoder;
    bool mOutOfMemory = false;
};

} // namespace

// Catches the allocations that Filler does not, such as creating elements or layers. The flag is
// cleared first, so that it speaks of this mesh alone and lets a caller tell lack of memory from
// bad data.
bool MeshReader::Read(const Element& geometry, FbxMesh& mesh, std::string& error) {
    mOutOfMemory = false;
    try {
        return ReadMesh(geometry, mesh, error);
    } catch (std::bad_alloc const&) {
        error = "mesh '" + std::string(mesh.GetName()) + "': out of memory for its layer elements";
        mOutOfMemory = true;
        return false;
    }
}

bool MeshReader::ReadMesh(const Element& geometry, FbxMesh& mesh, std::string& error) {
    const std::string meshName = mesh.GetName();
    Filler fill(mTree, mDecoder);
    // Each error exit of this method goes through here, so that the message names the mesh and the
    // out-of-memory state of Filler reaches mOutOfMemory.
    auto failed = [&](const std::string& why) {
        error = "mesh '" + meshName + "', " + why;
        mOutOfMemory = fill.OutOfMemory();
        return false;
    };

    // Control points.
    const Extent points = ExtentOf(mTree, geometry, "Vertices");
    // Checked before the cast to int below, since control points are counted and indexed with int.
    if (points.count / 3 > INT_MAX)
        return failed("Vertices: too many control points");
    if (points.count % 3 != 0)
        mWarnings.push_back("mesh '" + meshName + "': Vertices holds " + std::to_string(points.count) +
                            " values, not a multiple of 3");
    // Rounds down: 10 values make 3 control points, and the tenth is not used.
    const int pointCount = static_cast<int>(points.count / 3);
    {
        FbxVector4* cp = nullptr;
        // Lives outside the callback because the points arrive in several pieces and each piece
        // goes on where the last one stopped.
        int next = 0;
        std::string why;
        if (!fill.Each<double>(
                geometry, "Vertices", 3,
                [&] {
                    mesh.InitControlPoints(pointCount);
                    cp = mesh.GetControlPoints();
                },
                [&cp, &next, pointCount](const double* v, size_t n) {
                    // The second condition keeps writes within the pointCount entries that
                    // InitControlPoints was asked for, whatever number of values is delivered.
                    for (size_t i = 0; i + 3 <= n && next < pointCount; i += 3)
                        cp[next++].Set(v[i], v[i + 1], v[i + 2]);
                },
                why))
            return failed(why);
    }

    // Polygons: the last corner of each is stored as ~index.
    const Extent corners = ExtentOf(mTree, geometry, "PolygonVertexIndex");
    if (corners.count > INT_MAX)
        return failed("PolygonVertexIndex: too many corners");
    bool badIndex = false, unclosed = false;
    {
        const int cornerCount = static_cast<int>(corners.count);
        // Kept across pieces, since a polygon may begin in one and end in the next.
        bool open = false;
        std::string why;
        const bool ok = fill.Each<std::int32_t>(
            geometry, "PolygonVertexIndex", 1,
            [&] {
                // As many polygons as triangles would make, to begin with.
                mesh.ReservePolygonVertexCount(cornerCount);
                mesh.ReservePolygonCount(cornerCount / 3);
            },
            [&](const std::int32_t* c, size_t n) {
                // The count is read anew for each piece, as it tells how much of the reserved room
                // earlier pieces have used. The test against room keeps the unsigned subtraction
                // from wrapping.
                const auto added = static_cast<size_t>(mesh.GetPolygonVertexCount());
                const auto room = static_cast<size_t>(cornerCount);
                TakeRoom(mesh.GetPolygonVertices() + added, n, added < room ? room - added : 0);
                for (size_t i = 0; i < n; ++i) {
                    const bool last = c[i] < 0;
                    // A triangle over points 0, 1 and 2 is stored as 0, 1, -3, and ~(-3) gives 2.
                    // The complement of a negative number is 0 or more, so v needs only the upper
                    // check.
                    int v = last ? ~c[i] : c[i];
                    // The corner is kept and redirected, not dropped, so the polygon keeps its
                    // size and data stored per corner stays aligned. Without control points there
                    // is nothing to redirect to, and the index stays as read.
                    if (v >= pointCount && pointCount > 0) {
                        badIndex = true;
                        v = 0;
                    }
                    // A polygon begins with its first corner, not at the end of the one before, so
                    // the last end mark leaves no empty polygon behind.
                    if (!open) {
                        mesh.BeginPolygon();
                        open = true;
                    }
                    mesh.AddPolygon(v);
                    if (last) {
                        mesh.EndPolygon();
                        open = false;
                    }
                }
            },
            why);
        // Comes before the check of ok, so that a decode that fails midway does not leave a
        // polygon open in the mesh.
        if (open) {
            mesh.EndPolygon(); // a last polygon without its end mark
            unclosed = true;
        }
        if (!ok)
            return failed(why);
    }

    // Layer elements, by kind and typed index (the record's value), each filled as it is made.
    std::map<std::pair<int, std::int64_t>, FbxLayerElement*> elements;
    // The map finds an element by kind and index for the Layer records; this list keeps the order
    // of the file for the elements that those records leave out.
    std::vector<std::pair<FbxLayerElement*, std::int64_t>> inOrder;
    for (const Element& record : mTree.Children(geometry)) {
        const ElementKind* kind = KindOf(record.Name());
        if (!kind)
            continue;
        const Value* indexValue = mTree.GetValue(record, 0);
        // A record without a numeric index counts as index 0.
        const std::int64_t typedIndex = indexValue && indexValue->IsNumber() ? indexValue->AsInt64() : 0;
        const std::string name(StringChild(mTree, record, "Name"));
        const auto mapping = MappingOf(StringChild(mTree, record, "MappingInformationType"));
        auto reference = ReferenceOf(StringChild(mTree, record, "ReferenceInformationType"));
        if (kind->indices && reference != FbxLayerElement::eDirect && !mTree.FindChild(record, kind->indices))
            reference = FbxLayerElement::eDirect; // IndexToDirect without indices reads directly
        const Extent values = ExtentOf(mTree, record, kind->values);
        const Extent indices =
            kind->indices && reference != FbxLayerElement::eDirect ? ExtentOf(mTree, record, kind->indices) : Extent{};
        // The number of values (tuples) a child holds; beyond what an index can hold is an error.
        auto tuples = [](const Extent& e, size_t tuple) {
            // Integer division drops an incomplete tuple: 13 UV numbers count as 6 pairs. The -1
            // cannot be mistaken for a count, so the caller can test both results at once.
            return e.count / tuple > INT_MAX ? -1 : static_cast<int>(e.count / tuple);
        };
        const int valueTuples = tuples(values, TupleSize(kind->type));
        const int indexCount = tuples(indices, 1);
        // Comes before the element is created, so an oversized record adds nothing to the mesh.
        if (valueTuples < 0 || indexCount < 0)
            return failed(std::string(record.Name()) + ": a layer element holds too many values");
        std::string why;
        bool ok = true;
        FbxLayerElement* element = nullptr;
        switch (kind->type) {
        case FbxLayerElement::eNormal:
        case FbxLayerElement::eBiNormal:
        case FbxLayerElement::eTangent:
        case FbxLayerElement::eVertexColor: {
            FbxLayerElementTemplate<FbxVector4>* e = nullptr;
            if (kind->type == FbxLayerElement::eNormal)
                e = FbxLayerElementNormal::Create(&mesh, name.c_str());
            else if (kind->type == FbxLayerElement::eBiNormal)
                e = FbxLayerElementBinormal::Create(&mesh, name.c_str());
            else if (kind->type == FbxLayerElement::eTangent)
                e = FbxLayerElementTangent::Create(&mesh, name.c_str());
            else
                e = FbxLayerElementVertexColor::Create(&mesh, name.c_str());
            // The direct values are filled first, and the indices only if that worked. Without
            // indices the index array stays untouched.
            ok = fill.Vectors(record, *kind, e->GetDirectArray(), TupleSize(kind->type), valueTuples, why) &&
                 (indices.count == 0 || fill.Scalars(record, kind->indices, e->GetIndexArray(), indexCount, why));
            element = e;
            break;
        }
        case FbxLayerElement::eUV: {
            FbxLayerElementUV* e = FbxLayerElementUV::Create(&mesh, name.c_str());
            ok = fill.Pairs(record, kind->values, e->GetDirectArray(), valueTuples, why) &&
                 (indices.count == 0 || fill.Scalars(record, kind->indices, e->GetIndexArray(), indexCount, why));
            element = e;
            break;
        }
        case FbxLayerElement::eMaterial: {
            // The slot numbers are the element's index array, whatever reference the file names.
            FbxLayerElementMaterial* e = FbxLayerElementMaterial::Create(&mesh, name.c_str());
            reference = FbxLayerElement::eIndexToDirect;
            ok = fill.Scalars(record, kind->values, e->GetIndexArray(), valueTuples, why);
            element = e;
            break;
        }
        case FbxLayerElement::eSmoothing:
        case FbxLayerElement::ePolygonGroup: {
            FbxLayerElementTemplate<int>* e = nullptr;
            if (kind->type == FbxLayerElement::eSmoothing)
                e = FbxLayerElementSmoothing::Create(&mesh, name.c_str());
            else
                e = FbxLayerElementPolygonGroup::Create(&mesh, name.c_str());
            // These values are filled into the direct array, so the reference mode must say so
            // even if the file names another.
            reference = FbxLayerElement::eDirect;
            ok = fill.Scalars(record, kind->values, e->GetDirectArray(), valueTuples, why);
            element = e;
            break;
        }
        // Takes the two kinds of kKinds not named above, Hole and Visibility, whose numbers become
        // bools.
        default: {
            FbxLayerElementTemplate<bool>* e = nullptr;
            if (kind->type == FbxLayerElement::eHole)
                e = FbxLayerElementHole::Create(&mesh, name.c_str());
            else
                e = FbxLayerElementVisibility::Create(&mesh, name.c_str());
            reference = FbxLayerElement::eDirect;
            ok = fill.Scalars(record, kind->values, e->GetDirectArray(), valueTuples, why);
            element = e;
            break;
        }
        }
        // Takes the local reference and not the file's text, as the cases above may have changed
        // it to match the array they filled.
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
        // The first element of a kind and typed index wins. A repeat is filled like any other, but
        // it is not listed and so gets no layer.
        if (elements.emplace(std::make_pair(static_cast<int>(kind->type), typedIndex), element).second)
            inOrder.emplace_back(element, typedIndex);
        if (!ok)
            return failed(why);
    }
    if (unclosed)
        mWarnings.push_back("mesh '" + meshName + "': the last polygon has no end mark");
    if (badIndex)
        mWarnings.push_back("mesh '" + meshName +
                            "': corners name control points that do not exist; they use control point 0");

    // Layers as the Layer records list them; elements they leave out go to the layer of their
    // typed index, or the first that has room.
    auto place = [&mesh](int layerIndex, FbxLayerElement* e) {
        // The limit bounds the loop below: without it, one large number in the file could create
        // layers without end.
        if (layerIndex < 0 || layerIndex > kMaxLayerIndex)
            return false;
        // Layers are addressed by position, so those in between are made too: index 2 on a mesh
        // without layers creates 0, 1 and 2.
        while (mesh.GetLayerCount() <= layerIndex)
            mesh.CreateLayer();
        FbxLayer* layer = mesh.GetLayer(layerIndex);
        // UVs are looked up under the diffuse texture slot, matching SetUVs below, which stores
        // them there by default.
        const FbxLayerElement::EType slot =
            e->GetType() == FbxLayerElement::eUV ? FbxLayerElement::eTextureDiffuse : e->GetType();
        // A slot already taken is not overwritten; the caller has to find the element another
        // layer.
        if (layer->GetLayerElementOfType(slot))
            return false;
        if (e->GetType() == FbxLayerElement::eUV)
            layer->SetUVs(static_cast<FbxLayerElementUV*>(e));
        else
            layer->SetLayerElementOfType(e, slot);
        return true;
    };
    std::map<FbxLayerElement*, bool> placed;
    for (const Element& layerRecord : mTree.Children(geometry)) {
        if (layerRecord.Name() != "Layer")
            continue;
        const Value* n = mTree.GetValue(layerRecord, 0);
        // Without a number the layer gets -1, which is refused below, so its elements are left to
        // the second pass.
        const std::int64_t layerIndex = n && n->IsNumber() ? n->AsInt64() : -1;
        for (const Element& entry : mTree.Children(layerRecord)) {
            if (entry.Name() != "LayerElement")
                continue;
            const ElementKind* kind = KindOf(StringChild(mTree, entry, "Type"));
            const Element* typed = mTree.FindChild(entry, "TypedIndex");
            const Value* t = typed ? mTree.GetValue(*typed, 0) : nullptr;
            if (!kind || !t || !t->IsNumber())
                continue;
            auto it = elements.find({static_cast<int>(kind->type), t->AsInt64()});
            // An element is placed once, so a second entry naming it has no effect. The index is
            // checked against INT_MAX before the cast, which could otherwise turn a huge number
            // into a valid layer. An entry that cannot be honoured is no error: its element stays
            // unplaced and goes to the second pass.
            if (it != elements.end() && !placed[it->second] && layerIndex >= 0 && layerIndex <= INT_MAX &&
                place(static_cast<int>(layerIndex), it->second))
                placed[it->second] = true;
        }
    }
    for (const auto& [element, typedIndex] : inOrder) {
        if (placed[element])
            continue;
        // The range check comes first, so that the cast to int cannot change the index.
        bool done = typedIndex >= 0 && typedIndex <= kMaxLayerIndex && place(static_cast<int>(typedIndex), element);
        // The bound includes the layer count itself, so if each existing layer has the slot taken,
        // one more is created. With normals in layers 0 and 1, a third set gets a new layer 2.
        // Past kMaxLayerIndex, place refuses, and the loop ends with the element in no layer.
        for (int l = 0; !done && l <= mesh.GetLayerCount(); ++l)
            done = place(l, element);
    }
    return true;
}

} // namespace fbxsdk::reader
