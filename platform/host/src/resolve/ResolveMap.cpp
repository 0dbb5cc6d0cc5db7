/*
 * Stores pairs of key and URI and works out which URI a key stands for. Files that belong to an
 * asset get keys derived from the asset's key: embedded ones take the composite form
 * "scheme:[asset]name", relative ones are joined to the asset's folder. Resolving asks the map
 * first, then unwraps a composite key and resolves its inner part, and at last reads the key
 * itself as a URI. The helpers in between work on text alone and open no files.
 */
#include "mdrx/ResolveMap.h"

#include "Internal.h"

#include <vector>

namespace mdrx {

ResolveMap* ResolveMap::create(std::vector<Entry> entries) {
    return new ResolveMap(std::move(entries));
}

ResolveMap::ResolveMap(std::vector<Entry> entries) : mEntries(std::move(entries)) {
    // mKeys points into the strings of mEntries, so mEntries must not change after this loop; even
    // moving a short string can move its characters.
    mKeys.reserve(mEntries.size());
    for (auto const& e : mEntries)
        mKeys.push_back(e.first.c_str());
}

ResolveMap::~ResolveMap() = default;

wchar_t const* const* ResolveMap::getKeys(size_t* count, mdr::Status* stat) const {
    if (count != nullptr)
        *count = mKeys.size();
    if (stat != nullptr)
        *stat = mdr::STATUS_OK;
    // The array belongs to the map and is valid only as long as the map. It can be null when there
    // are no entries, so callers test the pointer as well as the count.
    return mKeys.data();
}

wchar_t const* ResolveMap::getString(wchar_t const* key, mdr::Status* stat) const {
    if (key != nullptr) {
        // A linear search by content in which the first of several equal keys wins. A null key is
        // reported as not found.
        for (auto const& e : mEntries) {
            if (e.first == key) {
                if (stat != nullptr)
                    *stat = mdr::STATUS_OK;
                return e.second.c_str();
            }
        }
    }
    if (stat != nullptr)
        *stat = mdr::STATUS_KEY_NOT_FOUND;
    return nullptr;
}

namespace {

// Splits "scheme:[nested]rest", the composite form of URIs and keys; false for other text.
bool splitComposite(std::wstring const& key, std::wstring& scheme, std::wstring& nested, std::wstring& rest) {
    size_t open = key.find(L":[");
    if (open == std::wstring::npos || !detail::isSchemeName(key.substr(0, open)))
        return false;
    // The first ']' ends the nested part, so brackets inside it must be encoded.
    // "zip:[a.zip]b/c.png" splits into "zip", "a.zip" and "b/c.png".
    size_t close = key.find(L']', open + 2);
    if (close == std::wstring::npos)
        return false;
    // The outputs are written only once the tests have passed, so they keep their values when the
    // result is false.
    scheme = key.substr(0, open);
    nested = detail::decodeNested(key.substr(open + 2, close - open - 2));
    rest = key.substr(close + 1);
    return true;
}

std::wstring withSlashes(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    return text;
}

// The scheme under which files embedded in an asset are reached: the asset's extension,
// lower-case and without its dot ("fbx" for house.FBX).
std::wstring containerScheme(std::wstring const& assetKey) {
    std::wstring ext;
    std::shared_ptr<URI> uri = URI::create(assetKey);
    if (uri->isValid()) {
        ext = uri->getExtension();
    } else {
        size_t slash = assetKey.find_last_of(L'/');
        std::wstring segment = slash == std::wstring::npos ? assetKey : assetKey.substr(slash + 1);
        size_t dot = segment.find_last_of(L'.');
        // A dot at the start of the last segment does not begin an extension: ".fbx" alone has
        // none.
        if (dot != std::wstring::npos && dot > 0)
            ext = segment.substr(dot);
    }
    std::wstring scheme;
    for (size_t i = 1; i < ext.size(); ++i)
        scheme += (ext[i] >= L'A' && ext[i] <= L'Z') ? static_cast<wchar_t>(ext[i] - L'A' + L'a') : ext[i];
    // splitComposite rejects a prefix that is no scheme name, so such an extension is replaced by
    // a fixed word.
    return detail::isSchemeName(scheme) ? scheme : std::wstring(L"embedded");
}

// Removes "." and ".." segments; ".." above the start of a relative path is kept.
std::wstring removeDotSegments(std::wstring const& path) {
    bool absolute = !path.empty() && path[0] == L'/';
    std::vector<std::wstring> out;
    size_t pos = absolute ? 1 : 0;
    bool trailing = false;
    // The bound includes path.size(), so a final slash yields one more, empty segment and
    // survives: "a/b/" stays "a/b/".
    while (pos <= path.size()) {
        size_t slash = path.find(L'/', pos);
        if (slash == std::wstring::npos)
            slash = path.size();
        std::wstring seg = path.substr(pos, slash - pos);
        trailing = seg == L"." || seg == L"..";
        if (seg == L"..") {
            // A ".." removes the segment before it, but not another kept "..". With nothing to
            // remove it is dropped from an absolute path and kept in a relative one: "/../a"
            // becomes "/a", while "../a" stays.
            if (!out.empty() && out.back() != L"..")
                out.pop_back();
            else if (!absolute)
                out.push_back(seg);
        } else if (seg != L".") {
            out.push_back(seg);
        }
        pos = slash + 1;
    }
    std::wstring result = absolute ? L"/" : L"";
    for (size_t i = 0; i < out.size(); ++i)
        result += (i > 0 ? L"/" : L"") + out[i];
    // A path that ends in a dot segment names a folder, so "a/b/.." becomes "a/" and not "a".
    if (trailing && !out.empty())
        result += L"/";
    return result;
}

// `encodedPath` taken relative to the folder of `base` (a URI text or a key).
std::wstring joinRelative(std::wstring const& base, std::wstring const& encodedPath) {
    std::wstring prefix, path;
    std::wstring scheme, nested, rest;
    if (splitComposite(base, scheme, nested, rest)) {
        // splitComposite decoded the nested text, so it is encoded again for the prefix.
        prefix = scheme + L":[" + detail::encodeNested(nested) + L"]";
        path = rest;
    } else {
        size_t colon = base.find(L':');
        // A single letter before the colon is taken as a drive, not as a scheme, so "C:/m/a.fbx"
        // is treated as a plain path.
        if (colon != std::wstring::npos && colon > 1 && detail::isSchemeName(base.substr(0, colon))) {
            size_t start = colon + 1;
            if (base.compare(start, 2, L"//") == 0) {
                size_t pathStart = base.find(L'/', start + 2);
                start = pathStart == std::wstring::npos ? base.size() : pathStart;
            }
            prefix = base.substr(0, start);
            path = base.substr(start);
        } else {
            path = base;
        }
    }
    // The query and fragment go first, as a slash inside them would be taken for the end of the
    // folder.
    size_t end = path.find_first_of(L"?#");
    if (end != std::wstring::npos)
        path.erase(end);
    size_t slash = path.find_last_of(L'/');
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    // Base "models/house.fbx" with "../tex/a.png" gives "models/../tex/a.png" and then
    // "tex/a.png".
    return prefix + removeDotSegments(folder + encodedPath);
}

} // namespace

std::shared_ptr<URI> ResolveMap::resolveKeyWithURIFallback(mdr::ResolveMap const* map, std::wstring const& key) {
    if (map != nullptr) {
        // An entry of the map is final: its URI is returned even if it turns out to be invalid.
        wchar_t const* uri = map->getString(key.c_str());
        if (uri != nullptr)
            return URI::create(uri);
    }
    // An anchored key follows its asset: the nested key is resolved first.
    std::wstring scheme, nested, rest;
    if (splitComposite(key, scheme, nested, rest)) {
        std::shared_ptr<URI> inner = resolveKeyWithURIFallback(map, nested);
        // With "house.fbx" mapped to another URI, "fbx:[house.fbx]a.png" keeps its scheme and its
        // rest, and only the part in brackets is replaced. If the inner key gives no valid URI,
        // the whole key is tried as it stands.
        if (inner->isValid())
            return URI::create(scheme + L":[" + detail::encodeNested(inner->wstring()) + L"]" + rest);
    }
    return URI::create(key);
}

std::wstring ResolveMap::anchorEmbeddedKey(std::wstring const& assetKey, std::wstring const& embeddedName) {
    // "house.FBX" and "tex\wood.png" give "fbx:[house.FBX]tex/wood.png", with the asset key and
    // the name each encoded where needed.
    return containerScheme(assetKey) + L":[" + detail::encodeNested(assetKey) + L"]" +
           URIUtils::percentEncode(withSlashes(embeddedName));
}

std::wstring ResolveMap::anchorRelativeKey(mdr::ResolveMap const* map, std::wstring const& assetKey,
                                           std::wstring const& path) {
    std::wstring rel = withSlashes(path);
    // Names that do not depend on the asset's place.
    size_t colon = rel.find(L':');
    // As in joinRelative, a colon after one letter marks a drive, which is handled further down.
    if (colon != std::wstring::npos && colon > 1 && URI::create(rel)->isValid())
        return rel;
    if (!rel.empty() && rel[0] == L'/')
        return URI::SCHEME_FILE + L":" + URIUtils::percentEncode(rel);
    if (detail::isDrivePath(rel, 0))
        return URI::SCHEME_FILE + L":/" + URIUtils::percentEncode(rel);

    std::wstring encoded = URIUtils::percentEncode(rel);
    std::wstring key = joinRelative(assetKey, encoded);
    // An entry for the joined key comes before the asset's real place, so a caller can redirect
    // single files.
    if (map != nullptr && map->getString(key.c_str()) != nullptr)
        return key;
    // A key the map resolves to a URI: the path lies beside that URI.
    std::shared_ptr<URI> asset = resolveKeyWithURIFallback(map, assetKey);
    // With "house" mapped to "file:/m/house.fbx", the path "a.png" becomes "file:/m/a.png". If the
    // asset key is already its own URI, the join above has given this result.
    if (asset->isValid() && asset->wstring() != assetKey)
        return joinRelative(asset->wstring(), encoded);
    return key;
}

} // namespace mdrx
