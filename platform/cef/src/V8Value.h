#pragma once

#include <utility>

#include "RefCounted.h"
#include "include/cef_v8.h"

namespace cef_impl {

// A script value as it stood when the evaluation ended; only its text is kept, and only for strings.
class V8Value final : public RefCounted<CefV8Value> {
public:
    explicit V8Value(CefString string_value) : string_value_(std::move(string_value)) {}

    CefString GetStringValue() override { return string_value_; }

private:
    ~V8Value() override = default;

    const CefString string_value_;
};

} // namespace cef_impl
