/*
 * Turns the keys of a resolve map into open streams, decoded textures and decoded geometries.
 * resolveTexture and resolveGeometry first resolve the key to a URI, then ask the cache, and on a
 * miss open the URI with openStream, decode what it holds and insert the result. The cache is
 * addressed by the URI and not by the key, so two keys that resolve to one URI share an entry.
 * Both the cache and the warnings string may be null. Most failures leave as a StatusException,
 * while an image above the size limit gives a null texture and a warning.
 */
#include "mdrx/DataBackend.h"

#include "mdrx/Decoder.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/ResolveMapProvider.h"
#include "mdrx/StatusException.h"
#include "mdrx/TextureReader.h"

#include "Internal.h"
#include "codecs/ImageCodecs.h"

#include <exception>
#include <set>

namespace mdrx {
namespace DataBackend {
namespace {

// Warning lines are joined by newlines, as the host's builders do.
void appendWarnings(std::wstring* warnings, std::wstring const& text) {
    if (warnings == nullptr || text.empty())
        return;
    if (!warnings->empty() && warnings->back() != L'\n')
        *warnings += L'\n';
    *warnings += text;
}

// The deleter holds the adaptor, which therefore lives until the stream has gone back to it. A
// shared_ptr made with a deleter runs it for a null pointer too, hence the test inside. A null or
// failed stream is reported as STATUS_COULD_NOT_OPEN_FILE, which openStream does not retry.
std::shared_ptr<std::istream> openWith(std::shared_ptr<URI> const& uri) {
    std::shared_ptr<StreamAdaptor> adaptor = ExtensionManager::instance().getStreamAdaptor(uri);
    std::shared_ptr<std::istream> stream(adaptor->createStream(uri), [adaptor](std::istream* s) {
        if (s != nullptr)
            adaptor->destroyStream(s);
    });
    if (!stream || !stream->good())
        throw StatusException(mdr::STATUS_COULD_NOT_OPEN_FILE, "cannot open " + uri->str());
    return stream;
}

// Lowers A to Z and leaves other characters alone, so the result does not depend on the locale:
// ".JPG" becomes ".jpg".
std::wstring lowerExtension(URI const& uri) {
    std::wstring ext = uri.getExtension();
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return ext;
}

// A texture whose name promises the other image type is read all the same, with a warning.
void checkImageType(std::vector<uint8_t> const& bytes, URI const& uri, std::wstring* warnings) {
    // The size is tested first, so data shorter than four bytes counts as not PNG. An extension
    // other than .png, .jpg and .jpeg gives no warning below.
    bool png = bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    std::wstring ext = lowerExtension(uri);
    bool jpgName = ext == L".jpg" || ext == L".jpeg";
    if ((ext == L".png" && !png) || (jpgName && png))
        appendWarnings(warnings, L"texture '" + uri.wstring() + L"' is named " + ext + L" but holds " +
                                     (png ? L"PNG" : L"JPEG") + L" data");
}

// Here `what` serves the error text alone, for example "texture key '...' resolves to no valid
// URI".
std::shared_ptr<URI> resolvedURI(mdr::ResolveMap const* map, std::wstring const& key, char const* what) {
    std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(map, key);
    if (!uri->isValid())
        throw StatusException(mdr::STATUS_INVALID_URI,
                              std::string(what) + " key '" + detail::toUTF8(key) + "' resolves to no valid URI");
    return uri;
}

// The caller owns the result. The new extension stays with the unique_ptr until the cast has
// succeeded, so one of the wrong type is destroyed here and null is returned.
template <typename T> T* createExtension(ExtensionFactory* factory) {
    std::unique_ptr<Extension> ext(factory->create());
    auto* typed = dynamic_cast<T*>(ext.get());
    if (typed != nullptr)
        ext.release();
    return typed;
}

// The caller's entries, then the provider's entries for the asset anchored to its key; a key
// the caller's map holds keeps the caller's URI.
MDRUtils::ObjectPtr<ResolveMap const> decoderMap(mdr::ResolveMap const* map, std::wstring const& key,
                                                 std::shared_ptr<URI> const& uri, std::wstring* warnings) {
    std::vector<ResolveMap::Entry> entries;
    // Keys already taken. The caller's entries are added first, and an insert that finds its key
    // present adds no entry; that is what gives them precedence.
    std::set<std::wstring> seen;
    if (map != nullptr) {
        size_t count = 0;
        wchar_t const* const* keys = map->getKeys(&count);
        for (size_t i = 0; keys != nullptr && i < count; ++i) {
            wchar_t const* value = map->getString(keys[i]);
            // The value is tested before the insert, so a key without a string value is not marked
            // as taken and the provider can still supply it.
            if (keys[i] != nullptr && value != nullptr && seen.insert(keys[i]).second)
                entries.emplace_back(keys[i], value);
        }
    }
    ExtensionFactory* factory = ExtensionManager::instance().findFactoryFor(Extension::ET_RESOLVEMAP_PROVIDER, uri);
    if (factory != nullptr) {
        // A file the provider cannot list is left to the decoder to judge.
        try {
            std::unique_ptr<ResolveMapProvider> provider(createExtension<ResolveMapProvider>(factory));
            MDRUtils::ObjectPtr<mdr::ResolveMap const> embedded(provider ? provider->createResolveMap(uri) : nullptr);
            size_t count = 0;
            wchar_t const* const* keys = embedded ? embedded->getKeys(&count) : nullptr;
            for (size_t i = 0; keys != nullptr && i < count; ++i) {
                wchar_t const* value = embedded->getString(keys[i]);
                // The provider's keys are relative to the asset, so they are anchored before they
                // are compared with the caller's.
                std::wstring anchored = ResolveMap::anchorEmbeddedKey(key, keys[i]);
                if (value != nullptr && seen.insert(anchored).second)
                    entries.emplace_back(anchored, value);
            }
        } catch (std::exception const& e) {
            // A failure here costs a warning and not the geometry; the caller's entries, and those
            // the provider gave before it failed, stay in the map.
            appendWarnings(warnings, L"cannot list the embedded files of '" + uri->wstring() + L"': " +
                                         detail::fromUTF8(e.what()));
        }
    }
    return MDRUtils::ObjectPtr<ResolveMap const>(ResolveMap::create(std::move(entries)));
}

} // namespace

std::shared_ptr<std::istream> openStream(std::shared_ptr<URI> const& uri) {
    if (!uri || !uri->isValid())
        throw StatusException(mdr::STATUS_INVALID_URI, "invalid URI '" + (uri ? uri->str() : std::string()) + "'");
    try {
        return openWith(uri);
    } catch (StatusException const& e) {
        // A provider writes "/name" for an embedded "name"; a name of its own beginning with '/'
        // is then reached without the provider's '/'.
        std::wstring path = uri->getPath();
        // The retry is for embedded files alone: the URI must have a nested URI and its path must
        // start with '/'. Any other failure goes on unchanged.
        if (e.getStatus() != mdr::STATUS_FILE_NOT_FOUND || !uri->getNestedURI() || path.empty() || path[0] != L'/')
            throw;
        // Kept because a plain throw inside the inner handler would rethrow the second exception.
        // When neither path is found, the caller gets the error for the URI it asked for; a second
        // failure of another kind is reported as itself.
        std::exception_ptr first = std::current_exception();
        std::shared_ptr<URI> other =
            URIUtils::createCompositeURI(uri->getNestedURI(), uri->getScheme(), URIUtils::percentEncode(path.substr(1)),
                                         uri->getQuery(), uri->getFragment());
        try {
            return openWith(other);
        } catch (StatusException const& again) {
            if (again.getStatus() == mdr::STATUS_FILE_NOT_FOUND)
                std::rethrow_exception(first);
            throw;
        }
    }
}

std::shared_ptr<Texture> resolveTexture(mdr::Cache* cache, std::wstring const& key, mdr::ResolveMap const* map,
                                        std::wstring* warnings) {
    std::shared_ptr<URI> uri = resolvedURI(map, key, "texture");
    // An entry that is not a Texture fails the cast and is treated as a miss. A hit returns before
    // the image type is checked, so that warning comes with the loading call and not with later
    // hits.
    if (cache != nullptr)
        if (auto cached = std::dynamic_pointer_cast<Texture>(cache->get(mdr::CT_TEXTURE, uri->wstring().c_str())))
            return cached;
    std::shared_ptr<std::istream> stream = openStream(uri);
    std::vector<uint8_t> bytes;
    if (!detail::readAll(*stream, bytes))
        throw StatusException(mdr::STATUS_FILE_READ_FAILED, "cannot read " + uri->str());
    // The bytes are all in memory by now, so the source is released before the decoding starts.
    stream.reset();
    std::shared_ptr<Texture> texture;
    try {
        texture = TextureReader::decode(bytes, uri);
    } catch (detail::ImageTooLarge const& e) {
        appendWarnings(warnings, L"texture '" + uri->wstring() + L"' not read: " + std::to_wstring(e.width) + L" x " +
                                     std::to_wstring(e.height) + L" pixels take " + std::to_wstring(e.bytes) +
                                     L" bytes decoded, above the host's limit of " + std::to_wstring(e.limit) +
                                     L" bytes");
        // Nothing is cached in this case, so the next request for the texture reads it and warns
        // again.
        return nullptr;
    }
    checkImageType(bytes, *uri, warnings);
    if (cache != nullptr)
        cache->insert(mdr::CT_TEXTURE, uri->wstring().c_str(), texture);
    return texture;
}

std::shared_ptr<Geometry> resolveGeometry(mdr::Cache* cache, std::wstring const& key, mdr::ResolveMap const* map,
                                          std::wstring* warnings) {
    std::shared_ptr<URI> uri = resolvedURI(map, key, "geometry");
    if (cache != nullptr)
        if (auto cached = std::dynamic_pointer_cast<Geometry>(cache->get(mdr::CT_GEOMETRY, uri->wstring().c_str())))
            return cached;
    ExtensionFactory* factory = ExtensionManager::instance().findFactoryFor(Extension::ET_DECODER, uri);
    if (factory == nullptr)
        throw StatusException(mdr::STATUS_DECODER_NOT_FOUND, "no decoder takes " + uri->str());
    std::unique_ptr<Decoder> decoder(createExtension<Decoder>(factory));
    if (!decoder)
        throw StatusException(mdr::STATUS_DECODER_NOT_FOUND, "the decoder for " + uri->str() + " cannot be made");

    // Gives the decoder the caller's entries together with the embedded files of the asset, so
    // that references inside the asset can be resolved.
    MDRUtils::ObjectPtr<ResolveMap const> decodeMap = decoderMap(map, key, uri, warnings);
    std::shared_ptr<std::istream> stream = openStream(uri);
    std::vector<std::shared_ptr<Content>> results;
    // The decoder needs a string to write to even when the caller passed no warnings pointer;
    // appendWarnings then drops the text.
    std::wstring decodeWarnings;
    decoder->decode(results, *stream, cache, key, decodeMap.get(), decodeWarnings);
    appendWarnings(warnings, decodeWarnings);

    // The first Geometry among the results is cached and returned. Content of other types is
    // passed over, and a result without a geometry ends in STATUS_EMPTY_RESULT.
    for (auto const& content : results) {
        if (auto geometry = std::dynamic_pointer_cast<Geometry>(content)) {
            if (cache != nullptr)
                cache->insert(mdr::CT_GEOMETRY, uri->wstring().c_str(), geometry);
            return geometry;
        }
    }
    throw StatusException(mdr::STATUS_EMPTY_RESULT, "the decoder made no geometry of " + uri->str());
}

} // namespace DataBackend
} // namespace mdrx
