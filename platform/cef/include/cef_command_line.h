#pragma once

#include "include/cef_base.h"
#include "include/cef_string.h"

// A process's command line: the program, switches ("--name" or "--name=value") and the other arguments.
class CefCommandLine : public virtual CefBaseRefCounted {
public:
    // A new, empty command line.
    static scoped_refptr<CefCommandLine> CreateCommandLine();

    // Replaces the contents with argv[0..argc). argv[0] is the program.
    virtual void InitFromArgv(int argc, const char* const* argv) = 0;
    virtual bool HasSwitch(const CefString& name) = 0;
    // The switch's value; empty when the switch is absent or has none.
    virtual CefString GetSwitchValue(const CefString& name) = 0;
};
