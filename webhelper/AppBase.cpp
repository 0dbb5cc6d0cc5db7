#include "AppBase.h"

#include "Constants.h"

namespace vorel {

void AppBase::OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) {
    // The application's pages are served as https, so the scheme must behave as a standard, secure one.
    // A refusal changes nothing for the helper.
    registrar->AddCustomScheme(vorel_scheme, CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE);
}

} // namespace vorel
