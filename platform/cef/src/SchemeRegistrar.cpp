/*
 * Records custom schemes by name; emplace leaves an existing entry and its options untouched.
 */
#include "SchemeRegistrar.h"

namespace cef_impl {

bool SchemeRegistrar::AddCustomScheme(const CefString& scheme_name, int options) {
    if (scheme_name.empty())
        return false;
    return schemes_.emplace(scheme_name, options).second;
}

} // namespace cef_impl
