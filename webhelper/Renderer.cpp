#include "Renderer.h"

#include <string>

#include "Constants.h"

namespace vorel {

void Renderer::AddRef() {
    ref_count_.fetch_add(1, std::memory_order_relaxed);
}

bool Renderer::Release() {
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

bool Renderer::HasOneRef() const {
    return ref_count_.load(std::memory_order_acquire) == 1;
}

bool Renderer::HasAtLeastOneRef() const {
    return ref_count_.load(std::memory_order_acquire) != 0;
}

scoped_refptr<CefRenderProcessHandler> Renderer::GetRenderProcessHandler() {
    return this;
}

bool Renderer::OnProcessMessageReceived(scoped_refptr<CefBrowser> browser, scoped_refptr<CefFrame> /*frame*/,
                                        cef_process_id_t /*source_process*/, scoped_refptr<CefProcessMessage> message) {
    if (!message || message->GetName() != CefString(vorel_evaluate_js))
        return false;
    // A browser the message cannot be answered through is taken as handled, with no reply.
    if (!browser)
        return true;

    // The request is answered with a copy of itself, so that whatever the browser process put around the
    // script comes back as it was.
    const scoped_refptr<CefProcessMessage> reply = message->Copy();
    const scoped_refptr<CefListValue> args = reply->GetArgumentList();

    const scoped_refptr<CefFrame> main_frame = browser->GetMainFrame();
    const scoped_refptr<CefV8Context> context = main_frame ? main_frame->GetV8Context() : nullptr;
    if (context) {
        // The body's own return statement gives the value to turn into JSON.
        const std::string script = "JSON.stringify((function() {" + args->GetString(1).ToString() + "}()))";
        scoped_refptr<CefV8Value> result;
        scoped_refptr<CefV8Exception> exception;
        if (context->Eval(script, "about:blank", 0, result, exception)) {
            args->SetString(1, result ? result->GetStringValue() : CefString());
            args->SetInt(2, 0);
        } else {
            args->SetString(1, exception ? exception->GetMessage() : CefString());
            args->SetInt(2, 1);
        }
    }

    if (const scoped_refptr<CefFrame> target = browser->GetMainFrame())
        target->SendProcessMessage(PID_BROWSER, reply);
    return true;
}

} // namespace vorel
