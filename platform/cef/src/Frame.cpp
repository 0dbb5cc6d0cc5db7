#include "Frame.h"

#include <cerrno>
#include <utility>

#include "MessageJson.h"

namespace cef_impl {

Frame::Frame(scoped_refptr<CefV8Context> context, std::ostream& out) : context_(std::move(context)), out_(out) {}

void Frame::SendProcessMessage(cef_process_id_t target_process, scoped_refptr<CefProcessMessage> message) {
    if (!message || write_error_ != 0)
        return;
    // Flushed per message, so that whoever drives the process sees each reply as soon as it is sent.
    errno = 0;
    out_ << MessageJson::Format(target_process, *message) << '\n' << std::flush;
    if (!out_)
        write_error_ = errno != 0 ? errno : EIO;
}

} // namespace cef_impl
