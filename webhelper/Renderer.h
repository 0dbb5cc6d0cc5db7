#pragma once

#include <atomic>
#include <cstdint>

#include "AppBase.h"
#include "include/cef_render_process_handler.h"

namespace vorel {

// Application of renderer and zygote processes; it is also their render-process handler and answers the
// browser process's "evaljs" messages.
class Renderer : public AppBase, public CefRenderProcessHandler {
public:
    Renderer() = default;

    void AddRef() override;
    bool Release() override;
    bool HasOneRef() const override;
    bool HasAtLeastOneRef() const override;

    scoped_refptr<CefRenderProcessHandler> GetRenderProcessHandler() override;

    void OnWebKitInitialized() override {}
    void OnBrowserCreated(scoped_refptr<CefBrowser> /*browser*/) override {}
    void OnBrowserDestroyed(scoped_refptr<CefBrowser> /*browser*/) override {}
    void OnContextCreated(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                          scoped_refptr<CefV8Context> /*context*/) override {}
    void OnContextReleased(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                           scoped_refptr<CefV8Context> /*context*/) override {}
    void OnUncaughtException(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                             scoped_refptr<CefV8Context> /*context*/,
                             scoped_refptr<CefV8Exception> /*exception*/) override {}

    // Runs the function body in argument 1 of an "evaljs" message in the main frame and sends the message back
    // to the browser process with the JSON text of the result, or the exception message, in argument 1 and
    // 0 or 1 in argument 2. True for "evaljs"; any other message is left alone.
    bool OnProcessMessageReceived(scoped_refptr<CefBrowser> browser, scoped_refptr<CefFrame> frame,
                                  cef_process_id_t source_process, scoped_refptr<CefProcessMessage> message) override;

protected:
    // Only the last Release deletes it.
    ~Renderer() override = default;

private:
    std::atomic<std::int32_t> ref_count_{0};
};

} // namespace vorel
