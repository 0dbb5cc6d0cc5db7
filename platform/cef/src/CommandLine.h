#pragma once

#include <map>

#include "RefCounted.h"
#include "include/cef_command_line.h"

namespace cef_impl {

// Switches are the arguments that start with "--", up to a lone "--"; the text after the first "=" is the
// value. Names are case-sensitive and a repeated switch keeps its last value.
class CommandLine final : public RefCounted<CefCommandLine> {
public:
    void InitFromArgv(int argc, const char* const* argv) override;
    bool HasSwitch(const CefString& name) override;
    CefString GetSwitchValue(const CefString& name) override;

private:
    ~CommandLine() override = default;

    std::map<CefString, CefString> switches_;
};

} // namespace cef_impl
