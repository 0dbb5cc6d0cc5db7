/*
 * Picks the application object for a CEF subprocess from its process-type switch, then hands over
 * to CEF; a launch without that switch fails with -1.
 */
#include <iostream>
#include <string>

#include "Constants.h"
#include "Renderer.h"
#include "Unknown.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"

int main(int argc, char* argv[]) {
    const scoped_refptr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
    if (!command_line) {
        std::cerr << "vorel/n: fatal - command line could not be created" << std::endl;
        return -1;
    }
    command_line->InitFromArgv(argc, argv);

    // The browser process is the application itself; the helper only ever runs its subprocesses.
    if (!command_line->HasSwitch(vorel::kProcessType)) {
        std::cerr << "vorel/n: fatal - process helper launched with browser process type" << std::endl;
        return -1;
    }

    const std::string process_type = command_line->GetSwitchValue(vorel::kProcessType).ToString();
    scoped_refptr<CefApp> app;
    // Zygotes fork into renderers, so they need the same render-process handler.
    if (process_type == vorel::kRendererProcess || process_type == vorel::kZygoteProcess)
        app = new vorel::Renderer();
    else
        app = new vorel::Unknown();

    // Blocks until the subprocess exits, and its exit code becomes the helper's; app holds its
    // reference throughout.
    return CefExecuteProcess(CefMainArgs(argc, argv), app, nullptr);
}
