/*
 * Parses URIs whose body may hold another URI in brackets, as in "zip:[file:/a.zip]/b.obj", and
 * builds new ones from parts. URI::create splits the text but leaves escapes in path and query
 * alone; getPath, the name getters and the keyed getQuery decode on demand. The helpers in
 * URIUtils do not edit a URI: they assemble a new text and send it through URI::create, so each
 * result is checked again.
 */
#include "mdrx/URI.h"

#include "Internal.h"

#include <cwctype>

namespace mdrx {

std::wstring const URI::SCHEME_FILE(L"file");
std::wstring const URI::SCHEME_MEMORY(L"memory");
std::wstring const URI::QUERY_TEXTURE_NAME(L"textureName");

namespace {

bool isSchemeStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
bool isSchemeChar(wchar_t c) {
    return isSchemeStart(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

namespace detail {

// Escaping ']' lets URI::create take the first ']' as the end of the nested part. '%' is escaped
// as well so that decoding restores the exact text: "a]%5D" becomes "a%5D%255D" and comes back
// unchanged.
std::wstring encodeNested(std::wstring const& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'%')
            out += L"%25";
        else if (c == L'[')
            out += L"%5B";
        else if (c == L']')
            out += L"%5D";
        else
            out += c;
    }
    return out;
}

std::wstring decodeNested(std::wstring const& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size()) {
            std::wstring code = text.substr(i, 3);
            // Only the three escapes made by encodeNested are undone; others, such as "%20",
            // belong to the nested URI and stay. A decoded '%' is not looked at again, so "%255D"
            // gives "%5D" and each nesting level removes one layer.
            if (code == L"%25" || code == L"%5B" || code == L"%5b" || code == L"%5D" || code == L"%5d") {
                out += code == L"%25" ? L'%' : (code[2] == L'B' || code[2] == L'b') ? L'[' : L']';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool isSchemeName(std::wstring const& text) {
    if (text.empty() || !isSchemeStart(text[0]))
        return false;
    for (wchar_t c : text)
        if (!isSchemeChar(c))
            return false;
    return true;
}

// The size test comes first and keeps both index accesses in range. "C:" and "C:/a" match at
// position 0, while "C:a" does not.
bool isDrivePath(std::wstring const& path, size_t pos) {
    return path.size() >= pos + 2 && isSchemeStart(path[pos]) && path[pos + 1] == L':' &&
           (path.size() == pos + 2 || path[pos + 2] == L'/');
}

} // namespace detail

using detail::decodeNested;
using detail::encodeNested;

// Never returns null. A text that cannot be parsed gives a URI that keeps the text but is not
// marked valid, so callers must ask isValid. For "file:/d/a.obj?x=1#f" the colon is at 4, the path
// is "/d/a.obj", the query "x=1" and the fragment "f".
std::shared_ptr<URI> URI::create(std::wstring const& text) {
    std::shared_ptr<URI> uri(new URI());
    uri->mText = text;
    size_t colon = 0;
    while (colon < text.size() && isSchemeChar(text[colon]))
        ++colon;
    if (colon == 0 || colon >= text.size() || text[colon] != L':' || !isSchemeStart(text[0]))
        return uri;
    uri->mScheme = text.substr(0, colon);
    size_t pos = colon + 1;

    if (pos < text.size() && text[pos] == L'[') {
        size_t close = text.find(L']', pos);
        if (close == std::wstring::npos)
            return uri;
        // The nested part is parsed by the same rules, to any depth, and an invalid inner URI
        // leaves the outer one invalid too.
        uri->mNested = URI::create(decodeNested(text.substr(pos + 1, close - pos - 1)));
        if (!uri->mNested->isValid())
            return uri;
        pos = close + 1;
    } else if (text.compare(pos, 2, L"//") == 0) {
        size_t end = text.find_first_of(L"/?#", pos + 2);
        if (end == std::wstring::npos)
            end = text.size();
        uri->mHasAuthority = true;
        uri->mAuthority = text.substr(pos + 2, end - pos - 2);
        pos = end;
    }

    size_t end = text.find_first_of(L"?#", pos);
    if (end == std::wstring::npos)
        end = text.size();
    uri->mPath = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == L'?') {
        // The query runs to the first '#', so a further '?' belongs to it.
        size_t hash = text.find(L'#', pos);
        if (hash == std::wstring::npos)
            hash = text.size();
        uri->mHasQuery = true;
        uri->mQuery = text.substr(pos + 1, hash - pos - 1);
        pos = hash;
    }
    if (pos < text.size() && text[pos] == L'#')
        uri->mFragment = text.substr(pos + 1);
    // Spaces and control characters must arrive percent-encoded. The check comes last, so such a
    // URI has its parts filled in but is not valid.
    for (wchar_t c : text)
        if (c < 0x20 || c == L' ')
            return uri;
    uri->mValid = true;
    return uri;
}

std::string URI::str() const {
    return detail::toUTF8(mText);
}

std::wstring URI::getPath() const {
    // Decoding comes before the drive test, so an escaped colon is recognised as well: inside a
    // composite URI "/C%3A/a.obj" ends up as "C:/a.obj".
    std::wstring path = URIUtils::percentDecode(mPath);
    // Providers put a '/' before every name inside a composite URI; before a drive letter it
    // cannot belong to the name.
    if (mNested && !path.empty() && path[0] == L'/' && detail::isDrivePath(path, 1))
        path.erase(0, 1);
    return path;
}

namespace {
std::wstring lastSegment(std::wstring const& path) {
    size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
} // namespace

// Cuts at the last dot only, so "a.tar.gz" gives "a.tar". A name whose only dot comes first, like
// ".config", counts as having no extension and is returned whole.
std::wstring URI::getBaseName() const {
    std::wstring seg = lastSegment(getPath());
    size_t dot = seg.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? seg : seg.substr(0, dot);
}

// The result includes the dot, ".gz" for "a.tar.gz", and is empty where getBaseName returns the
// whole name.
std::wstring URI::getExtension() const {
    std::wstring seg = lastSegment(getPath());
    size_t dot = seg.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? std::wstring() : seg.substr(dot);
}

// Pairs are split before decoding, so an escaped '&' or '=' stays inside its key or value. The
// first matching key wins. A missing key and a key without a value both give an empty string.
std::wstring URI::getQuery(std::wstring const& key) const {
    size_t pos = 0;
    while (pos <= mQuery.size() && !mQuery.empty()) {
        size_t amp = mQuery.find(L'&', pos);
        if (amp == std::wstring::npos)
            amp = mQuery.size();
        std::wstring pair = mQuery.substr(pos, amp - pos);
        size_t eq = pair.find(L'=');
        std::wstring k = URIUtils::percentDecode(pair.substr(0, eq));
        if (k == key)
            return eq == std::wstring::npos ? std::wstring() : URIUtils::percentDecode(pair.substr(eq + 1));
        pos = amp + 1;
    }
    return std::wstring();
}

bool URI::isFilePath() const {
    return mValid && mScheme == SCHEME_FILE;
}

namespace URIUtils {

// Works on UTF-8 bytes, so one character can give several escapes: U+00E9 is C3 A9 and becomes
// "%C3%A9". '/' is kept so that a whole path can be passed, but ':' becomes "%3A".
std::wstring percentEncode(std::wstring const& text) {
    static char const* hex = "0123456789ABCDEF";
    std::string utf8 = detail::toUTF8(text);
    std::wstring out;
    for (unsigned char c : utf8) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(hex[c >> 4]);
            out += static_cast<wchar_t>(hex[c & 15]);
        }
    }
    return out;
}

std::wstring percentDecode(std::wstring const& text) {
    if (text.find(L'%') == std::wstring::npos)
        return text;
    // Decode byte sequences as UTF-8; everything else passes as UTF-16 units.
    std::wstring out;
    // Escaped bytes are gathered until a literal character or the end, because one character may
    // be spread over several escapes; converting "%C3" and "%A9" one by one would lose it.
    std::string bytes;
    auto flush = [&]() {
        if (!bytes.empty()) {
            out += detail::fromUTF8(bytes);
            bytes.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as a literal character.
        if (text[i] == L'%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        flush();
        out += text[i];
    }
    flush();
    return out;
}

// The path must be encoded already; a plain space in it would make the result invalid.
std::shared_ptr<URI> createFileURI(std::wstring const& encodedPath) {
    return URI::create(URI::SCHEME_FILE + L":" + encodedPath);
}

namespace {
// Rebuilds a URI from its parts with another path and query.
std::shared_ptr<URI> rebuild(URI const& u, std::wstring const& rawPath, bool withQuery) {
    std::wstring t = u.getScheme() + L":";
    if (u.getNestedURI())
        t += L"[" + encodeNested(u.getNestedURI()->wstring()) + L"]";
    else if (u.wstring().compare(u.getScheme().size() + 1, 2, L"//") == 0)
        t += L"//" + u.getAuthority();
    t += rawPath;
    if (withQuery && u.hasQuery())
        t += L"?" + u.getQuery();
    if (!u.getFragment().empty())
        t += L"#" + u.getFragment();
    return URI::create(t);
}
} // namespace

// Works on the raw path, so existing escapes are not encoded twice. The new extension must bring
// its own dot, and an empty one just removes the old. A null or invalid URI is handed back as it
// is.
std::shared_ptr<URI> replaceExtension(std::shared_ptr<URI> const& uri, std::wstring const& ext) {
    if (!uri || !uri->isValid())
        return uri;
    std::wstring path = uri->getRawPath();
    size_t slash = path.find_last_of(L'/');
    size_t segStart = slash == std::wstring::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of(L'.');
    // A dot in a directory name or at the start of the file name does not count. In
    // "dir.v1/model.obj" the last segment starts at 7 and the dot is at 12, so ".mtl" gives
    // "dir.v1/model.mtl".
    if (dot != std::wstring::npos && dot > segStart)
        path.erase(dot);
    path += percentEncode(ext);
    return rebuild(*uri, path, true);
}

std::shared_ptr<URI> removeQuery(std::shared_ptr<URI> const& uri) {
    if (!uri || !uri->isValid())
        return uri;
    return rebuild(*uri, uri->getRawPath(), false);
}

// Path, query and fragment go in as given: the path needs its leading '/' and its escapes, the
// other two come without '?' and '#'. A null nested URI yields empty brackets, which URI::create
// does not accept as valid.
std::shared_ptr<URI> createCompositeURI(std::shared_ptr<URI> const& nested, std::wstring const& scheme,
                                        std::wstring const& encodedPath, std::wstring const& query,
                                        std::wstring const& fragment) {
    std::wstring t = scheme + L":[" + encodeNested(nested ? nested->wstring() : std::wstring()) + L"]" + encodedPath;
    if (!query.empty())
        t += L"?" + query;
    if (!fragment.empty())
        t += L"#" + fragment;
    return URI::create(t);
}

} // namespace URIUtils
} // namespace mdrx
