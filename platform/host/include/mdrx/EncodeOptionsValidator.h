#pragma once

#include "mdr/AttributeMap.h"
#include "mdrx/MDRUtils.h"

#include <map>
#include <memory>
#include <string>

namespace mdrx {

// Per option, whether it has no effect under the other options.
class OptionStates {
public:
    void setNotApplicable(std::wstring const& key, bool notApplicable) { mStates[key] = notApplicable; }
    // False for a key that was never set.
    bool isNotApplicable(std::wstring const& key) const {
        auto it = mStates.find(key);
        return it != mStates.end() && it->second;
    }
    bool has(std::wstring const& key) const { return mStates.count(key) != 0; }
    std::map<std::wstring, bool> const& all() const { return mStates; }

private:
    std::map<std::wstring, bool> mStates;
};

// Rewrites a user's option map into normalised values and option states.
class EncodeOptionsValidator {
public:
    virtual ~EncodeOptionsValidator();
    virtual void validate(MDRUtils::ObjectPtr<mdr::AttributeMap const> const& options,
                          MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> const& values,
                          std::shared_ptr<OptionStates> const& states) = 0;
};

} // namespace mdrx
