#pragma once

#include <istream>
#include <ostream>

#include "include/cef_app.h"

namespace cef_impl {

// The message loop of a renderer: one browser whose main frame has a script context; each input line is a
// process message from the browser process for the render-process handler, and each message sent through the
// frame is an output line. Bad lines are reported on err and skipped; a line that cannot be written ends the loop.
class RenderProcess {
public:
    // The result when a message could not be written to out (EX_IOERR of sysexits.h).
    static constexpr int kOutputFailed = 74;

    static int Run(const scoped_refptr<CefRenderProcessHandler>& handler, std::istream& in, std::ostream& out,
                   std::ostream& err);
};

} // namespace cef_impl
