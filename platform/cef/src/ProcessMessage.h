/*
 * A message pairs a name that never changes with one argument list.
 */
#pragma once

#include "ListValue.h"
#include "RefCounted.h"
#include "include/cef_process_message.h"

namespace cef_impl {

class ProcessMessage final : public RefCounted<CefProcessMessage> {
public:
    ProcessMessage(CefString name, scoped_refptr<ListValue> arguments);

    scoped_refptr<CefProcessMessage> Copy() override;
    CefString GetName() override { return name_; }
    // Hands out the message's own list, not a copy: values set through it become part of the
    // message, which is how Parse fills one.
    scoped_refptr<CefListValue> GetArgumentList() override { return arguments_; }

private:
    ~ProcessMessage() override = default;

    const CefString name_;
    const scoped_refptr<ListValue> arguments_;
};

} // namespace cef_impl
