#pragma once

#include "mdrx/EncodeOptionsValidator.h"
#include "mdrx/NamePreparator.h"

#include <memory>

// Normalises option maps of the FBX encoder and marks options that have no effect.
class FBXEncoderOptionsValidator : public mdrx::EncodeOptionsValidator {
public:
    explicit FBXEncoderOptionsValidator(std::unique_ptr<mdrx::NamePreparator> preparator)
        : namePreparator(std::move(preparator)) {}
    ~FBXEncoderOptionsValidator() override;

    void validate(mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> const& options,
                  mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                  std::shared_ptr<mdrx::OptionStates> const& states) override;

    std::unique_ptr<mdrx::NamePreparator> namePreparator;
};
