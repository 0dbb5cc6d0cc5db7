#include "Frame.h"

#include <utility>

#include "MessageJson.h"

namespace cef_impl {

Frame::Frame(scoped_refptr<CefV8Context> context, std::ostream& out) : context_(std::move(context)), out_(out) {}

void Frame::SendProcessMessage(cef_process_id_t target_process, scoped_refptr<CefProcessMessage> message) {
    if (!message)
        return;
    // Flushed per message, so that whoever drives the process sees each reply as soon as it is sent.
    out_ << MessageJson::Format(target_process, *message) << '\n' << std::flush;
}

} // namespace cef_impl
