#pragma once

#include <ostream>

#include "RefCounted.h"
#include "include/cef_frame.h"

namespace cef_impl {

// A frame whose process messages leave as lines on a stream.
class Frame final : public RefCounted<CefFrame> {
public:
    Frame(scoped_refptr<CefV8Context> context, std::ostream& out);

    scoped_refptr<CefV8Context> GetV8Context() override { return context_; }
    void SendProcessMessage(cef_process_id_t target_process, scoped_refptr<CefProcessMessage> message) override;

private:
    ~Frame() override = default;

    const scoped_refptr<CefV8Context> context_;
    std::ostream& out_;
};

} // namespace cef_impl
