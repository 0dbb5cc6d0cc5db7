/*
 * Carries the text of an error raised while a script was compiled or run, fixed when the object is
 * built.
 */
#pragma once

#include <utility>

#include "RefCounted.h"
#include "include/cef_v8.h"

namespace cef_impl {

class V8Exception final : public RefCounted<CefV8Exception> {
public:
    explicit V8Exception(CefString message) : message_(std::move(message)) {}

    CefString GetMessage() override { return message_; }

private:
    ~V8Exception() override = default;

    const CefString message_;
};

} // namespace cef_impl
