/*
 * Declares the decoder that appends one geometry to the results and reports recoverable problems
 * through the warnings string, which a successful decode overwrites.
 */
#pragma once

#include "mdrx/Decoder.h"

#include <string>

// Reads an FBX file into one runtime geometry.
class FBXDecoder : public mdrx::GeometryDecoder {
public:
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;

    ~FBXDecoder() override;
    void decode(std::vector<std::shared_ptr<mdrx::Content>>& results, std::istream& stream, mdr::Cache* cache,
                std::wstring const& key, mdrx::ResolveMap const* resolveMap, std::wstring& warnings) override;
};
