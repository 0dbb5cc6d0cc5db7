/*
 * Turns an argument vector into a map of switches that the lookups then read; each InitFromArgv
 * call starts again from an empty map.
 */
#include "CommandLine.h"

#include <string_view>

scoped_refptr<CefCommandLine> CefCommandLine::CreateCommandLine() {
    return new cef_impl::CommandLine();
}

namespace cef_impl {

void CommandLine::InitFromArgv(int argc, const char* const* argv) {
    switches_.clear();
    if (!argv)
        return;
    // Element 0 is the program's own name by convention, so it is passed over.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const std::string_view arg(argv[i]);
        if (arg == "--")
            break;
        if (arg.size() <= 2 || arg.substr(0, 2) != "--")
            continue;
        const std::string_view body = arg.substr(2);
        const std::size_t eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        // Without an "=", eq is npos, so the name is the whole body and the value is empty;
        // "--type=a=b" gives "type" and "a=b".
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
        switches_[CefString(std::string(name))] = CefString(std::string(value));
    }
}

bool CommandLine::HasSwitch(const CefString& name) {
    return switches_.count(name) != 0;
}

CefString CommandLine::GetSwitchValue(const CefString& name) {
    // Uses find because operator[] would insert a missing name and make HasSwitch answer true for
    // it.
    const auto it = switches_.find(name);
    return it == switches_.end() ? CefString() : it->second;
}

} // namespace cef_impl
