#pragma once

#include "mdr/AttributeMap.h"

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
std::wstring wide(std::string const& text);

// A number in its shortest form; a value of a map as text ("(none)" when missing).
std::string number(double v);
std::string valueText(mdr::AttributeMap const* map, std::wstring const& key);

int runInfo(GlobalOptions const& options, std::vector<std::string> const& args);
int runExport(GlobalOptions const& options, std::vector<std::string> const& args);

} // namespace mdrhost
