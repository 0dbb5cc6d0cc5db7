#include "RenderProcess.h"

#include <string>

#include "Browser.h"
#include "Frame.h"
#include "MessageJson.h"
#include "V8Context.h"

namespace cef_impl {

int RenderProcess::Run(const scoped_refptr<CefRenderProcessHandler>& handler, std::istream& in, std::ostream& out,
                       std::ostream& err) {
    const scoped_refptr<CefBrowser> browser(new Browser(new Frame(new V8Context(), out)));

    std::string line;
    for (unsigned long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        scoped_refptr<CefProcessMessage> message;
        try {
            message = MessageJson::Parse(line);
        } catch (const std::invalid_argument& e) {
            err << "cef: input line " << number << " skipped: " << e.what() << std::endl;
            continue;
        }
        if (handler)
            handler->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_BROWSER, message);
    }
    return 0;
}

} // namespace cef_impl
