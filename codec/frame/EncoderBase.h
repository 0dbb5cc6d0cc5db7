/*
 * Splits the initial-shape attributes of an encoder's description into a mandatory and an optional
 * list during construction, so a derived constructor can already read both.
 */
#pragma once

#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/Encoder.h"
#include "mdrx/FileExtensions.h"
#include "mdrx/MDRUtils.h"

#include <string>
#include <utility>
#include <vector>

// Base of the plug-in's encoders: identity statics, the encoder's own
// description and the initial-shape attributes it marks mandatory or optional.
template <typename T> class EncoderBase : public mdrx::GeometryEncoder {
public:
    using AttributeList = std::vector<std::pair<std::wstring, mdr::Attributable::PrimitiveType>>;

    // T is used for nothing but giving each encoder its own set of these statics, which have to be
    // defined for that T.
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;
    static mdrx::FileExtensions const EXTS;
    static char const* const ICON;

    EncoderBase(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
        : mdrx::GeometryEncoder(id, options, callbacks), encoderInfo(mdr::createEncoderInfo(id.c_str())) {
        // Without a description the object is still constructed, with both lists empty and
        // encoderInfo null.
        if (!encoderInfo)
            return;
        // One MANDATORY annotation is enough; an attribute with none, or with other annotations
        // only, ends up optional.
        for (auto const& attr : encoderInfo->getInitialShapeAttributes()) {
            bool mandatory = false;
            for (auto const& a : attr.annotations) {
                if (a.name == mdrx::Annotations::MANDATORY) {
                    mandatory = true;
                    break;
                }
            }
            (mandatory ? mandatoryAttributes : optionalAttributes).emplace_back(attr.key, attr.type);
        }
    }

    mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> encoderInfo;
    AttributeList mandatoryAttributes;
    AttributeList optionalAttributes;
};
