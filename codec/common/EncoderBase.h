/*
 * Fetches an encoder's description by id, sorts the initial-shape attributes it lists into
 * mandatory and optional ones, and checks start shapes against both lists. The constructor fills
 * the lists once, and validate then reads them for the shape index it is given. Log lines are
 * prefixed with the static ID of the instantiation.
 */
#pragma once

#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/Encoder.h"
#include "mdrx/FileExtensions.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/InitialShape.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"

#include <string>
#include <utility>
#include <vector>

// Base of the plug-in's encoders: identity statics, the encoder's own
// description and the initial-shape attributes it marks mandatory or optional.
template <typename T> class EncoderBase : public mdrx::GeometryEncoder {
public:
    using AttributeList = std::vector<std::pair<std::wstring, mdr::Attributable::PrimitiveType>>;

    // Declared without a value here, so every T needs its own definitions; two encoders with
    // different T share none of them.
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;
    static mdrx::FileExtensions const EXTS;
    static char const* const ICON;

    EncoderBase(std::wstring const& id, mdr::AttributeMap const* options, mdr::Callbacks* callbacks)
        : mdrx::GeometryEncoder(id, options, callbacks), encoderInfo(mdr::createEncoderInfo(id.c_str())) {
        // Without a description both lists stay empty, and validate then accepts any shape that
        // has an attribute map.
        if (!encoderInfo)
            return;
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

    // Whether the start shape's attributes carry the mandatory keys with their types; the
    // optional keys are checked too, but only logged.
    bool validate(mdrx::GenerateContext& context, size_t initialShapeIndex) const override {
        mdr::AttributeMap const* attributes = context.getInitialShape(initialShapeIndex)->getAttributeMap();
        if (attributes == nullptr)
            return false;
        // The result is kept rather than returned at once, so the optional keys are still checked
        // and logged when a mandatory one fails.
        bool const ok = checkInitialShapeAttributeKeysAndTypes(attributes, mandatoryAttributes, true);
        checkInitialShapeAttributeKeysAndTypes(attributes, optionalAttributes, false);
        return ok;
    }

    // Stops at the first problem, so one call logs at most one message. Keys of the map that are
    // not in the list are ignored: with two listed keys, a map of five passes the count test and
    // is then looked up by name, while a map of one fails before any name is compared.
    static bool checkInitialShapeAttributeKeysAndTypes(mdr::AttributeMap const* map, AttributeList const& list,
                                                       bool mandatory) {
        if (list.empty())
            return true;
        mdr::LogLevel const level = mandatory ? mdr::LOG_ERROR : mdr::LOG_WARNING;
        char const* const kind = mandatory ? "mandatory" : "optional";
        size_t keyCount = 0;
        // Called only for the count; the returned keys are not used.
        map->getKeys(&keyCount);
        if (keyCount < list.size()) {
            mdrx::LogFormatter(level, mandatory ? "%s: initial shape attributes: mandatory attribute count mismatch "
                                                  "(mandatory %d > available %d)!"
                                                : "%s: initial shape attributes: optional attribute count mismatch "
                                                  "(mandatory %d > available %d)!") %
                ID % static_cast<unsigned long>(list.size()) % static_cast<unsigned long>(keyCount);
            return false;
        }
        for (auto const& entry : list) {
            if (!map->hasKey(entry.first.c_str())) {
                mdrx::LogFormatter(level, "%s: %s initial shape attribute '%s' is missing.") % ID % kind % entry.first;
                return false;
            }
            // The type is queried only after hasKey has confirmed the key.
            if (map->getType(entry.first.c_str()) != entry.second) {
                mdrx::LogFormatter(level, "%s: type mismatch for %s initial shape attribute '%s'") % ID % kind %
                    entry.first;
                return false;
            }
        }
        return true;
    }

    mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> encoderInfo;
    AttributeList mandatoryAttributes;
    AttributeList optionalAttributes;
};
