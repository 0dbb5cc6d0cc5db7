#pragma once

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_scheme.h"
#include "include/cef_string.h"

class CefResourceBundleHandler : public virtual CefBaseRefCounted {};
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {};

// The application's hooks into a process. Every default does nothing or answers none.
class CefApp : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                               scoped_refptr<CefCommandLine> /*command_line*/) {}
    virtual void OnRegisterCustomSchemes(CefSchemeRegistrar* /*registrar*/) {}
    virtual scoped_refptr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
    virtual scoped_refptr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual scoped_refptr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// The process's arguments as main received them.
struct CefMainArgs {
    CefMainArgs(int argc_arg, char** argv_arg) : argc(argc_arg), argv(argv_arg) {}
    int argc;
    char** argv;
};

// Runs a subprocess of the kind its "type" switch names, with application's hooks, and answers its exit code.
int CefExecuteProcess(const CefMainArgs& args, scoped_refptr<CefApp> application, void* windows_sandbox_info);
