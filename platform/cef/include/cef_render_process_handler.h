#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

// Handlers and objects the callbacks name; none of them has operations of its own here.
class CefLoadHandler : public virtual CefBaseRefCounted {};
class CefDOMNode : public virtual CefBaseRefCounted {};

// Callbacks of a renderer process. Every default does nothing.
class CefRenderProcessHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnWebKitInitialized() {}
    virtual void OnBrowserCreated(scoped_refptr<CefBrowser> /*browser*/) {}
    virtual void OnBrowserDestroyed(scoped_refptr<CefBrowser> /*browser*/) {}
    virtual scoped_refptr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual void OnContextCreated(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                                  scoped_refptr<CefV8Context> /*context*/) {}
    virtual void OnContextReleased(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                                   scoped_refptr<CefV8Context> /*context*/) {}
    virtual void OnUncaughtException(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                                     scoped_refptr<CefV8Context> /*context*/,
                                     scoped_refptr<CefV8Exception> /*exception*/) {}
    virtual void OnFocusedNodeChanged(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                                      scoped_refptr<CefDOMNode> /*node*/) {}
    // True when the handler took the message.
    virtual bool OnProcessMessageReceived(scoped_refptr<CefBrowser> /*browser*/, scoped_refptr<CefFrame> /*frame*/,
                                          cef_process_id_t /*source_process*/,
                                          scoped_refptr<CefProcessMessage> /*message*/) {
        return false;
    }
};
