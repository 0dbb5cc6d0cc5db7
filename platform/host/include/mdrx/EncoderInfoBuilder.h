#pragma once

#include "mdr/EncoderInfo.h"
#include "mdrx/EncodeOptionsValidator.h"
#include "mdrx/FileExtensions.h"

#include <memory>
#include <string>

namespace mdrx {

// Collects the description of an encoder; create() makes an mdr::EncoderInfo of it.
class EncoderInfoBuilder {
public:
    EncoderInfoBuilder();
    EncoderInfoBuilder(EncoderInfoBuilder const&) = delete;
    EncoderInfoBuilder& operator=(EncoderInfoBuilder const&) = delete;
    ~EncoderInfoBuilder();

    void setType(mdr::ContentType type);
    void setID(std::wstring const& id);
    void setName(std::wstring const& name);
    void setDescription(std::wstring const& description);
    void setExtensions(FileExtensions const& exts);
    void setIcon(char const* base64Png);
    void setMerit(double merit);
    // Takes over the map; it is released with the last description made from this builder.
    void setDefaultOptions(mdr::AttributeMap const* defaults);
    void setValidator(std::shared_ptr<EncodeOptionsValidator> validator);
    void addInitialShapeAttribute(std::wstring const& key, mdr::Attributable::PrimitiveType type, bool mandatory);

    // Adds an annotation to an option; used by EncodeOptionsAnnotator.
    void addOptionAnnotation(std::wstring const& key, mdr::Annotation annotation);

    mdr::EncoderInfo const* create(mdr::Status* stat = nullptr) const;

    struct Data;

private:
    std::unique_ptr<Data> mData;
};

} // namespace mdrx
