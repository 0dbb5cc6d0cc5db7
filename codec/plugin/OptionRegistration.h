#pragma once

#include "../common/EncoderOptions.h"

#include "mdr/AttributeMap.h"
#include "mdrx/EncodeOptionsAnnotator.h"

namespace common {

// A list of option types, in order; used only for its template arguments.
template <typename... T> struct OptionSet {};

using FBXOptionSet =
    OptionSet<EncoderOptions::FBXEncoder::TempPath, EncoderOptions::FBXEncoder::BaseName,
              EncoderOptions::FBXEncoder::FileGranularity, EncoderOptions::FBXEncoder::MemoryBudget,
              EncoderOptions::FBXEncoder::InitialshapeGroups, EncoderOptions::FBXEncoder::MeshGranularity,
              EncoderOptions::FBXEncoder::Materials, EncoderOptions::FBXEncoder::CollectTextures,
              EncoderOptions::FBXEncoder::CreateTextureAtlases, EncoderOptions::FBXEncoder::MaxAtlasDim,
              EncoderOptions::FBXEncoder::AtlasAddWrapBorder, EncoderOptions::FBXEncoder::VertexNormalAction,
              EncoderOptions::FBXEncoder::NormalsBehavior, EncoderOptions::FBXEncoder::Texcoords,
              EncoderOptions::FBXEncoder::LocalOffset, EncoderOptions::FBXEncoder::GlobalOffset,
              EncoderOptions::FBXEncoder::FileType, EncoderOptions::FBXEncoder::EmbedTextures,
              EncoderOptions::FBXEncoder::NameDelimiter, EncoderOptions::FBXEncoder::ExistingFiles,
              EncoderOptions::FBXEncoder::WriteLog, EncoderOptions::FBXEncoder::VertexPrecision,
              EncoderOptions::FBXEncoder::NormalPrecision, EncoderOptions::FBXEncoder::TexcoordPrecision,
              EncoderOptions::FBXEncoder::MergeVertices, EncoderOptions::FBXEncoder::MergeNormals,
              EncoderOptions::FBXEncoder::MergeTexcoords, EncoderOptions::FBXEncoder::Triangulate,
              EncoderOptions::FBXEncoder::FacesWithHoles>;

// The options outside the FBX set, which registration handles directly.
using CommonOptionSet = OptionSet<EncoderOptions::Common::ErrorFallback, EncoderOptions::Common::ApplicationName,
                                  EncoderOptions::Common::ApplicationVersion, EncoderOptions::Common::ApplicationString,
                                  EncoderOptions::Common::ApplicationVendor, EncoderOptions::Common::Author,
                                  EncoderOptions::Common::OutputPath>;

// Adds the 36 defaults, in table order, to a builder.
void addDefaultOptions(mdr::AttributeMapBuilder& builder);
// Annotates the seven common options, then the FBX set.
void annotateOptions(mdrx::EncodeOptionsAnnotator& annotator);

} // namespace common
