#pragma once

#include <memory>
#include <string>

namespace mdrx {

// A parsed URI: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
// A composite URI nests another URI in square brackets right after its scheme,
// with '%', '[' and ']' of the nested text percent-encoded:
//   fbx:[file:/models/house.fbx]/textures/wall.png
class URI {
public:
    static std::wstring const SCHEME_FILE;        // "file"
    static std::wstring const SCHEME_MEMORY;      // "memory": content held by the host in memory
    static std::wstring const QUERY_TEXTURE_NAME; // "textureName"

    static std::shared_ptr<URI> create(std::wstring const& text);

    bool isValid() const { return mValid; }
    // The text as given, and its UTF-8 form for display.
    std::wstring const& wstring() const { return mText; }
    std::string str() const;

    std::wstring const& getScheme() const { return mScheme; }
    std::wstring const& getAuthority() const { return mAuthority; }
    // Percent-decoded path.
    std::wstring getPath() const;
    std::wstring const& getRawPath() const { return mPath; }
    // Last path segment without its extension; extension with its dot, or empty.
    std::wstring getBaseName() const;
    std::wstring getExtension() const;

    bool hasQuery() const { return mHasQuery; }
    std::wstring const& getQuery() const { return mQuery; }
    // Percent-decoded value of one query key ("k=v&k2=v2"), empty when absent.
    std::wstring getQuery(std::wstring const& key) const;
    std::wstring const& getFragment() const { return mFragment; }

    // A URI that names a file of the local file system (scheme "file").
    bool isFilePath() const;
    // The nested URI of a composite URI; null when there is none.
    std::shared_ptr<URI> getNestedURI() const { return mNested; }

    bool operator==(URI const& o) const { return mText == o.mText; }
    bool operator<(URI const& o) const { return mText < o.mText; }

private:
    URI() = default;

    std::wstring mText;
    bool mValid = false;
    std::wstring mScheme;
    std::wstring mAuthority;
    bool mHasAuthority = false;
    std::wstring mPath;
    bool mHasQuery = false;
    std::wstring mQuery;
    std::wstring mFragment;
    std::shared_ptr<URI> mNested;
};

// Operations that make new URIs from old ones.
namespace URIUtils {

// Percent-encodes everything but unreserved characters and '/'; text is taken as UTF-16 units, encoded as UTF-8.
std::wstring percentEncode(std::wstring const& text);
// Decodes %XX sequences as UTF-8; malformed sequences stay as they are.
std::wstring percentDecode(std::wstring const& text);
// "file:" plus the path (an already percent-encoded absolute path).
std::shared_ptr<URI> createFileURI(std::wstring const& encodedPath);
// The same URI with the extension of its last path segment replaced (ext with its dot, or empty to remove it).
std::shared_ptr<URI> replaceExtension(std::shared_ptr<URI> const& uri, std::wstring const& ext);
std::shared_ptr<URI> removeQuery(std::shared_ptr<URI> const& uri);
// A composite URI of `scheme` nesting `nested`, with the given (already encoded) path, query and fragment.
std::shared_ptr<URI> createCompositeURI(std::shared_ptr<URI> const& nested, std::wstring const& scheme,
                                        std::wstring const& encodedPath, std::wstring const& query = std::wstring(),
                                        std::wstring const& fragment = std::wstring());

} // namespace URIUtils
} // namespace mdrx
