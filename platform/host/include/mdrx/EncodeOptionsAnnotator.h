/*
 * Offers chainable setters that attach annotations to encoder options, each addressed by its key.
 * The annotator's only member is a reference to the builder, so what it writes lives on there.
 */
#pragma once

#include "mdrx/EncoderInfoBuilder.h"
#include "mdrx/StringEnum.h"

#include <string>

namespace mdrx {

// Writes option annotations into an encoder information builder.
class EncodeOptionsAnnotator {
public:
    explicit EncodeOptionsAnnotator(EncoderInfoBuilder& builder);

    // Throws StatusException when a test has armed hooks::failCall for this operation, as does
    // setEnumerants.
    EncodeOptionsAnnotator& setLabel(std::wstring const& key, std::wstring const& label);
    EncodeOptionsAnnotator& setDescription(std::wstring const& key, std::wstring const& description);
    EncodeOptionsAnnotator& setOrder(std::wstring const& key, double const& order);
    EncodeOptionsAnnotator& setGroup(std::wstring const& key, std::wstring const& group, double const& groupOrder);
    EncodeOptionsAnnotator& setEnumerants(std::wstring const& key, StringEnum const& enumerants);
    EncodeOptionsAnnotator& setRange(std::wstring const& key, double min, double max);
    EncodeOptionsAnnotator& flagAsPoint2D(std::wstring const& key);
    EncodeOptionsAnnotator& flagAsPoint3D(std::wstring const& key);
    EncodeOptionsAnnotator& flagAsPerLayer(std::wstring const& key);
    EncodeOptionsAnnotator& flagAsHidden(std::wstring const& key);

private:
    // Held by reference, so the builder must outlive the annotator.
    EncoderInfoBuilder& mBuilder;
};

} // namespace mdrx
