#include "FBXResolveMapProvider.h"

#include "../frame/Factories.h"

#include "mdrx/StatusException.h"

#include <cwctype>

std::wstring const FBXResolveMapProvider::ID(L"com.talo.mdr.codecs.FBXResolveMapProvider");
std::wstring const FBXResolveMapProvider::NAME(L"ResolveMapProvider for FBX embedded images");
std::wstring const FBXResolveMapProvider::DESCRIPTION(L"Resolves URIs for FBX embedded data.");

namespace {

bool isCompatibleURI(mdrx::URI const& uri) {
    std::wstring ext = uri.getExtension();
    for (wchar_t& c : ext)
        c = static_cast<wchar_t>(std::towlower(c));
    return ext == L".fbx";
}

} // namespace

FBXResolveMapProvider::~FBXResolveMapProvider() = default;

mdr::ResolveMap const* FBXResolveMapProvider::createResolveMap(std::shared_ptr<mdrx::URI> uri) const {
    if (!uri || !isCompatibleURI(*uri))
        return nullptr;
    throw mdrx::StatusException(mdr::STATUS_NOT_IMPLEMENTED);
}

bool FBXResolveMapProviderFactory::canHandleURI(std::shared_ptr<mdrx::URI> uri) const {
    return uri && isCompatibleURI(*uri);
}
