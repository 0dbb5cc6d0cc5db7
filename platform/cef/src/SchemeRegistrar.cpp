#include "SchemeRegistrar.h"

namespace cef_impl {

bool SchemeRegistrar::AddCustomScheme(const CefString& scheme_name, int options) {
    const bool added = !scheme_name.empty() && schemes_.emplace(scheme_name, options).second;
    if (log_ != nullptr) {
        *log_ << "cef: custom scheme '" << scheme_name.ToString() << "' " << (added ? "registered" : "refused")
              << " (options " << options << ")" << std::endl;
    }
    return added;
}

} // namespace cef_impl
