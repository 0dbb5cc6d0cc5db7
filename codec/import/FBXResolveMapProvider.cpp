#include "FBXResolveMapProvider.h"

#include "FBXUtils.h"

#include "../common/ExtensionManagerUtils.h"
#include "../common/FbxExtension.h"
#include "../common/StringUtils.h"

#include "mdr/ResolveMapBuilder.h"
#include "mdrx/MDRUtils.h"

#include <cstring>

std::wstring const FBXResolveMapProvider::ID(L"com.talo.mdr.codecs.FBXResolveMapProvider");
std::wstring const FBXResolveMapProvider::NAME(L"ResolveMapProvider for FBX embedded images");
std::wstring const FBXResolveMapProvider::DESCRIPTION(L"Resolves URIs for FBX embedded data.");

namespace {

// How a text FBX file begins; text files carry no embedded media the scan could read.
bool isTextFbx(std::istream& stream) {
    char head[6] = {};
    stream.seekg(0, std::ios::beg);
    stream.read(head, sizeof(head));
    // A file shorter than six bytes counts as not text and goes on to the scan.
    return stream.gcount() == static_cast<std::streamsize>(sizeof(head)) && std::memcmp(head, "; FBX ", 6) == 0;
}

} // namespace

FBXResolveMapProvider::~FBXResolveMapProvider() = default;

mdr::ResolveMap const* FBXResolveMapProvider::createResolveMap(std::shared_ptr<mdrx::URI> uri) const {
    if (!uri || !common::hasFbxExtension(*uri))
        return nullptr;
    mdrx::MDRUtils::ObjectPtr<mdr::ResolveMapBuilder> builder(mdr::ResolveMapBuilder::create());
    FBXUtils::EmbeddedNameCollector collector;
    {
        common::HostStream stream = common::ExtensionManagerUtils::createStream(uri);
        if (!isTextFbx(*stream)) {
            if (uri->isFilePath())
                FBXUtils::importToCallback(collector, util::StringUtils::toUTF8FromUTF16(uri->getPath()).c_str());
            else
                FBXUtils::importToCallback(collector, *stream);
        }
    }
    for (std::string const& name : collector.names) {
        FBXUtils::EmbeddedListing const listing = FBXUtils::listEmbeddedFile(name);
        if (listing.key.empty())
            continue;
        std::shared_ptr<mdrx::URI> const value =
            mdrx::URIUtils::createCompositeURI(uri, L"fbx", mdrx::URIUtils::percentEncode(listing.path), L"", L"");
        builder->addEntry(listing.key.c_str(), value->wstring().c_str(), 1);
    }
    return builder->createResolveMap();
}
