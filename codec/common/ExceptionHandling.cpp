/*
 * Turns the exception currently being handled into a status code, with a message and error log
 * lines for all but memory exhaustion. The public function rethrows it to find its type, and a
 * local helper builds, stores and logs the text.
 */
#include "ExceptionHandling.h"

#include "RuntimeErrorST.h"
#include "StringUtils.h"

#include "mdrx/Log.h"
#include "mdrx/StatusException.h"

#include <boost/format.hpp>

#include <new>

namespace common {
namespace {

using ErrorLog = mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>;

// Sets the message and logs it; answers the text for further lines.
std::string report(char const* what, char const* exceptionText, std::wstring* message) {
    std::string text = exceptionText != nullptr
                           ? (boost::format("%s failed, exception caught: '%s'") % what % exceptionText).str()
                           : (boost::format("%s failed, unknown exception caught.") % what).str();
    *message = util::StringUtils::toUTF16FromUTF8(text, true);
    // The text goes in as an argument, so percent signs from an exception message are not read as
    // format directives.
    ErrorLog("%1%") % text;
    return text;
}

} // namespace

// Call only from inside a catch block: with no active exception, the bare throw ends the program
// through std::terminate. The first matching handler wins, so the specific types must stay ahead
// of std::exception. On std::bad_alloc only the status is set and the message keeps its earlier
// content.
void handleExceptions(char const* what, mdr::Status* status, std::wstring* message) {
    try {
        throw;
    } catch (util::RuntimeErrorST const& e) {
        report(what, e.what(), message);
        ErrorLog("Stacktrace: %s") % e.stackTrace;
        *status = mdr::STATUS_UNSPECIFIED_ERROR;
    } catch (mdrx::StatusException const& e) {
        report(what, e.what(), message);
        ErrorLog("Status code = %d = %s") % e.getStatus() % mdr::getStatusDescription(e.getStatus());
        *status = e.getStatus();
    } catch (std::bad_alloc const&) {
        *status = mdr::STATUS_OUT_OF_MEM;
    } catch (std::exception const& e) {
        report(what, e.what(), message);
        *status = mdr::STATUS_UNSPECIFIED_ERROR;
    } catch (...) {
        report(what, nullptr, message);
        *status = mdr::STATUS_UNSPECIFIED_ERROR;
    }
}

} // namespace common
