/*
 * Declares a script context that owns one engine heap for its whole life and evaluates code on it.
 */
#pragma once

#include <memory>

#include "RefCounted.h"
#include "include/cef_v8.h"

// Declared here to keep duktape.h out of this header; the engine's duk_context is another name for
// this struct.
struct duk_hthread;

namespace cef_impl {

// A script context on its own Duktape heap (ECMAScript 5.1).
class V8Context final : public RefCounted<CefV8Context> {
public:
    V8Context();

    bool Eval(const CefString& code, const CefString& script_url, int start_line, scoped_refptr<CefV8Value>& retval,
              scoped_refptr<CefV8Exception>& exception) override;

private:
    struct HeapDeleter {
        void operator()(duk_hthread* heap) const;
    };

    ~V8Context() override = default;

    std::unique_ptr<duk_hthread, HeapDeleter> heap_;
};

} // namespace cef_impl
