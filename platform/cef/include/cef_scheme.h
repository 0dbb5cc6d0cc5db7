#pragma once

#include "include/cef_string.h"

// Bits of the options of a custom scheme.
enum cef_scheme_options_t {
    CEF_SCHEME_OPTION_NONE = 0,
    CEF_SCHEME_OPTION_STANDARD = 1,
    CEF_SCHEME_OPTION_SECURE = 8,
};

// Collects the custom schemes of a process while it starts. Lives only for the duration of the callback that
// receives it, so it is passed as a plain pointer and not reference counted.
class CefSchemeRegistrar {
public:
    virtual ~CefSchemeRegistrar() = default;

    // Registers scheme_name with the sum of its option bits; false when the scheme cannot be registered.
    virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};
