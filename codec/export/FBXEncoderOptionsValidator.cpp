#include "FBXEncoderOptionsValidator.h"

FBXEncoderOptionsValidator::~FBXEncoderOptionsValidator() = default;

void FBXEncoderOptionsValidator::validate(mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> const&,
                                          mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const&,
                                          std::shared_ptr<mdrx::OptionStates> const&) {
    // Normalisation comes with the export side.
}
