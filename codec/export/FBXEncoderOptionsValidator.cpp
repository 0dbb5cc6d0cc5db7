#include "FBXEncoderOptionsValidator.h"

#include "FBXEncoder.h"

#include "../common/EncoderOptions.h"
#include "../common/OptionUtils.h"

#include <algorithm>

namespace {

namespace EO = EncoderOptions::FBXEncoder;

// Writes an enumerated option back as its canonical value; answers the id written.
template <typename T>
int normaliseEnum(mdr::AttributeMap const& map, mdr::AttributeMapBuilder& values, int fallbackId) {
    int id = common::readEnumId<T>(&map, fallbackId);
    values.setString(T::KEY().c_str(), T::ENUMERANTS().getCValueById(id));
    return id;
}

template <typename T>
void normalisePrecision(mdr::AttributeMap const& map, mdr::AttributeMapBuilder& values, double fallback) {
    mdr::Status st = mdr::STATUS_OK;
    double v = map.getFloat(T::KEY().c_str(), &st);
    values.setFloat(T::KEY().c_str(),
                    st == mdr::STATUS_OK ? std::min(std::max(v, T::MIN_VALUE()), T::MAX_VALUE()) : fallback);
}

int const MEMORY_BUDGET = 0;
int const START_SHAPE = 1;
int const INSTANCED = 2;
int const SET_MISSING = 2;
int const INDEXED = 0;
int const ALL = 2;
int const NONE = 0;
int const TRIANGULATE_FACES_WITH_HOLES = 1;
int const BINARY = 1;
int const OVERWRITE = 0;
int const NORMALS_NONE = 1;
int const TEXCOORDS_NONE = 0;
int const TEXT = 0;

} // namespace

FBXEncoderOptionsValidator::~FBXEncoderOptionsValidator() = default;

void FBXEncoderOptionsValidator::validate(mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> const& options,
                                          mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                                          std::shared_ptr<mdrx::OptionStates> const& states) {
    mdr::AttributeMap const& map = *options;
    mdr::AttributeMapBuilder& out = *values;

    // 1. A legal base name without the extension; not written when legalizing eats the extension.
    std::wstring baseName;
    if (!common::readString(&map, EO::BaseName::KEY(), baseName))
        baseName = L"base_name";
    std::wstring const& ext = EncoderBase<FBXEncoder>::EXTS.item(0);
    std::wstring file = namePreparator->legalized(baseName + ext, mdrx::NamePreparator::ENTITY_FILENAME);
    if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
        out.setString(EO::BaseName::KEY().c_str(), file.substr(0, file.size() - ext.size()).c_str());

    // 2. Every enumerated option is written with its canonical value.
    int const fileGranularity = normaliseEnum<EO::FileGranularity>(map, out, MEMORY_BUDGET);
    normaliseEnum<EO::MeshGranularity>(map, out, INSTANCED);
    normaliseEnum<EO::VertexNormalAction>(map, out, SET_MISSING);
    normaliseEnum<EO::NormalsBehavior>(map, out, INDEXED);
    normaliseEnum<EO::Texcoords>(map, out, ALL);
    normaliseEnum<EO::LocalOffset>(map, out, NONE);
    normaliseEnum<EO::FacesWithHoles>(map, out, TRIANGULATE_FACES_WITH_HOLES);
    normaliseEnum<EO::FileType>(map, out, BINARY);
    normaliseEnum<EO::ExistingFiles>(map, out, OVERWRITE);

    // 3. A local offset only applies to files of one start shape.
    bool const perStartShape = fileGranularity == START_SHAPE;
    if (!perStartShape)
        out.setString(EO::LocalOffset::KEY().c_str(), EO::LocalOffset::ENUMERANTS().getCValueById(NONE));

    // 4.
    bool const noNormals = common::readEnumId<EO::VertexNormalAction>(&map, SET_MISSING) == NORMALS_NONE;
    bool const noTexcoords = common::readEnumId<EO::Texcoords>(&map, ALL) == TEXCOORDS_NONE;
    bool const mergeVertices = common::readBool(&map, EO::MergeVertices::KEY(), true);
    bool const mergeNormals = common::readBool(&map, EO::MergeNormals::KEY(), true);
    bool const mergeTexcoords = common::readBool(&map, EO::MergeTexcoords::KEY(), true);

    // 5.
    normalisePrecision<EO::VertexPrecision>(map, out, 0.001);
    normalisePrecision<EO::NormalPrecision>(map, out, 0.001);
    normalisePrecision<EO::TexcoordPrecision>(map, out, 0.0001);

    // 6.
    bool const includeMaterials = common::readBool(&map, EO::Materials::KEY(), true);
    bool collectTextures = common::readBool(&map, EO::CollectTextures::KEY(), true);
    bool createAtlases = common::readBool(&map, EO::CreateTextureAtlases::KEY(), false);

    // 7.
    if (map.hasKey(EO::MaxAtlasDim::KEY().c_str()) &&
        map.getType(EO::MaxAtlasDim::KEY().c_str()) == mdr::Attributable::PT_INT) {
        int32_t dim = map.getInt(EO::MaxAtlasDim::KEY().c_str());
        out.setInt(EO::MaxAtlasDim::KEY().c_str(),
                   std::max(std::min(dim, EO::MaxAtlasDim::MAX_VALUE()), EO::MaxAtlasDim::MIN_VALUE()));
    } else {
        out.setInt(EO::MaxAtlasDim::KEY().c_str(), 11);
    }

    // 8. Embedded textures are neither collected nor put into atlases.
    bool const embedTextures = common::readBool(&map, EO::EmbedTextures::KEY(), false);
    if (embedTextures) {
        if (collectTextures)
            out.setBool(EO::CollectTextures::KEY().c_str(), false);
        if (createAtlases)
            out.setBool(EO::CreateTextureAtlases::KEY().c_str(), false);
        collectTextures = false;
        createAtlases = false;
    }

    // 9.
    bool const textFile = common::readEnumId<EO::FileType>(&map, BINARY) == TEXT;
    bool const triangulate = common::readBool(&map, EO::Triangulate::KEY(), false);

    // 10. Options that have no effect under the others.
    mdrx::OptionStates& s = *states;
    s.setNotApplicable(EO::MemoryBudget::KEY(), perStartShape);
    s.setNotApplicable(EO::LocalOffset::KEY(), !perStartShape);
    s.setNotApplicable(EO::MergeNormals::KEY(), noNormals);
    s.setNotApplicable(EO::MergeTexcoords::KEY(), noTexcoords);
    s.setNotApplicable(EO::VertexPrecision::KEY(), !mergeVertices);
    s.setNotApplicable(EO::NormalPrecision::KEY(), !mergeNormals || noNormals);
    s.setNotApplicable(EO::TexcoordPrecision::KEY(), !mergeTexcoords || noTexcoords);
    s.setNotApplicable(EO::CollectTextures::KEY(), !includeMaterials || embedTextures);
    s.setNotApplicable(EO::CreateTextureAtlases::KEY(), !includeMaterials || !collectTextures);
    bool const atlasOff = !includeMaterials || !collectTextures || !createAtlases;
    s.setNotApplicable(EO::MaxAtlasDim::KEY(), atlasOff);
    s.setNotApplicable(EO::AtlasAddWrapBorder::KEY(), atlasOff);
    s.setNotApplicable(EO::EmbedTextures::KEY(), textFile);
    s.setNotApplicable(EO::FacesWithHoles::KEY(), triangulate);
}
