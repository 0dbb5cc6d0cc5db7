#include "FBXEncoder.h"

#include "../frame/Icons.h"

template <> std::wstring const EncoderBase<FBXEncoder>::ID(L"com.talo.mdr.codecs.FBXEncoder");
template <> std::wstring const EncoderBase<FBXEncoder>::NAME(L"Autodesk FBX");
template <> std::wstring const
    EncoderBase<FBXEncoder>::DESCRIPTION(L"Encodes geometry into the Autodesk Filmbox (FBX) format.");
template <> mdrx::FileExtensions const EncoderBase<FBXEncoder>::EXTS(std::wstring(L".fbx"));
template <> char const* const EncoderBase<FBXEncoder>::ICON = Icons::FBX64X64_PNG;

char const* const FBXEncoder::MATERIAL_NAME_SUFFIX = "_mat";

FBXEncoder::FBXEncoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
    : EncoderBase<FBXEncoder>(id, options, callbacks) {}

FBXEncoder::~FBXEncoder() = default;
