#include "FBXAdaptor.h"

#include "mdrx/StatusException.h"

std::wstring const FBXAdaptor::ID(L"com.talo.mdr.codecs.FBXAdaptor");
std::wstring const FBXAdaptor::NAME(L"Adaptor for FBX embedded images");
std::wstring const FBXAdaptor::DESCRIPTION(L"Creates a Stream for FBX embedded data.");

FBXAdaptor::~FBXAdaptor() = default;

std::istream* FBXAdaptor::createStream(std::shared_ptr<mdrx::URI>) const {
    throw mdrx::StatusException(mdr::STATUS_NOT_IMPLEMENTED);
}

void FBXAdaptor::destroyStream(std::istream* stream) const {
    delete stream;
}
