#pragma once

#include "ElementTree.h"

#include <string>
#include <vector>

namespace fbxsdk {
class FbxMesh;
}

namespace fbxsdk::reader {

// Fills a mesh from a Geometry "Mesh" record: control points, polygons (the last corner of each
// stored as ~index), layer elements in any mapping and reference mode, and the layers that list
// them. Corners naming a control point that does not exist take control point 0 (with a
// warning) when the mesh has any.
class ArrayDecoder;

// One decoder serves all the meshes of a file: its inflater and buffers are reused.
class MeshReader {
public:
    MeshReader(const ElementTree& tree, ArrayDecoder& decoder, std::vector<std::string>& warnings)
        : mTree(tree), mDecoder(decoder), mWarnings(warnings) {}
    // False, with the reason in `error`, when an array cannot be decoded or given its memory.
    bool Read(const Element& geometry, FbxMesh& mesh, std::string& error);
    // The last Read failed for want of memory.
    bool OutOfMemory() const { return mOutOfMemory; }

private:
    bool ReadMesh(const Element& geometry, FbxMesh& mesh, std::string& error);

    const ElementTree& mTree;
    ArrayDecoder& mDecoder;
    std::vector<std::string>& mWarnings;
    bool mOutOfMemory = false;
};

} // namespace fbxsdk::reader
