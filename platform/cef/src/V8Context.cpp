#include "V8Context.h"

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include <duktape.h>

#include "Utf.h"
#include "V8Exception.h"
#include "V8Value.h"

namespace cef_impl {
namespace {

// Only errors outside a protected call land here (the engine running out of memory while a value is pushed);
// the heap cannot be used afterwards.
void OnFatal(void* /*udata*/, const char* msg) {
    std::cerr << "cef: fatal - script engine: " << (msg ? msg : "unknown error") << std::endl;
    std::abort();
}

CefString TopAsString(duk_context* ctx) {
    duk_size_t len = 0;
    const char* text = duk_get_lstring(ctx, -1, &len);
    return text ? CefString(Utf8ToUtf16(std::string_view(text, len), true)) : CefString();
}

// Keeps the heap's stack balanced when reading a value throws.
struct StackTopPopper {
    duk_context* ctx;
    ~StackTopPopper() { duk_pop(ctx); }
};

} // namespace

void V8Context::HeapDeleter::operator()(duk_hthread* heap) const {
    duk_destroy_heap(heap);
}

V8Context::V8Context() : heap_(duk_create_heap(nullptr, nullptr, nullptr, nullptr, OnFatal)) {
    if (!heap_)
        throw std::bad_alloc();
}

bool V8Context::Eval(const CefString& code, const CefString& script_url, int /*start_line*/,
                     scoped_refptr<CefV8Value>& retval, scoped_refptr<CefV8Exception>& exception) {
    retval.reset();
    exception.reset();
    // The engine keeps strings as code units; handing it each unit on its own gives scripts the caller's text
    // unit for unit. Duktape numbers lines from 1 and takes no line offset, so start_line is not used.
    const std::string source = Utf16ToCesu8(code.ToString16());
    const std::string url = Utf16ToCesu8(script_url.ToString16());
    duk_context* ctx = heap_.get();

    duk_push_lstring(ctx, url.data(), url.size());
    bool ok = duk_pcompile_lstring_filename(ctx, 0, source.data(), source.size()) == 0;
    if (ok)
        ok = duk_pcall(ctx, 0) == DUK_EXEC_SUCCESS;

    // Either way the stack now holds one value: the program's completion value or what it raised.
    CefString text;
    {
        const StackTopPopper pop{ctx};
        if (!ok)
            duk_safe_to_string(ctx, -1);
        if (duk_is_string(ctx, -1))
            text = TopAsString(ctx);
    }
    if (ok)
        retval = new V8Value(std::move(text));
    else
        exception = new V8Exception(std::move(text));
    return ok;
}

} // namespace cef_impl
