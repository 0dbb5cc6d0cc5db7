/*
 * Describes options as types, so generic code can take one as a template argument and read its
 * key, texts, default and limits from static members. Strings, defaults and enumerant lists come
 * from functions holding a local static: each is built on first use and then shared, which keeps
 * them usable while other globals are still being initialised. The Common types carry the data;
 * the FBXEncoder types derive from them and hide single members. Nothing is virtual, so the type
 * named at the call decides which default or description is read.
 */
#pragma once

// The FBX encoder's options: one type per option with its key, label,
// description and, where it has them, default, enumerants and range. The
// annotation data (order, group, hidden, 3D point) is read by the registration.

#include "mdrx/StringEnum.h"

#include <array>
#include <cstdint>
#include <string>

namespace {
namespace defaultItems {

// Each row has a number, an identifier and a label. In all of these tables the number equals the
// row's position, counted from 0, and the enumerated options give their default as such a number.
// Inserting or renumbering a row therefore means checking the defaults in Common and in
// FBXEncoder.
mdrx::StringEnum::PodItem const FILE_GRANULARITY[] = {
    {0, L"MEMORY_BUDGET", L"One file as long as Memory Budget is not exceeded"},
    {1, L"START_SHAPE", L"One file per start shape"},
};
mdrx::StringEnum::PodItem const MESH_GRANULARITY[] = {
    {0, L"AS_GENERATED", L"Do not merge any meshes"},
    {1, L"PER_MATERIAL", L"Merge meshes by material"},
    {2, L"INSTANCED", L"Reuse asset instances, merge generated meshes by material"},
};
// The common default picks row 0 and the FBX one picks row 2, so a change to these numbers touches
// two places.
mdrx::StringEnum::PodItem const VERTEX_NORMALS[] = {
    {0, L"PASS", L"Write vertex normals"},
    {1, L"NONE", L"Do not write any vertex normals"},
    {2, L"SET_MISSING", L"Write face normal if vertex normal is missing"},
    {3, L"SET_ALL", L"Always write face normal"},
};
mdrx::StringEnum::PodItem const NORMALS_BEHAVIOR[] = {
    {0, L"INDEXED", L"Allow shared normals"},
    {1, L"SEPARATED", L"Force separated normals"},
};
mdrx::StringEnum::PodItem const TEXCOORDS[] = {
    {0, L"NONE", L"Do not write any UVs"},
    {1, L"FIRST", L"Only write first layer of UVs"},
    {2, L"ALL", L"Write all UV layers"},
};
// Two choices in one list: the reference is the whole model or the single shape, and the point is
// its centroid or the bottom variant of it.
mdrx::StringEnum::PodItem const LOCAL_OFFSET[] = {
    {0, L"NONE", L"None"},
    {1, L"MODEL_CENTROID", L"Model Centroid"},
    {2, L"MODEL_CENTROID_BOTTOM", L"Model Centroid Bottom"},
    {3, L"SHAPE_CENTROID", L"Shape Centroid"},
    {4, L"SHAPE_CENTROID_BOTTOM", L"Shape Centroid Bottom"},
};
mdrx::StringEnum::PodItem const FILE_TYPE[] = {
    {0, L"TEXT", L"Text"},
    {1, L"BINARY", L"Binary"},
};
mdrx::StringEnum::PodItem const EXISTING_FILES[] = {
    {0, L"OVERWRITE", L"Overwrite existing files"},
    {1, L"SKIP", L"Skip existing files"},
};
// Common defaults to row 0, which keeps the holes; FBXEncoder defaults to row 1, which
// triangulates only the faces that have them.
mdrx::StringEnum::PodItem const FACES_WITH_HOLES[] = {
    {0, L"PASS", L"Write as holes"},
    {1, L"TRIANGULATE_FACES_WITH_HOLES", L"Triangulate faces with holes"},
    {2, L"DISCARD_HOLES", L"Discard holes"},
    {3, L"CONVERT_HOLES_TO_FACES", L"Convert holes to faces"},
};
} // namespace defaultItems
} // namespace

namespace EncoderOptions {

// Kinds of option values, as they stand in an option map.
struct BoolKind {};
// The tags have no members; they let code choose an overload or specialisation by an option's
// Kind. In this header IntKind goes with an int32_t default.
struct IntKind {};
// Despite the name, the default and the limits of such an option are double.
struct FloatKind {};
struct StringKind {};
// The default is a plain int that names a row of the option's table, and the type offers
// ENUMERANTS to reach that table.
struct EnumKind {};
// The default is a std::array of three doubles.
struct FloatArrayKind {};

// T is the option type itself. It is still incomplete when this base is instantiated, which works
// because T's members are touched only inside function bodies. T stays the Common type even for a
// type derived further: a new DESCRIPTION_TEXT in an FBXEncoder type would have no effect on
// DESCRIPTION(), so such a type has to hide the function instead.
template <typename T> struct EncoderOptionBase0 {
    // The reference stays valid until the statics are destroyed at program exit, so callers may
    // keep it. A Common type and the FBXEncoder type derived from it return the same string
    // object.
    static std::wstring const& KEY() {
        static std::wstring const s(T::KEY_TEXT);
        return s;
    }
    static std::wstring const& LABEL() {
        static std::wstring const s(T::LABEL_TEXT);
        return s;
    }
    static std::wstring const& DESCRIPTION() {
        static std::wstring const s(T::DESCRIPTION_TEXT);
        return s;
    }
};

// N is deduced from the array, so the count given to the constructor follows the table when a row
// is added. The result is returned by value, and each ENUMERANTS function keeps it in a static.
template <size_t N> mdrx::StringEnum makeEnum(mdrx::StringEnum::PodItem const (&items)[N]) {
    mdrx::StringEnum e(N);
    e.init(items);
    return e;
}

namespace Common {

namespace Groups {
// The option types do not use these strings; they name their group by the integer GROUP.
std::wstring const& S_GENERAL();
std::wstring const& S_GRANULARITY();
std::wstring const& S_GEOMETRY();
std::wstring const& S_MATERIAL();
std::wstring const& S_TEXTURE();
std::wstring const& S_ADVANCED();
std::wstring const& S_LAYER();
mdrx::StringEnum const& getEnum();
} // namespace Groups

// One of six hidden options; none of the six has a counterpart in the FBXEncoder namespace below.
struct ErrorFallback : EncoderOptionBase0<ErrorFallback> {
    static constexpr wchar_t const* KEY_TEXT = L"errorFallback";
    static constexpr wchar_t const* LABEL_TEXT = L"Error Fallback";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.";
    // A sort key that does not depend on the order of declaration: this type is declared first,
    // yet its 1020 is above the 1010 of BaseName.
    static constexpr double ORDER = 1020;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    // Returned by reference like the string and array defaults, so generic code can treat the
    // defaults of all kinds alike.
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// The four application options take the ORDER values 0.101 to 0.104, which keeps them together and
// below every other option here.
struct ApplicationName : EncoderOptionBase0<ApplicationName> {
    static constexpr wchar_t const* KEY_TEXT = L"applicationName";
    static constexpr wchar_t const* LABEL_TEXT = L"Application Name";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Name of application.";
    static constexpr double ORDER = 0.101;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

struct ApplicationVersion : EncoderOptionBase0<ApplicationVersion> {
    static constexpr wchar_t const* KEY_TEXT = L"applicationVersion";
    static constexpr wchar_t const* LABEL_TEXT = L"Application Version";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Version of application.";
    static constexpr double ORDER = 0.102;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

// An option with its own key: nothing here builds it from ApplicationName and ApplicationVersion,
// so setting those two does not change it.
struct ApplicationString : EncoderOptionBase0<ApplicationString> {
    static constexpr wchar_t const* KEY_TEXT = L"applicationString";
    static constexpr wchar_t const* LABEL_TEXT = L"Application";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Name and version of application.";
    static constexpr double ORDER = 0.103;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

struct ApplicationVendor : EncoderOptionBase0<ApplicationVendor> {
    static constexpr wchar_t const* KEY_TEXT = L"applicationVendor";
    static constexpr wchar_t const* LABEL_TEXT = L"Application Vendor";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Vendor of application.";
    static constexpr double ORDER = 0.104;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

struct Author : EncoderOptionBase0<Author> {
    static constexpr wchar_t const* KEY_TEXT = L"author";
    static constexpr wchar_t const* LABEL_TEXT = L"Author";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Author of data.";
    // Compared as a number, not as a version: 0.11 is greater than 0.104, so the author ranks
    // behind the application vendor and before the output path at 0.201.
    static constexpr double ORDER = 0.11;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = true;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

// Visible, unlike the options declared before it, but without a counterpart in the FBXEncoder
// namespace.
struct OutputPath : EncoderOptionBase0<OutputPath> {
    static constexpr wchar_t const* KEY_TEXT = L"outputPath";
    static constexpr wchar_t const* LABEL_TEXT = L"Output Path";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Path to the output location.";
    static constexpr double ORDER = 0.201;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

struct TempPath : EncoderOptionBase0<TempPath> {
    static constexpr wchar_t const* KEY_TEXT = L"tempPath";
    static constexpr wchar_t const* LABEL_TEXT = L"Temp Path";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Path for temporary files.";
    // Directly behind OutputPath at 0.201, so the two paths stay neighbours in ascending order.
    static constexpr double ORDER = 0.202;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"");
        return v;
    }
};

// Unlike the other text options up to here, it has a default with visible text, so there is a
// usable base name even if none is given.
struct BaseName : EncoderOptionBase0<BaseName> {
    static constexpr wchar_t const* KEY_TEXT = L"baseName";
    static constexpr wchar_t const* LABEL_TEXT = L"Base Name";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"The base name for all files.";
    static constexpr double ORDER = 1010;
    static constexpr int GROUP = 0;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"base_name");
        return v;
    }
};

struct FileGranularity : EncoderOptionBase0<FileGranularity> {
    static constexpr wchar_t const* KEY_TEXT = L"fileGranularity";
    static constexpr wchar_t const* LABEL_TEXT = L"File Granularity";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the partition of the generated geometry into files.";
    static constexpr double ORDER = 3010;
    static constexpr int GROUP = 1;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 0, MEMORY_BUDGET: output goes into one file until the limit set by MemoryBudget is
    // exceeded.
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::FILE_GRANULARITY);
        return e;
    }
};

// Belongs to the MEMORY_BUDGET choice of FileGranularity, whose label refers to it. It is a whole
// number of megabytes and declares no MIN_VALUE or MAX_VALUE, so this type states no limits for
// generic code to enforce.
struct MemoryBudget : EncoderOptionBase0<MemoryBudget> {
    static constexpr wchar_t const* KEY_TEXT = L"memoryBudget";
    static constexpr wchar_t const* LABEL_TEXT = L"Memory Budget (MBytes)";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is measured on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input shape.";
    static constexpr double ORDER = 3020;
    static constexpr int GROUP = 1;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = IntKind;
    static int32_t const& DEFAULT_VALUE() {
        static int32_t const v = 500;
        return v;
    }
};

// The type name and the key differ: option maps use createShapeGroups. Renaming the type is
// harmless to them, while changing KEY_TEXT breaks every map that holds the old key.
struct InitialshapeGroups : EncoderOptionBase0<InitialshapeGroups> {
    static constexpr wchar_t const* KEY_TEXT = L"createShapeGroups";
    static constexpr wchar_t const* LABEL_TEXT = L"Create Shape Groups";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Create a group/transformation node per shape. Note that generated geometry is only merged inside a shape if enabled.";
    static constexpr double ORDER = 3030;
    static constexpr int GROUP = 1;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = false;
        return v;
    }
};

struct MeshGranularity : EncoderOptionBase0<MeshGranularity> {
    static constexpr wchar_t const* KEY_TEXT = L"meshGranularity";
    static constexpr wchar_t const* LABEL_TEXT = L"Mesh Granularity";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the processing of meshes.";
    static constexpr double ORDER = 3040;
    static constexpr int GROUP = 1;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 2, INSTANCED. FBXEncoder inherits this default, so assets are reused as instances and
    // generated meshes are merged by material unless the caller chooses otherwise.
    static int const& DEFAULT_VALUE() {
        static int const v = 2;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::MESH_GRANULARITY);
        return e;
    }
};

// Found in an option map under includeMaterials, not under the type's name.
struct Materials : EncoderOptionBase0<Materials> {
    static constexpr wchar_t const* KEY_TEXT = L"includeMaterials";
    static constexpr wchar_t const* LABEL_TEXT = L"Include Materials";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Exports material definitions (e.g. color, textures, ...).";
    static constexpr double ORDER = 4010;
    static constexpr int GROUP = 3;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// On by default, whereas EmbedTextures is off by default: unless told otherwise, textures are
// copied next to the output and not stored inside it.
struct CollectTextures : EncoderOptionBase0<CollectTextures> {
    static constexpr wchar_t const* KEY_TEXT = L"collectTextures";
    static constexpr wchar_t const* LABEL_TEXT = L"Collect Textures";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Collects all used textures and copies them into the target folder. All texture references are adjusted accordingly.";
    static constexpr double ORDER = 4020;
    static constexpr int GROUP = 4;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// Off by default, since it changes the material data: the description says that textures other
// than colormaps are dropped. MaxAtlasDim and AtlasAddWrapBorder describe the atlases made when it
// is on.
struct CreateTextureAtlases : EncoderOptionBase0<CreateTextureAtlases> {
    static constexpr wchar_t const* KEY_TEXT = L"createTextureAtlases";
    static constexpr wchar_t const* LABEL_TEXT = L"Create Texture Atlases";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Creates texture atlases which combine a set of textures into one, thus reducing the number of textures and materials. All textures except COLORMAPs are removed.";
    static constexpr double ORDER = 4030;
    static constexpr int GROUP = 4;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = false;
        return v;
    }
};

// The value is an exponent, not a pixel count, so one step doubles the side of the atlas and
// quadruples its area.
struct MaxAtlasDim : EncoderOptionBase0<MaxAtlasDim> {
    static constexpr wchar_t const* KEY_TEXT = L"maxAtlasDim";
    static constexpr wchar_t const* LABEL_TEXT = L"Texture Atlas Max Dimension (2^n)";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 Atlas.";
    static constexpr double ORDER = 4040;
    static constexpr int GROUP = 4;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = IntKind;
    static int32_t const& DEFAULT_VALUE() {
        static int32_t const v = 11;
        return v;
    }
    // The limits are exponents too: 4 stands for 16 pixels a side and 16 for 65536. The default of
    // 11 lies between them.
    static constexpr int32_t MIN_VALUE() { return 4; }
    static constexpr int32_t MAX_VALUE() { return 16; }
};

// Its ORDER of 4060 places it after MaxAtlasDim at 4040, so the atlas options follow one another.
struct AtlasAddWrapBorder : EncoderOptionBase0<AtlasAddWrapBorder> {
    static constexpr wchar_t const* KEY_TEXT = L"atlasAddWrapBorder";
    static constexpr wchar_t const* LABEL_TEXT = L"Texture Atlas Border";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Add a border of clamped pixels to protect against wrap mode bleeding.";
    static constexpr double ORDER = 4060;
    static constexpr int GROUP = 4;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// The key is vertexNormals, and the default given here is not the one the FBX encoder uses; see
// the type of the same name in FBXEncoder.
struct VertexNormalAction : EncoderOptionBase0<VertexNormalAction> {
    static constexpr wchar_t const* KEY_TEXT = L"vertexNormals";
    static constexpr wchar_t const* LABEL_TEXT = L"Vertex Normals";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Controls the export of vertex normals.";
    static constexpr double ORDER = 5020;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 0, PASS: the normals are written as they are, and missing ones are not filled in.
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::VERTEX_NORMALS);
        return e;
    }
};

// Says how normals are indexed, not which ones are written; that is up to VertexNormalAction. Its
// key is normalsIndexing.
struct NormalsBehavior : EncoderOptionBase0<NormalsBehavior> {
    static constexpr wchar_t const* KEY_TEXT = L"normalsIndexing";
    static constexpr wchar_t const* LABEL_TEXT = L"Normals Indexing";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Choose indexed (shared) or separated normals per face vertex.";
    static constexpr double ORDER = 5030;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 0, INDEXED: face corners may share a normal.
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::NORMALS_BEHAVIOR);
        return e;
    }
};

// The key is textureCoordinates, while the related precision and merge options use the shorter
// texcoord in theirs.
struct Texcoords : EncoderOptionBase0<Texcoords> {
    static constexpr wchar_t const* KEY_TEXT = L"textureCoordinates";
    static constexpr wchar_t const* LABEL_TEXT = L"Texture Coordinates";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Choose which - if any - texture coordinate layers to export.";
    static constexpr double ORDER = 5040;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 2, ALL. Row 1 would keep the first layer only, and row 0 none.
    static int const& DEFAULT_VALUE() {
        static int const v = 2;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::TEXCOORDS);
        return e;
    }
};

// Chosen per shape or model from a fixed list, in contrast to GlobalOffset, which is one free
// vector for the whole export.
struct LocalOffset : EncoderOptionBase0<LocalOffset> {
    static constexpr wchar_t const* KEY_TEXT = L"localOffset";
    static constexpr wchar_t const* LABEL_TEXT = L"Local Offset";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Local (= per shape or model) offset for exported geometry.";
    static constexpr double ORDER = 7010;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 0, NONE: no local offset is applied unless one is chosen.
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::LOCAL_OFFSET);
        return e;
    }
};

struct GlobalOffset : EncoderOptionBase0<GlobalOffset> {
    static constexpr wchar_t const* KEY_TEXT = L"globalOffset";
    static constexpr wchar_t const* LABEL_TEXT = L"Global Offset";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Global (= for all shapes/models) offset for exported geometry.";
    static constexpr double ORDER = 7020;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    // The only option here with this flag set; it marks the three numbers as one 3D point rather
    // than three unrelated values.
    static constexpr bool POINT3D = true;
    using Kind = FloatArrayKind;
    static std::array<double, 3> const& DEFAULT_VALUE() {
        // The outer braces belong to std::array and the inner ones to the plain array it wraps.
        // All zeros means no shift.
        static std::array<double, 3> const v{{0.0, 0.0, 0.0}};
        return v;
    }
};

// The FBX encoder replaces this default too: row 0 is TEXT here, while FBXEncoder::FileType gives
// row 1, BINARY.
struct FileType : EncoderOptionBase0<FileType> {
    static constexpr wchar_t const* KEY_TEXT = L"fileType";
    static constexpr wchar_t const* LABEL_TEXT = L"File Type";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies geometry file type.";
    static constexpr double ORDER = 7030;
    static constexpr int GROUP = 5;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::FILE_TYPE);
        return e;
    }
};

// The description speaks of any exported file; FBXEncoder::EmbedTextures narrows it to binary FBX
// but keeps the key, the default and the rest.
struct EmbedTextures : EncoderOptionBase0<EmbedTextures> {
    static constexpr wchar_t const* KEY_TEXT = L"embedTextures";
    static constexpr wchar_t const* LABEL_TEXT = L"Embed Textures";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Embeds the textures inside the exported file.";
    static constexpr double ORDER = 7050;
    static constexpr int GROUP = 5;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = false;
        return v;
    }
};

// The key is shapeNameDelimiter. The value is a string, so nothing in this type holds it to the
// single character that the description mentions.
struct NameDelimiter : EncoderOptionBase0<NameDelimiter> {
    static constexpr wchar_t const* KEY_TEXT = L"shapeNameDelimiter";
    static constexpr wchar_t const* LABEL_TEXT = L"Shape Name Delimiter";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Delimiting character for resolution of shape name clashes.";
    static constexpr double ORDER = 7060;
    static constexpr int GROUP = 5;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = StringKind;
    static std::wstring const& DEFAULT_VALUE() {
        static std::wstring const v(L"_");
        return v;
    }
};

struct ExistingFiles : EncoderOptionBase0<ExistingFiles> {
    static constexpr wchar_t const* KEY_TEXT = L"existingFiles";
    static constexpr wchar_t const* LABEL_TEXT = L"Existing Files";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies how files should be written during the export run. The log file will be written anyways.";
    static constexpr double ORDER = 7100;
    static constexpr int GROUP = 5;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    // Row 0, OVERWRITE: an existing file is replaced unless the caller asks for SKIP.
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::EXISTING_FILES);
        return e;
    }
};

struct WriteLog : EncoderOptionBase0<WriteLog> {
    static constexpr wchar_t const* KEY_TEXT = L"writeLog";
    static constexpr wchar_t const* LABEL_TEXT = L"Write Log";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Write log file with statistics about this export session.";
    // The lowest ORDER in group 5, ahead of FileType at 7030, although the type is declared last
    // in that group.
    static constexpr double ORDER = 7005;
    static constexpr int GROUP = 5;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = false;
        return v;
    }
};

// The first of three precision options with the same limits. Each has a matching merge option,
// MergeVertices for this one, whose description uses the precision as its distance.
struct VertexPrecision : EncoderOptionBase0<VertexPrecision> {
    static constexpr wchar_t const* KEY_TEXT = L"vertexPrecision";
    static constexpr wchar_t const* LABEL_TEXT = L"Vertex Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the minimal distance between vertices.";
    static constexpr double ORDER = 9010;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = FloatKind;
    static double const& DEFAULT_VALUE() {
        static double const v = 0.001;
        return v;
    }
    // The lower limit is above zero, so a valid value never asks for exact equality. The default
    // of 0.001 is a hundred times this minimum.
    static constexpr double MIN_VALUE() { return 1e-05; }
    static constexpr double MAX_VALUE() { return 1.0; }
};

// A difference between directions, not a length in the model: for unit normals, 0.001 corresponds
// to an angle of roughly 0.06 degrees.
struct NormalPrecision : EncoderOptionBase0<NormalPrecision> {
    static constexpr wchar_t const* KEY_TEXT = L"normalPrecision";
    static constexpr wchar_t const* LABEL_TEXT = L"Normal Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the minimal difference between normals.";
    static constexpr double ORDER = 9020;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = FloatKind;
    static double const& DEFAULT_VALUE() {
        static double const v = 0.001;
        return v;
    }
    static constexpr double MIN_VALUE() { return 1e-05; }
    static constexpr double MAX_VALUE() { return 1.0; }
};

struct TexcoordPrecision : EncoderOptionBase0<TexcoordPrecision> {
    static constexpr wchar_t const* KEY_TEXT = L"texcoordPrecision";
    static constexpr wchar_t const* LABEL_TEXT = L"Texture Coordinate Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies the minimal distance between texels.";
    static constexpr double ORDER = 9030;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = FloatKind;
    static double const& DEFAULT_VALUE() {
        static double const v = 0.0001;
        return v;
    }
    static constexpr double MIN_VALUE() { return 1e-05; }
    static constexpr double MAX_VALUE() { return 1.0; }
};

// A switch of its own, separate from the distance in VertexPrecision: turning it off leaves that
// value in place but asks for no sharing of vertex indices.
struct MergeVertices : EncoderOptionBase0<MergeVertices> {
    static constexpr wchar_t const* KEY_TEXT = L"mergeVertices";
    static constexpr wchar_t const* LABEL_TEXT = L"Merge Vertices Within Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Finds co-incidental vertices (using the precision distance) and shares their index.";
    static constexpr double ORDER = 9040;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// Pairs with NormalPrecision. Its ORDER of 9050 keeps the merge switches in the same sequence as
// the precisions: vertices, normals, texture coordinates.
struct MergeNormals : EncoderOptionBase0<MergeNormals> {
    static constexpr wchar_t const* KEY_TEXT = L"mergeNormals";
    static constexpr wchar_t const* LABEL_TEXT = L"Merge Normals Within Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Finds parallel normals (using the precision distance) and shares their index.";
    static constexpr double ORDER = 9050;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// Pairs with TexcoordPrecision, so the finer default there also decides how close two coordinates
// must be to share an index.
struct MergeTexcoords : EncoderOptionBase0<MergeTexcoords> {
    static constexpr wchar_t const* KEY_TEXT = L"mergeTexcoords";
    static constexpr wchar_t const* LABEL_TEXT = L"Merge Texture Coordinates Within Precision";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Finds identical texture coordinates (using the precision distance) and shares their index.";
    static constexpr double ORDER = 9060;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = true;
        return v;
    }
};

// Concerns whole meshes, under the key triangulateMeshes. It is off by default, yet faces with
// holes may still be triangulated through FacesWithHoles.
struct Triangulate : EncoderOptionBase0<Triangulate> {
    static constexpr wchar_t const* KEY_TEXT = L"triangulateMeshes";
    static constexpr wchar_t const* LABEL_TEXT = L"Triangulate Meshes";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Triangulate resulting meshes.";
    static constexpr double ORDER = 9070;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = BoolKind;
    static bool const& DEFAULT_VALUE() {
        static bool const v = false;
        return v;
    }
};

// Separate from Triangulate: it decides only about faces that contain holes. The default of row 0
// keeps them as holes, and FBXEncoder overrides it.
struct FacesWithHoles : EncoderOptionBase0<FacesWithHoles> {
    static constexpr wchar_t const* KEY_TEXT = L"facesWithHoles";
    static constexpr wchar_t const* LABEL_TEXT = L"Faces With Holes";
    static constexpr wchar_t const* DESCRIPTION_TEXT = L"Specifies how faces with holes should be handled during the export.";
    static constexpr double ORDER = 9080;
    static constexpr int GROUP = 2;
    static constexpr bool HIDDEN = false;
    static constexpr bool POINT3D = false;
    using Kind = EnumKind;
    static int const& DEFAULT_VALUE() {
        static int const v = 0;
        return v;
    }
    static mdrx::StringEnum const& ENUMERANTS() {
        static mdrx::StringEnum const e = makeEnum(defaultItems::FACES_WITH_HOLES);
        return e;
    }
};

} // namespace Common

// The FBX encoder's own option types: the common ones, with one description and three defaults of its own.
namespace FBXEncoder {

// An empty body inherits everything, including the key, so both types read the same map entry.
// They are still distinct types: an explicit template specialisation for the Common type does not
// apply to this one.
struct TempPath : Common::TempPath {};
struct BaseName : Common::BaseName {};
struct FileGranularity : Common::FileGranularity {};
struct MemoryBudget : Common::MemoryBudget {};
// Carries over the differing key as well, so the FBX encoder also reads this option as
// createShapeGroups.
struct InitialshapeGroups : Common::InitialshapeGroups {};
struct MeshGranularity : Common::MeshGranularity {};
struct Materials : Common::Materials {};
struct CollectTextures : Common::CollectTextures {};
struct CreateTextureAtlases : Common::CreateTextureAtlases {};
struct MaxAtlasDim : Common::MaxAtlasDim {};
struct AtlasAddWrapBorder : Common::AtlasAddWrapBorder {};
// Row 2, SET_MISSING, replaces PASS: vertices without a normal get that of their face. The static
// function hides the inherited one only for callers that name this type;
// Common::VertexNormalAction still answers 0.
struct VertexNormalAction : Common::VertexNormalAction {
    static int const& DEFAULT_VALUE() {
        static int const v = 2;
        return v;
    }
};
struct NormalsBehavior : Common::NormalsBehavior {};
struct Texcoords : Common::Texcoords {};
struct LocalOffset : Common::LocalOffset {};
struct GlobalOffset : Common::GlobalOffset {};
// Row 1, BINARY, replaces TEXT. The table from ENUMERANTS is inherited, so the number has to
// remain a row of the common FILE_TYPE table.
struct FileType : Common::FileType {
    static int const& DEFAULT_VALUE() {
        static int const v = 1;
        return v;
    }
};
// Hides the function and not DESCRIPTION_TEXT, because the inherited function reads the text of
// the Common type. DESCRIPTION_TEXT seen through this type is therefore still the common wording;
// callers get the FBX one from DESCRIPTION().
struct EmbedTextures : Common::EmbedTextures {
    static std::wstring const& DESCRIPTION() {
        static std::wstring const s(L"Embeds the textures inside the binary FBX file.");
        return s;
    }
};
struct NameDelimiter : Common::NameDelimiter {};
struct ExistingFiles : Common::ExistingFiles {};
struct WriteLog : Common::WriteLog {};
// The three precision types inherit MIN_VALUE and MAX_VALUE along with the default, so a change to
// the limits in Common applies here too.
struct VertexPrecision : Common::VertexPrecision {};
struct NormalPrecision : Common::NormalPrecision {};
struct TexcoordPrecision : Common::TexcoordPrecision {};
struct MergeVertices : Common::MergeVertices {};
struct MergeNormals : Common::MergeNormals {};
struct MergeTexcoords : Common::MergeTexcoords {};
struct Triangulate : Common::Triangulate {};
// Row 1, TRIANGULATE_FACES_WITH_HOLES, replaces PASS, so by default faces with holes are split
// into triangles while other faces keep their shape.
struct FacesWithHoles : Common::FacesWithHoles {
    static int const& DEFAULT_VALUE() {
        static int const v = 1;
        return v;
    }
};

} // namespace FBXEncoder
} // namespace EncoderOptions
