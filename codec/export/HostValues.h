#pragma once

#include "../common/EncoderOptions.h"

#include "mdr/Callbacks.h"
#include "mdrx/EncodePreparator.h"

// The enumerated options in the host's terms, each value by its row in a table rather than by its number.
namespace hostvalues {

mdrx::MeshMerging::Action meshMerging(EncoderOptions::Values::MeshGranularity value);
mdrx::VertexNormalProcessor::Action vertexNormals(EncoderOptions::Values::VertexNormals value);
mdrx::HoleProcessor::Action holes(EncoderOptions::Values::FacesWithHoles value);
mdr::SimpleOutputCallbacks::OpenMode openMode(EncoderOptions::Values::ExistingFiles value);

} // namespace hostvalues
