#include "FBXDecoder.h"

#include "mdrx/StatusException.h"

std::wstring const FBXDecoder::ID(L"com.talo.mdr.codecs.FBXDecoder");
std::wstring const FBXDecoder::NAME(L"Autodesk FBX Decoder");
std::wstring const FBXDecoder::DESCRIPTION(L"Decodes geometry in the Autodesk Filmbox (FBX) format.");

FBXDecoder::~FBXDecoder() = default;

void FBXDecoder::decode(std::vector<std::shared_ptr<mdrx::Content>>&, std::istream&, mdr::Cache*, std::wstring const&,
                        mdrx::ResolveMap const*, std::wstring&) {
    throw mdrx::StatusException(mdr::STATUS_NOT_IMPLEMENTED);
}
