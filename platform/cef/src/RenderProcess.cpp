#include "RenderProcess.h"

#include <csignal>
#include <cstring>
#include <string>

#include "Browser.h"
#include "Frame.h"
#include "MessageJson.h"
#include "V8Context.h"

namespace cef_impl {

int RenderProcess::Run(const scoped_refptr<CefRenderProcessHandler>& handler, std::istream& in, std::ostream& out,
                       std::ostream& err) {
    // As in every Chromium process: a reader that went away is a failed write, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
    const scoped_refptr<Frame> frame(new Frame(new V8Context(), out));
    const scoped_refptr<CefBrowser> browser(new Browser(frame));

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
        // Replies that cannot reach the browser process end the renderer.
        if (frame->WriteError() != 0) {
            err << "cef: fatal - cannot write to standard output: " << std::strerror(frame->WriteError()) << std::endl;
            return kOutputFailed;
        }
    }
    return 0;
}

} // namespace cef_impl
