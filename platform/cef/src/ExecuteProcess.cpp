#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "RenderProcess.h"
#include "SchemeRegistrar.h"
#include "include/cef_app.h"

namespace {

// Shows each custom scheme registration on standard error.
const char kLogSchemesSwitch[] = "log-custom-schemes";

} // namespace

int CefExecuteProcess(const CefMainArgs& args, scoped_refptr<CefApp> application, void* /*windows_sandbox_info*/) {
    try {
        const scoped_refptr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
        command_line->InitFromArgv(args.argc, args.argv);

        cef_impl::SchemeRegistrar registrar(command_line->HasSwitch(kLogSchemesSwitch) ? &std::cerr : nullptr);
        if (application)
            application->OnRegisterCustomSchemes(&registrar);

        // The browser process is the application's own; a subprocess is a renderer when the application gives it
        // a render-process handler, and has nothing to do here otherwise.
        if (!command_line->HasSwitch("type") || !application)
            return 0;
        const scoped_refptr<CefRenderProcessHandler> handler = application->GetRenderProcessHandler();
        if (!handler)
            return 0;
        return cef_impl::RenderProcess::Run(handler, std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "cef: fatal - " << e.what() << std::endl;
        return 1;
    }
}
