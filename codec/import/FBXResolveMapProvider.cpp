/*
 * Turns the media embedded in a binary FBX file into a resolve map, pairing a slash-normalized
 * name with a composite "fbx" URI built on the file's own URI. Factory and provider share one
 * extension test, so what the factory accepts the provider will try to scan. Names are collected
 * first and entries added afterwards; an exception from the scan passes through, so no partial map
 * is returned.
 */
#include "FBXResolveMapProvider.h"

#include "FBXUtils.h"

#include "../frame/ExtensionManagerUtils.h"
#include "../frame/Factories.h"
#include "../frame/StringUtils.h"

#include "mdr/ResolveMapBuilder.h"
#include "mdrx/MDRUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

std::wstring const FBXResolveMapProvider::ID(L"com.talo.mdr.codecs.FBXResolveMapProvider");
std::wstring const FBXResolveMapProvider::NAME(L"ResolveMapProvider for FBX embedded images");
std::wstring const FBXResolveMapProvider::DESCRIPTION(L"Resolves URIs for FBX embedded data.");

namespace {

// Only units 0 to 255 are lowered, because std::tolower is undefined for values beyond unsigned
// char. The encoder's first extension has to be lower case to match.
bool isCompatibleURI(mdrx::URI const& uri) {
    std::wstring ext = uri.getExtension();
    for (wchar_t& c : ext)
        if (c >= 0 && c <= 255)
            c = static_cast<wchar_t>(std::tolower(static_cast<int>(c)));
    return ext == EncoderBase<FBXEncoder>::EXTS.item(0);
}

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
    // Null means an unsuitable URI; a text file instead yields a map without entries.
    if (!uri || !isCompatibleURI(*uri))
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
        if (name.empty())
            continue;
        std::string n = name;
        std::replace(n.begin(), n.end(), '\\', '/');
        std::wstring const key = util::StringUtils::toUTF16FromUTF8(n);
        if (key.empty())
            continue;
        // The key gets no added slash, but the URI path starts with one: "tex\wood.png" gives key
        // "tex/wood.png" and path "/tex/wood.png".
        std::wstring const path = key.front() == L'/' ? key : L"/" + key;
        std::shared_ptr<mdrx::URI> const value =
            mdrx::URIUtils::createCompositeURI(uri, L"fbx", mdrx::URIUtils::percentEncode(path), L"", L"");
        builder->addEntry(key.c_str(), value->wstring().c_str(), 1);
    }
    return builder->createResolveMap();
}

bool FBXResolveMapProviderFactory::canHandleURI(std::shared_ptr<mdrx::URI> uri) const {
    return uri && isCompatibleURI(*uri);
}
