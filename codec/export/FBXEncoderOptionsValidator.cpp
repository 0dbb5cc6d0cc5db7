/*
 * Turns the caller's raw FBX export options into values the encoder can work with. Input is read
 * from one attribute map and corrected values go into a separate builder, so the input itself
 * stays as it was. Because later reads still see the raw input, decisions that depend on corrected
 * values are carried in local variables from step to step. The last step combines these into flags
 * telling which options have no effect under the current choice. The name preparator is owned by
 * the validator and serves the base name check.
 */
#include "FBXEncoderOptionsValidator.h"

#include "FBXEncoder.h"

#include "../common/EncoderOptions.h"
#include "../common/OptionUtils.h"

#include <algorithm>

namespace {

namespace EO = EncoderOptions::FBXEncoder;
namespace V = EncoderOptions::Values;

// Writes an enumerated option back as its canonical value; answers the value written.
template <typename T> typename T::Value normaliseEnum(mdr::AttributeMap const& map, mdr::AttributeMapBuilder& values) {
    typename T::Value const value = common::readEnum<T>(&map);
    values.setString(T::KEY().c_str(), common::enumText<T>(value));
    return value;
}

// A missing or wrongly typed number becomes the default, while one out of range is moved to the
// nearer limit. With limits 0 and 1, an input of 7.5 passes std::max unchanged and std::min brings
// it down to 1.
template <typename T> void normalisePrecision(mdr::AttributeMap const& map, mdr::AttributeMapBuilder& values) {
    mdr::Status st = mdr::STATUS_OK;
    // The status tells a real value from a failed read, which the returned number alone could not.
    double v = map.getFloat(T::KEY().c_str(), &st);
    values.setFloat(T::KEY().c_str(),
                    st == mdr::STATUS_OK ? std::min(std::max(v, T::MIN_VALUE()), T::MAX_VALUE()) : T::DEFAULT_VALUE());
}

} // namespace

FBXEncoderOptionsValidator::~FBXEncoderOptionsValidator() = default;

// All three pointers are dereferenced without a check, so the caller must pass none of them null.
void FBXEncoderOptionsValidator::validate(mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> const& options,
                                          mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                                          std::shared_ptr<mdrx::OptionStates> const& states) {
    mdr::AttributeMap const& map = *options;
    mdr::AttributeMapBuilder& out = *values;

    // 1. A legal base name without the extension; not written when legalizing eats the extension.
    std::wstring baseName;
    if (!common::readString(&map, EO::BaseName::KEY(), baseName))
        baseName = EO::BaseName::DEFAULT_VALUE();
    std::wstring const& ext = EncoderBase<FBXEncoder>::EXTS.item(0);
    // The name is legalised together with its extension because that is the form in which it is
    // used as a file name; a change to the end then shows up in the comparison below.
    std::wstring file = namePreparator->legalized(baseName + ext, mdrx::NamePreparator::ENTITY_FILENAME);
    // The strict size test refuses a result that is nothing but the extension. If the extension is
    // ".fbx", "tower.fbx" has 9 characters, its last 4 match, and "tower" is written.
    if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
        out.setString(EO::BaseName::KEY().c_str(), file.substr(0, file.size() - ext.size()).c_str());

    // 2. Every enumerated option is written with its canonical value.
    V::FileGranularity const fileGranularity = normaliseEnum<EO::FileGranularity>(map, out);
    normaliseEnum<EO::MeshGranularity>(map, out);
    V::VertexNormals const vertexNormals = normaliseEnum<EO::VertexNormalAction>(map, out);
    normaliseEnum<EO::NormalsBehavior>(map, out);
    V::TextureCoordinates const textureCoordinates = normaliseEnum<EO::Texcoords>(map, out);
    normaliseEnum<EO::LocalOffset>(map, out);
    normaliseEnum<EO::FacesWithHoles>(map, out);
    V::FileType const fileType = normaliseEnum<EO::FileType>(map, out);
    normaliseEnum<EO::ExistingFiles>(map, out);

    // 3. A local offset only applies to files of one start shape.
    bool const perStartShape = fileGranularity == V::FileGranularity::START_SHAPE;
    // Has to come after normaliseEnum wrote the local offset above, since this write replaces that
    // value.
    if (!perStartShape)
        out.setString(EO::LocalOffset::KEY().c_str(), common::enumText<EO::LocalOffset>(V::LocalOffset::NONE));

    // 4.
    bool const noNormals = vertexNormals == V::VertexNormals::NONE;
    bool const noTexcoords = textureCoordinates == V::TextureCoordinates::NONE;
    bool const mergeVertices = common::readBoolOption<EO::MergeVertices>(&map);
    bool const mergeNormals = common::readBoolOption<EO::MergeNormals>(&map);
    bool const mergeTexcoords = common::readBoolOption<EO::MergeTexcoords>(&map);

    // 5.
    normalisePrecision<EO::VertexPrecision>(map, out);
    normalisePrecision<EO::NormalPrecision>(map, out);
    normalisePrecision<EO::TexcoordPrecision>(map, out);

    // 6.
    bool const includeMaterials = common::readBoolOption<EO::Materials>(&map);
    // Not const, like the next flag: step 8 may switch both off, and step 10 needs the result, not
    // the raw input.
    bool collectTextures = common::readBoolOption<EO::CollectTextures>(&map);
    bool createAtlases = common::readBoolOption<EO::CreateTextureAtlases>(&map);

    // 7.
    if (map.hasKey(EO::MaxAtlasDim::KEY().c_str()) &&
        map.getType(EO::MaxAtlasDim::KEY().c_str()) == mdr::Attributable::PT_INT) {
        // A number beyond a limit is clamped, not replaced by the default. With limits 100 and
        // 1000, an input of 5000 gives 1000 and 20 gives 100.
        int32_t dim = map.getInt(EO::MaxAtlasDim::KEY().c_str());
        out.setInt(EO::MaxAtlasDim::KEY().c_str(),
                   std::max(std::min(dim, EO::MaxAtlasDim::MAX_VALUE()), EO::MaxAtlasDim::MIN_VALUE()));
    } else {
        out.setInt(EO::MaxAtlasDim::KEY().c_str(), EO::MaxAtlasDim::DEFAULT_VALUE());
    }

    // 8. Embedded textures are neither collected nor put into atlases.
    bool const embedTextures = common::readBoolOption<EO::EmbedTextures>(&map);
    if (embedTextures) {
        // Written just when the input asked for it, so an option that was already off gets no
        // entry from this step.
        if (collectTextures)
            out.setBool(EO::CollectTextures::KEY().c_str(), false);
        if (createAtlases)
            out.setBool(EO::CreateTextureAtlases::KEY().c_str(), false);
        // Clearing the locals keeps the applicability rules of step 10 in line with what was
        // written to the builder.
        collectTextures = false;
        createAtlases = false;
    }

    // 9.
    bool const textFile = fileType == V::FileType::TEXT;
    bool const triangulate = common::readBoolOption<EO::Triangulate>(&map);

    // 10. Options that have no effect under the others.
    mdrx::OptionStates& s = *states;
    s.setNotApplicable(EO::MemoryBudget::KEY(), perStartShape);
    s.setNotApplicable(EO::LocalOffset::KEY(), !perStartShape);
    s.setNotApplicable(EO::MergeNormals::KEY(), noNormals);
    s.setNotApplicable(EO::MergeTexcoords::KEY(), noTexcoords);
    s.setNotApplicable(EO::VertexPrecision::KEY(), !mergeVertices);
    // A precision needs both its merge option and the data it merges: with normals merging on but
    // no normals written, it still has no effect.
    s.setNotApplicable(EO::NormalPrecision::KEY(), !mergeNormals || noNormals);
    s.setNotApplicable(EO::TexcoordPrecision::KEY(), !mergeTexcoords || noTexcoords);
    s.setNotApplicable(EO::CollectTextures::KEY(), !includeMaterials || embedTextures);
    // Atlases are built on collected textures, so embedding, which cleared collectTextures above,
    // rules them out here too.
    s.setNotApplicable(EO::CreateTextureAtlases::KEY(), !includeMaterials || !collectTextures);
    // The two atlas details depend on the whole chain of materials, collected textures and
    // atlases; one link switched off is enough to disable both.
    bool const atlasOff = !includeMaterials || !collectTextures || !createAtlases;
    s.setNotApplicable(EO::MaxAtlasDim::KEY(), atlasOff);
    s.setNotApplicable(EO::AtlasAddWrapBorder::KEY(), atlasOff);
    s.setNotApplicable(EO::EmbedTextures::KEY(), textFile);
    s.setNotApplicable(EO::FacesWithHoles::KEY(), triangulate);
}
