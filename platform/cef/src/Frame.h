#pragma once

#include <ostream>

#include "RefCounted.h"
#include "include/cef_frame.h"

namespace cef_impl {

// A frame whose process messages leave as lines on a stream. Once a line cannot be written, nothing more is
// sent and WriteError answers the errno value of the failure (0 while all went well).
class Frame final : public RefCounted<CefFrame> {
public:
    Frame(scoped_refptr<CefV8Context> context, std::ostream& out);

    scoped_refptr<CefV8Context> GetV8Context() override { return context_; }
    void SendProcessMessage(cef_process_id_t target_process, scoped_refptr<CefProcessMessage> message) override;
    int WriteError() const { return write_error_; }

private:
    ~Frame() override = default;

    const scoped_refptr<CefV8Context> context_;
    std::ostream& out_;
    int write_error_ = 0;
};

} // namespace cef_impl
