#pragma once

#include "mdrx/Decoder.h"

#include <string>

class FBXInterpreter;
namespace mdrx {
class GeometryBuilder;
}

// Reads an FBX file into one runtime geometry.
class FBXDecoder : public mdrx::GeometryDecoder {
public:
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;

    ~FBXDecoder() override;
    void decode(std::vector<std::shared_ptr<mdrx::Content>>& results, std::istream& stream, mdr::Cache* cache,
                std::wstring const& key, mdrx::ResolveMap const* resolveMap, std::wstring& warnings) override;

    // The compiling step after the walk: one mesh in the geometry per mesh occurrence the walk
    // gathered, with the materials of its slots. What cannot be compiled is logged, and becomes
    // a warning of the interpreter where the caller is to be told. Each mesh's builder is let go
    // of after its last occurrence, which takes over its arrays.
    static void compileInstances(FBXInterpreter& interpreter, mdrx::GeometryBuilder& geometryBuilder);
};
