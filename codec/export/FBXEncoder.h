#pragma once

#include "../frame/EncoderBase.h"

class FBXEncoder;

template <> std::wstring const EncoderBase<FBXEncoder>::ID;
template <> std::wstring const EncoderBase<FBXEncoder>::NAME;
template <> std::wstring const EncoderBase<FBXEncoder>::DESCRIPTION;
template <> mdrx::FileExtensions const EncoderBase<FBXEncoder>::EXTS;
template <> char const* const EncoderBase<FBXEncoder>::ICON;

// The FBX encoder.
class FBXEncoder : public EncoderBase<FBXEncoder> {
public:
    // Exported materials are named after the host material with this suffix.
    static char const* const MATERIAL_NAME_SUFFIX;

    class MdrFbxStream;

    FBXEncoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks);
    ~FBXEncoder() override;
};
