/*
 * Declares the decoder side of the extension model: a factory answers whether it takes a URI, and
 * the decoder made by it reads the stream. The content type is stated on both sides, by the
 * factory from its constructor argument and by the decoder from its class, so the two have to
 * agree. Decoded content and warnings leave through the caller's own vector and string.
 */
#pragma once

#include "mdrx/Content.h"
#include "mdrx/Extension.h"
#include "mdrx/FileExtensions.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace mdr {
class Cache;
}

namespace mdrx {

class ResolveMap;

// Turns an input stream into runtime content.
class Decoder : public Extension {
public:
    ExtensionType getExtensionType() const override { return ET_DECODER; }
    // Appends what it decodes to `results`; `warnings` receives recoverable problems.
    virtual void decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, mdr::Cache* cache,
                        std::wstring const& key, ResolveMap const* resolveMap, std::wstring& warnings) = 0;
};

// Fixes only the content type; decode stays pure, so a concrete geometry decoder still has to
// supply it.
class GeometryDecoder : public Decoder {
public:
    mdr::ContentType getContentType() const override { return mdr::CT_GEOMETRY; }
};

// A decoder factory described by its constructor arguments; it takes URIs whose
// extension (case-insensitive) is one of its extensions.
class DecoderFactory : public ExtensionFactory {
public:
    enum EmbeddedResources : int { ER_NONE = 0, ER_EMBEDDED = 1 };

    // The inherited create() is not overridden here, so a subclass must supply it before a factory
    // can be instantiated. Merit stays at the default unless the subclass overrides getMerit.
    DecoderFactory(mdr::ContentType type, std::wstring const& id, std::wstring const& name,
                   std::wstring const& description, FileExtensions const& exts, char const* icon,
                   EmbeddedResources embedded);
    ~DecoderFactory() override;

    // The reference points into the factory and is valid only while the factory lives.
    std::wstring const& getID() const override { return mID; }
    std::wstring const& getName() const override { return mName; }
    std::wstring const& getDescription() const override { return mDescription; }
    mdr::ContentType getContentType() const override { return mType; }
    Extension::ExtensionType getExtensionType() const override { return Extension::ET_DECODER; }
    bool canHandleURI(std::shared_ptr<URI> uri) const override;

    FileExtensions const& getExtensions() const { return mExts; }
    char const* getIcon() const { return mIcon; }
    EmbeddedResources getEmbeddedResources() const { return mEmbedded; }

private:
    mdr::ContentType mType;
    std::wstring mID;
    std::wstring mName;
    std::wstring mDescription;
    FileExtensions mExts;
    char const* mIcon;
    EmbeddedResources mEmbedded;
};

} // namespace mdrx
