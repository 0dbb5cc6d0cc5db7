#pragma once

#include "mdr/Status.h"

#include <functional>
#include <string>

namespace mdrx {
class ExtensionFactory;

// Ways for tests to steer the host: make one of its calls fail, and watch registrations.
namespace hooks {

// The (skip+1)-th next call of the named host operation throws StatusException(status).
// Operations: "AttributeMapBuilder::create", "AttributeMapBuilder::createAttributeMap",
// "EncoderInfoBuilder::create", "EncoderInfoBuilder::setDefaultOptions", "EncoderInfoBuilder::setValidator",
// "EncodeOptionsAnnotator::setLabel", "EncodeOptionsAnnotator::setEnumerants", "ExtensionManager::addFactory",
// "ExtensionManager::getEncoderInfo", "createEncoderInfo", "Encoder::Encoder", "MaterialBuilder::setName",
// "MaterialBuilder::setDiffuseColor".
// "FileOutputCallbacks::renameNoReplace" and "FileOutputCallbacks::link" do not throw: the output callbacks
// then go on as on a file system that lacks that way of putting a file in place without replacing another.
void failCall(std::string const& operation, mdr::Status status, int skip = 0);
void clearFailures();
// Called by the host at the start of each listed operation.
void checkCall(char const* operation);

// Called for every addFactory, before the factory is recorded.
void onAddFactory(std::function<void(ExtensionFactory*)> observer);

} // namespace hooks
} // namespace mdrx
