#pragma once

#include <map>
#include <ostream>

#include "include/cef_scheme.h"

namespace cef_impl {

// Takes each scheme once; an empty name or a second registration of a name is refused. With a log stream, every
// call is told there as one line, so that what a process registered can be seen from outside it.
class SchemeRegistrar final : public CefSchemeRegistrar {
public:
    explicit SchemeRegistrar(std::ostream* log = nullptr) : log_(log) {}

    bool AddCustomScheme(const CefString& scheme_name, int options) override;

private:
    std::map<CefString, int> schemes_;
    std::ostream* log_;
};

} // namespace cef_impl
