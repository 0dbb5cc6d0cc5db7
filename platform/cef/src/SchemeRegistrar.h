#pragma once

#include <map>

#include "include/cef_scheme.h"

namespace cef_impl {

// Takes each scheme once; an empty name or a second registration of a name is refused.
class SchemeRegistrar final : public CefSchemeRegistrar {
public:
    bool AddCustomScheme(const CefString& scheme_name, int options) override;

private:
    std::map<CefString, int> schemes_;
};

} // namespace cef_impl
