#pragma once

#include "include/cef_app.h"

namespace vorel {

// What every process's application does: register the custom scheme. Reference counting is left to the
// concrete applications.
class AppBase : public CefApp {
public:
    void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) override;

protected:
    AppBase() = default;
    ~AppBase() override = default;
};

} // namespace vorel
