#pragma once

// The FBX encoder's options: one type per option with its key, label,
// description and, where it has them, default, enumerants and range. The
// annotation data (order, group, hidden, 3D point) is read by the registration.

#include "mdrx/StringEnum.h"

#include <array>
#include <cstdint>
#include <string>

namespace EncoderOptions {
namespace Values {

// The values of the enumerated options, numbered as their enumerants; each option type names its own as Value.
enum class FileGranularity : int { MEMORY_BUDGET = 0, START_SHAPE = 1 };
enum class MeshGranularity : int { AS_GENERATED = 0, PER_MATERIAL = 1, INSTANCED = 2 };
enum class VertexNormals : int { PASS = 0, NONE = 1, SET_MISSING = 2, SET_ALL = 3 };
enum class NormalsIndexing : int { INDEXED = 0, SEPARATED = 1 };
enum class TextureCoordinates : int { NONE = 0, FIRST = 1, ALL = 2 };
enum class LocalOffset : int {
    NONE = 0,
    MODEL_CENTROID = 1,
    MODEL_CENTROID_BOTTOM = 2,
    SHAPE_CENTROID = 3,
    SHAPE_CENTROID_BOTTOM = 4
};
enum class FileType : int { TEXT = 0, BINARY = 1 };
enum class ExistingFiles : int { OVERWRITE = 0, SKIP = 1 };
enum class FacesWithHoles : int {
    PASS = 0,
    TRIANGULATE_FACES_WITH_HOLES = 1,
    DISCARD_HOLES = 2,
    CONVERT_HOLES_TO_FACES = 3
};

} // namespace Values

namespace {
namespace defaultItems {

// One enumerant: the value's number and name, and its description.
#define MDR_ENUMERANT(Enum, Name, Description)                                                                         \
    { static_cast<int>(Values::Enum::Name), L"" #Name, Description }

mdrx::StringEnum::PodItem const FILE_GRANULARITY[] = {
    MDR_ENUMERANT(FileGranularity, MEMORY_BUDGET, L"One file as long as Memory Budget is not exceeded"),
    MDR_ENUMERANT(FileGranularity, START_SHAPE, L"One file per start shape"),
};
mdrx::StringEnum::PodItem const MESH_GRANULARITY[] = {
    MDR_ENUMERANT(MeshGranularity, AS_GENERATED, L"Do not merge any meshes"),
    MDR_ENUMERANT(MeshGranularity, PER_MATERIAL, L"Merge meshes by material"),
    MDR_ENUMERANT(MeshGranularity, INSTANCED, L"Reuse asset instances, merge generated meshes by material"),
};
mdrx::StringEnum::PodItem const VERTEX_NORMALS[] = {
    MDR_ENUMERANT(VertexNormals, PASS, L"Write vertex normals"),
    MDR_ENUMERANT(VertexNormals, NONE, L"Do not write any vertex normals"),
    MDR_ENUMERANT(VertexNormals, SET_MISSING, L"Write face normal if vertex normal is missing"),
    MDR_ENUMERANT(VertexNormals, SET_ALL, L"Always write face normal"),
};
mdrx::StringEnum::PodItem const NORMALS_BEHAVIOR[] = {
    MDR_ENUMERANT(NormalsIndexing, INDEXED, L"Allow shared normals"),
    MDR_ENUMERANT(NormalsIndexing, SEPARATED, L"Force separated normals"),
};
mdrx::StringEnum::PodItem const TEXCOORDS[] = {
    MDR_ENUMERANT(TextureCoordinates, NONE, L"Do not write any UVs"),
    MDR_ENUMERANT(TextureCoordinates, FIRST, L"Only write first layer of UVs"),
    MDR_ENUMERANT(TextureCoordinates, ALL, L"Write all UV layers"),
};
mdrx::StringEnum::PodItem const LOCAL_OFFSET[] = {
    MDR_ENUMERANT(LocalOffset, NONE, L"None"),
    MDR_ENUMERANT(LocalOffset, MODEL_CENTROID, L"Model Centroid"),
    MDR_ENUMERANT(LocalOffset, MODEL_CENTROID_BOTTOM, L"Model Centroid Bottom"),
    MDR_ENUMERANT(LocalOffset, SHAPE_CENTROID, L"Shape Centroid"),
    MDR_ENUMERANT(LocalOffset, SHAPE_CENTROID_BOTTOM, L"Shape Centroid Bottom"),
};
mdrx::StringEnum::PodItem const FILE_TYPE[] = {
    MDR_ENUMERANT(FileType, TEXT, L"Text"),
    MDR_ENUMERANT(FileType, BINARY, L"Binary"),
};
mdrx::StringEnum::PodItem const EXISTING_FILES[] = {
    MDR_ENUMERANT(ExistingFiles, OVERWRITE, L"Overwrite existing files"),
    MDR_ENUMERANT(ExistingFiles, SKIP, L"Skip existing files"),
};
mdrx::StringEnum::PodItem const FACES_WITH_HOLES[] = {
    MDR_ENUMERANT(FacesWithHoles, PASS, L"Write as holes"),
    MDR_ENUMERANT(FacesWithHoles, TRIANGULATE_FACES_WITH_HOLES, L"Triangulate faces with holes"),
    MDR_ENUMERANT(FacesWithHoles, DISCARD_HOLES, L"Discard holes"),
    MDR_ENUMERANT(FacesWithHoles, CONVERT_HOLES_TO_FACES, L"Convert holes to faces"),
};

#undef MDR_ENUMERANT

} // namespace defaultItems
} // namespace

// Kinds of option values, as they stand in an option map.
struct BoolKind {};
struct IntKind {};
struct FloatKind {};
struct StringKind {};
struct EnumKind {};
struct FloatArrayKind {};

template <typename T> struct EncoderOptionBase0 {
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

template <size_t N> mdrx::StringEnum makeEnum(mdrx::StringEnum::PodItem const (&items)[N]) {
    mdrx::StringEnum e(N);
    e.init(items);
    return e;
}

namespace Common {

namespace Groups {
std::wstring const& S_GENERAL();
std::wstring const& S_GRANULARITY();
std::wstring const& S_GEOMETRY();
std::wstring const& S_MATERIAL();
std::wstring const& S_TEXTURE();
std::wstring const& S_ADVANCED();
std::wstring const& S_LAYER();
mdrx::StringEnum const& getEnum();
} // namespace Groups

using Double3 = std::array<double, 3>;

// One option type: its texts and annotation data, then its default (and enumerants or range).
#define MDR_OPTION(Name, Key, Label, Description, Order, Group, Hidden, Point3D)                                       \
    struct Name : EncoderOptionBase0<Name> {                                                                           \
        static constexpr wchar_t const* KEY_TEXT = Key;                                                                \
        static constexpr wchar_t const* LABEL_TEXT = Label;                                                            \
        static constexpr wchar_t const* DESCRIPTION_TEXT = Description;                                                \
        static constexpr double ORDER = Order;                                                                         \
        static constexpr int GROUP = Group;                                                                            \
        static constexpr bool HIDDEN = Hidden;                                                                         \
        static constexpr bool POINT3D = Point3D;

#define MDR_OPTION_DEFAULT(KindTag, Type, Init)                                                                        \
    using Kind = KindTag;                                                                                              \
    static Type const& DEFAULT_VALUE() {                                                                               \
        static Type const v Init;                                                                                      \
        return v;                                                                                                      \
    }

#define MDR_OPTION_ENUM(Table, ValueType, DefaultValue)                                                                \
    using Kind = EnumKind;                                                                                             \
    using Value = Values::ValueType;                                                                                   \
    static constexpr Value DEFAULT_VALUE() {                                                                           \
        return Value::DefaultValue;                                                                                    \
    }                                                                                                                  \
    static mdrx::StringEnum const& ENUMERANTS() {                                                                      \
        static mdrx::StringEnum const e = makeEnum(defaultItems::Table);                                               \
        return e;                                                                                                      \
    }

#define MDR_OPTION_RANGE(Type, Min, Max)                                                                               \
    static constexpr Type MIN_VALUE() {                                                                                \
        return Min;                                                                                                    \
    }                                                                                                                  \
    static constexpr Type MAX_VALUE() {                                                                                \
        return Max;                                                                                                    \
    }

// clang-format off
MDR_OPTION(ErrorFallback, L"errorFallback", L"Error Fallback",
           L"Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
           1020, 0, true, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(ApplicationName, L"applicationName", L"Application Name",
           L"Name of application.",
           0.101, 0, true, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(ApplicationVersion, L"applicationVersion", L"Application Version",
           L"Version of application.",
           0.102, 0, true, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(ApplicationString, L"applicationString", L"Application",
           L"Name and version of application.",
           0.103, 0, true, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(ApplicationVendor, L"applicationVendor", L"Application Vendor",
           L"Vendor of application.",
           0.104, 0, true, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(Author, L"author", L"Author",
           L"Author of data.",
           0.11, 0, true, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(OutputPath, L"outputPath", L"Output Path",
           L"Path to the output location.",
           0.201, 0, false, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(TempPath, L"tempPath", L"Temp Path",
           L"Path for temporary files.",
           0.202, 0, false, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L""))
};

MDR_OPTION(BaseName, L"baseName", L"Base Name",
           L"The base name for all files.",
           1010, 0, false, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L"base_name"))
};

MDR_OPTION(FileGranularity, L"fileGranularity", L"File Granularity",
           L"Specifies the partition of the generated geometry into files.",
           3010, 1, false, false)
    MDR_OPTION_ENUM(FILE_GRANULARITY, FileGranularity, MEMORY_BUDGET)
};

MDR_OPTION(MemoryBudget, L"memoryBudget", L"Memory Budget (MBytes)",
           L"Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is measured on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input shape.",
           3020, 1, false, false)
    MDR_OPTION_DEFAULT(IntKind, int32_t, {500})
};

MDR_OPTION(InitialshapeGroups, L"createShapeGroups", L"Create Shape Groups",
           L"Create a group/transformation node per shape. Note that generated geometry is only merged inside a shape if enabled.",
           3030, 1, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {false})
};

MDR_OPTION(MeshGranularity, L"meshGranularity", L"Mesh Granularity",
           L"Specifies the processing of meshes.",
           3040, 1, false, false)
    MDR_OPTION_ENUM(MESH_GRANULARITY, MeshGranularity, INSTANCED)
};

MDR_OPTION(Materials, L"includeMaterials", L"Include Materials",
           L"Exports material definitions (e.g. color, textures, ...).",
           4010, 3, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(CollectTextures, L"collectTextures", L"Collect Textures",
           L"Collects all used textures and copies them into the target folder. All texture references are adjusted accordingly.",
           4020, 4, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(CreateTextureAtlases, L"createTextureAtlases", L"Create Texture Atlases",
           L"Creates texture atlases which combine a set of textures into one, thus reducing the number of textures and materials. All textures except COLORMAPs are removed.",
           4030, 4, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {false})
};

MDR_OPTION(MaxAtlasDim, L"maxAtlasDim", L"Texture Atlas Max Dimension (2^n)",
           L"Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 Atlas.",
           4040, 4, false, false)
    MDR_OPTION_DEFAULT(IntKind, int32_t, {11})
    MDR_OPTION_RANGE(int32_t, 4, 16)
};

MDR_OPTION(AtlasAddWrapBorder, L"atlasAddWrapBorder", L"Texture Atlas Border",
           L"Add a border of clamped pixels to protect against wrap mode bleeding.",
           4060, 4, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(VertexNormalAction, L"vertexNormals", L"Vertex Normals",
           L"Controls the export of vertex normals.",
           5020, 2, false, false)
    MDR_OPTION_ENUM(VERTEX_NORMALS, VertexNormals, PASS)
};

MDR_OPTION(NormalsBehavior, L"normalsIndexing", L"Normals Indexing",
           L"Choose indexed (shared) or separated normals per face vertex.",
           5030, 2, false, false)
    MDR_OPTION_ENUM(NORMALS_BEHAVIOR, NormalsIndexing, INDEXED)
};

MDR_OPTION(Texcoords, L"textureCoordinates", L"Texture Coordinates",
           L"Choose which - if any - texture coordinate layers to export.",
           5040, 2, false, false)
    MDR_OPTION_ENUM(TEXCOORDS, TextureCoordinates, ALL)
};

MDR_OPTION(LocalOffset, L"localOffset", L"Local Offset",
           L"Local (= per shape or model) offset for exported geometry.",
           7010, 2, false, false)
    MDR_OPTION_ENUM(LOCAL_OFFSET, LocalOffset, NONE)
};

MDR_OPTION(GlobalOffset, L"globalOffset", L"Global Offset",
           L"Global (= for all shapes/models) offset for exported geometry.",
           7020, 2, false, true)
    MDR_OPTION_DEFAULT(FloatArrayKind, Double3, {}) // (0, 0, 0)
};

MDR_OPTION(FileType, L"fileType", L"File Type",
           L"Specifies geometry file type.",
           7030, 5, false, false)
    MDR_OPTION_ENUM(FILE_TYPE, FileType, TEXT)
};

MDR_OPTION(EmbedTextures, L"embedTextures", L"Embed Textures",
           L"Embeds the textures inside the exported file.",
           7050, 5, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {false})
};

MDR_OPTION(NameDelimiter, L"shapeNameDelimiter", L"Shape Name Delimiter",
           L"Delimiting character for resolution of shape name clashes.",
           7060, 5, false, false)
    MDR_OPTION_DEFAULT(StringKind, std::wstring, (L"_"))
};

MDR_OPTION(ExistingFiles, L"existingFiles", L"Existing Files",
           L"Specifies how files should be written during the export run. The log file will be written anyways.",
           7100, 5, false, false)
    MDR_OPTION_ENUM(EXISTING_FILES, ExistingFiles, OVERWRITE)
};

MDR_OPTION(WriteLog, L"writeLog", L"Write Log",
           L"Write log file with statistics about this export session.",
           7005, 5, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {false})
};

MDR_OPTION(VertexPrecision, L"vertexPrecision", L"Vertex Precision",
           L"Specifies the minimal distance between vertices.",
           9010, 2, false, false)
    MDR_OPTION_DEFAULT(FloatKind, double, {0.001})
    MDR_OPTION_RANGE(double, 1e-05, 1.0)
};

MDR_OPTION(NormalPrecision, L"normalPrecision", L"Normal Precision",
           L"Specifies the minimal difference between normals.",
           9020, 2, false, false)
    MDR_OPTION_DEFAULT(FloatKind, double, {0.001})
    MDR_OPTION_RANGE(double, 1e-05, 1.0)
};

MDR_OPTION(TexcoordPrecision, L"texcoordPrecision", L"Texture Coordinate Precision",
           L"Specifies the minimal distance between texels.",
           9030, 2, false, false)
    MDR_OPTION_DEFAULT(FloatKind, double, {0.0001})
    MDR_OPTION_RANGE(double, 1e-05, 1.0)
};

MDR_OPTION(MergeVertices, L"mergeVertices", L"Merge Vertices Within Precision",
           L"Finds co-incidental vertices (using the precision distance) and shares their index.",
           9040, 2, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(MergeNormals, L"mergeNormals", L"Merge Normals Within Precision",
           L"Finds parallel normals (using the precision distance) and shares their index.",
           9050, 2, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(MergeTexcoords, L"mergeTexcoords", L"Merge Texture Coordinates Within Precision",
           L"Finds identical texture coordinates (using the precision distance) and shares their index.",
           9060, 2, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {true})
};

MDR_OPTION(Triangulate, L"triangulateMeshes", L"Triangulate Meshes",
           L"Triangulate resulting meshes.",
           9070, 2, false, false)
    MDR_OPTION_DEFAULT(BoolKind, bool, {false})
};

MDR_OPTION(FacesWithHoles, L"facesWithHoles", L"Faces With Holes",
           L"Specifies how faces with holes should be handled during the export.",
           9080, 2, false, false)
    MDR_OPTION_ENUM(FACES_WITH_HOLES, FacesWithHoles, PASS)
};
// clang-format on

#undef MDR_OPTION
#undef MDR_OPTION_DEFAULT
#undef MDR_OPTION_ENUM
#undef MDR_OPTION_RANGE

} // namespace Common

// The FBX encoder's own option types: the common ones, with one description and three defaults of its own.
namespace FBXEncoder {

struct TempPath : Common::TempPath {};
struct BaseName : Common::BaseName {};
struct FileGranularity : Common::FileGranularity {};
struct MemoryBudget : Common::MemoryBudget {};
struct InitialshapeGroups : Common::InitialshapeGroups {};
struct MeshGranularity : Common::MeshGranularity {};
struct Materials : Common::Materials {};
struct CollectTextures : Common::CollectTextures {};
struct CreateTextureAtlases : Common::CreateTextureAtlases {};
struct MaxAtlasDim : Common::MaxAtlasDim {};
struct AtlasAddWrapBorder : Common::AtlasAddWrapBorder {};
struct VertexNormalAction : Common::VertexNormalAction {
    static constexpr Value DEFAULT_VALUE() { return Value::SET_MISSING; }
};
struct NormalsBehavior : Common::NormalsBehavior {};
struct Texcoords : Common::Texcoords {};
struct LocalOffset : Common::LocalOffset {};
struct GlobalOffset : Common::GlobalOffset {};
struct FileType : Common::FileType {
    static constexpr Value DEFAULT_VALUE() { return Value::BINARY; }
};
struct EmbedTextures : Common::EmbedTextures {
    static std::wstring const& DESCRIPTION() {
        static std::wstring const s(L"Embeds the textures inside the binary FBX file.");
        return s;
    }
};
struct NameDelimiter : Common::NameDelimiter {};
struct ExistingFiles : Common::ExistingFiles {};
struct WriteLog : Common::WriteLog {};
struct VertexPrecision : Common::VertexPrecision {};
struct NormalPrecision : Common::NormalPrecision {};
struct TexcoordPrecision : Common::TexcoordPrecision {};
struct MergeVertices : Common::MergeVertices {};
struct MergeNormals : Common::MergeNormals {};
struct MergeTexcoords : Common::MergeTexcoords {};
struct Triangulate : Common::Triangulate {};
struct FacesWithHoles : Common::FacesWithHoles {
    static constexpr Value DEFAULT_VALUE() { return Value::TRIANGULATE_FACES_WITH_HOLES; }
};

} // namespace FBXEncoder
} // namespace EncoderOptions
