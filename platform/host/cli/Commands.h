#pragma once

#include <string>
#include <vector>

namespace mdrhost {

// Options common to every command.
struct GlobalOptions {
    std::string pluginFolder;
    int logLevel = 3;
};

// Loads the plug-ins of the folder through the extension manager; answers how many loaded.
size_t loadPlugins(GlobalOptions const& options);

// Narrow (UTF-8) and wide text, for printing host strings.
std::string narrow(std::wstring const& text);

int runInfo(GlobalOptions const& options, std::vector<std::string> const& args);

} // namespace mdrhost
