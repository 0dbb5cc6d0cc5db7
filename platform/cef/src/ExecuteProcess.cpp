/*
 * Entry point of a child process: it reads the command line, lets the application register its
 * schemes, then picks the work by the "type" switch and returns an exit code. A standard exception
 * that gets this far is reported on stderr and becomes exit code 1.
 */
#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "RenderProcess.h"
#include "SchemeRegistrar.h"
#include "include/cef_app.h"

int CefExecuteProcess(const CefMainArgs& args, scoped_refptr<CefApp> application, void* /*windows_sandbox_info*/) {
    try {
        const scoped_refptr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
        command_line->InitFromArgv(args.argc, args.argv);
        const CefString type = command_line->GetSwitchValue("type");

        // Lives only until this block ends, so the pointer passed below must not be kept by the
        // application.
        cef_impl::SchemeRegistrar registrar;
        if (application)
            application->OnRegisterCustomSchemes(&registrar);

        if (type == CefString("renderer") || type == CefString("zygote"))
            return cef_impl::RenderProcess::Run(application.get(), std::cin, std::cout, std::cerr);
        // Every other process type has nothing to do here.
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "cef: fatal - " << e.what() << std::endl;
        return 1;
    }
}
