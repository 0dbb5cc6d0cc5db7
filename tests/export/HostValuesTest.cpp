// The enumerated options in the host's terms.

#include "export/HostValues.h"

#include "common/EncoderOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace EO = EncoderOptions::FBXEncoder;

// The option's values, one per enumerant.
template <typename T> std::vector<typename T::Value> values() {
    std::vector<typename T::Value> out;
    // Goes by index and asks for the id at that place, so ids need not start at 0 or be
    // contiguous. The result follows the order of the enumerants, which the expected lists below
    // rely on.
    for (size_t i = 0; i < T::ENUMERANTS().size(); ++i)
        out.push_back(static_cast<typename T::Value>(T::ENUMERANTS().getIdByIndex(i)));
    return out;
}

// Each value has its row; a value without one would throw.
TEST(HostValues, EveryEnumerantHasItsHostValue) {
    namespace M = mdrx::MeshMerging;
    namespace N = mdrx::VertexNormalProcessor;
    namespace H = mdrx::HoleProcessor;
    using Open = mdr::SimpleOutputCallbacks;
    // Comparing whole vectors checks the number of enumerants as well as their order: one added to
    // an option makes its vector longer and fails here until the list is extended. Two
    // granularities share MERGE_BY_MATERIAL, so the way back from host value to option is not
    // unique.
    std::vector<M::Action> merging;
    for (auto v : values<EO::MeshGranularity>())
        merging.push_back(hostvalues::meshMerging(v));
    EXPECT_EQ(merging, (std::vector<M::Action>{M::NONE, M::MERGE_BY_MATERIAL, M::MERGE_BY_MATERIAL}));
    std::vector<N::Action> normals;
    for (auto v : values<EO::VertexNormalAction>())
        normals.push_back(hostvalues::vertexNormals(v));
    EXPECT_EQ(normals, (std::vector<N::Action>{N::PASS, N::NONE, N::SET_MISSING, N::SET_ALL}));
    std::vector<H::Action> holes;
    for (auto v : values<EO::FacesWithHoles>())
        holes.push_back(hostvalues::holes(v));
    EXPECT_EQ(holes, (std::vector<H::Action>{H::PASS, H::TRIANGULATE_FACES_WITH_HOLES, H::DISCARD_HOLES,
                                             H::CONVERT_HOLES_TO_FACES}));
    // The first enumerant overwrites an existing file and the second leaves it alone.
    std::vector<Open::OpenMode> modes;
    for (auto v : values<EO::ExistingFiles>())
        modes.push_back(hostvalues::openMode(v));
    EXPECT_EQ(modes, (std::vector<Open::OpenMode>{Open::OPENMODE_ALWAYS, Open::OPENMODE_NEVER_OVERWRITE}));
}

} // namespace
