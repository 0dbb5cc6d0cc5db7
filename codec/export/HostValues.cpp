/*
 * Translates the encoder's enumerated options into the enums of the host library. Each public
 * function passes its option value and its own table to lookUp, which returns the host value of
 * the matching row. Pairing named enumerants keeps the result right even if either side renumbers
 * its enum.
 */
#include "HostValues.h"

#include <cstddef>
#include <stdexcept>

namespace hostvalues {
namespace {

namespace V = EncoderOptions::Values;

template <typename Option, typename Host> struct Row {
    Option option;
    Host host;
};

// Scans from the top, so the first matching row wins. N and the host type are deduced from the
// table, which lets a table grow without touching this function.
template <typename Option, typename Host, size_t N> Host lookUp(Row<Option, Host> const (&table)[N], Option value) {
    for (Row<Option, Host> const& row : table)
        if (row.option == value)
            return row.host;
    // The option readers give only enumerated values, and each has its row.
    throw std::logic_error("an option value without a host value");
}

// INSTANCED and PER_MATERIAL give the same host action, so the result no longer tells them apart;
// code that reuses instances has to look at the option value itself.
Row<V::MeshGranularity, mdrx::MeshMerging::Action> const MESH_MERGING[] = {
    {V::MeshGranularity::AS_GENERATED, mdrx::MeshMerging::NONE},
    {V::MeshGranularity::PER_MATERIAL, mdrx::MeshMerging::MERGE_BY_MATERIAL},
    {V::MeshGranularity::INSTANCED, mdrx::MeshMerging::MERGE_BY_MATERIAL},
};

Row<V::VertexNormals, mdrx::VertexNormalProcessor::Action> const VERTEX_NORMALS[] = {
    {V::VertexNormals::PASS, mdrx::VertexNormalProcessor::PASS},
    {V::VertexNormals::NONE, mdrx::VertexNormalProcessor::NONE},
    {V::VertexNormals::SET_MISSING, mdrx::VertexNormalProcessor::SET_MISSING},
    {V::VertexNormals::SET_ALL, mdrx::VertexNormalProcessor::SET_ALL},
};

Row<V::FacesWithHoles, mdrx::HoleProcessor::Action> const HOLES[] = {
    {V::FacesWithHoles::PASS, mdrx::HoleProcessor::PASS},
    {V::FacesWithHoles::TRIANGULATE_FACES_WITH_HOLES, mdrx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES},
    {V::FacesWithHoles::DISCARD_HOLES, mdrx::HoleProcessor::DISCARD_HOLES},
    {V::FacesWithHoles::CONVERT_HOLES_TO_FACES, mdrx::HoleProcessor::CONVERT_HOLES_TO_FACES},
};

// Under SKIP, a file that already exists comes back as a status, which MdrFbxStream logs and marks
// as skipped.
Row<V::ExistingFiles, mdr::SimpleOutputCallbacks::OpenMode> const OPEN_MODES[] = {
    {V::ExistingFiles::OVERWRITE, mdr::SimpleOutputCallbacks::OPENMODE_ALWAYS},
    {V::ExistingFiles::SKIP, mdr::SimpleOutputCallbacks::OPENMODE_NEVER_OVERWRITE},
};

} // namespace

mdrx::MeshMerging::Action meshMerging(V::MeshGranularity value) {
    return lookUp(MESH_MERGING, value);
}

mdrx::VertexNormalProcessor::Action vertexNormals(V::VertexNormals value) {
    return lookUp(VERTEX_NORMALS, value);
}

mdrx::HoleProcessor::Action holes(V::FacesWithHoles value) {
    return lookUp(HOLES, value);
}

mdr::SimpleOutputCallbacks::OpenMode openMode(V::ExistingFiles value) {
    return lookUp(OPEN_MODES, value);
}

} // namespace hostvalues
