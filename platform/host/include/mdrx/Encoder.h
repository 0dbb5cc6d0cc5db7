#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdrx/Content.h"
#include "mdrx/Extension.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

class GenerateContext;

// Turns content into output through callbacks. The host keeps the identifier,
// options and callbacks it was made with; it does not own the latter two.
class Encoder : public Extension {
public:
    Encoder(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks);
    ~Encoder() override;

    ExtensionType getExtensionType() const override { return ET_ENCODER; }

    // A generate run: init, then validate and encode per start shape, then finish.
    virtual void init(GenerateContext& context);
    virtual bool validate(GenerateContext& context, size_t initialShapeIndex) const;
    virtual void encode(GenerateContext& context, size_t initialShapeIndex);
    // Encodes plain content (used for texture encoders).
    virtual void encode(std::vector<std::shared_ptr<Content>> const& contents);
    virtual void finish(GenerateContext& context);

    std::wstring const& getEncoderID() const { return mID; }
    mdr::AttributeMap const* getOptions() const { return mOptions; }
    mdr::Callbacks* getCallbacks() const { return mCallbacks; }

private:
    std::wstring mID;
    mdr::AttributeMap const* mOptions;
    mdr::Callbacks* mCallbacks;
};

class GeometryEncoder : public Encoder {
public:
    using Encoder::Encoder;
    mdr::ContentType getContentType() const override { return mdr::CT_GEOMETRY; }
};

// A factory described by an encoder information, which it owns.
class EncoderFactory : public ExtensionFactory {
public:
    explicit EncoderFactory(mdr::EncoderInfo const* info);
    ~EncoderFactory() override;

    // Encoders need options and callbacks: the plain create() makes none.
    Extension* create() const override { return nullptr; }
    std::wstring const& getID() const override { return mID; }
    std::wstring const& getName() const override { return mName; }
    std::wstring const& getDescription() const override { return mDescription; }
    mdr::ContentType getContentType() const override;
    Extension::ExtensionType getExtensionType() const override { return Extension::ET_ENCODER; }
    double getMerit() const override;
    bool canHandleURI(std::shared_ptr<URI>) const override { return true; }
    virtual Encoder* create(mdr::AttributeMap const* options, mdr::Callbacks* callbacks) const = 0;

    mdr::EncoderInfo const* getEncoderInfo() const { return mInfo; }

private:
    mdr::EncoderInfo const* mInfo;
    std::wstring mID;
    std::wstring mName;
    std::wstring mDescription;
};

} // namespace mdrx
