#pragma once

#include "mdr/AttributeMap.h"
#include "mdrx/Log.h"
#include "mdrx/URI.h"

#include <exception>
#include <memory>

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

// The "file" URI of a path (made absolute).
std::shared_ptr<mdrx::URI> fileURI(std::string const& path);
// Why a path cannot be read as a file ("no such file", "it is a folder", ...), or empty when it can.
std::string whyNotAFile(std::string const& path);
// An exception as text; a status exception names its status.
std::string describe(std::exception const& e);

// Exit statuses: 0 a clean run, 1 a failure, 2 a bad command line, 3 an export whose files were
// written while start shapes failed.
int const EXIT_CODE_OK = 0;
int const EXIT_CODE_FAILURE = 1;
int const EXIT_CODE_USAGE = 2;
int const EXIT_CODE_SHAPES_FAILED = 3;

// A log line as the host's default handler prints it: "[level] text" on standard error, when
// the level reaches the threshold.
void printLogLine(mdr::LogLevel level, std::string const& text);

// Sends the host's log lines to a handler of its own while it lives.
class ScopedLogHandler {
public:
    explicit ScopedLogHandler(mdrx::LogHandler handler) : mPrevious(mdrx::setLogHandler(std::move(handler))) {}
    ~ScopedLogHandler() { mdrx::setLogHandler(std::move(mPrevious)); }
    ScopedLogHandler(ScopedLogHandler const&) = delete;
    ScopedLogHandler& operator=(ScopedLogHandler const&) = delete;

private:
    mdrx::LogHandler mPrevious;
};

int runInfo(GlobalOptions const& options, std::vector<std::string> const& args);
int runExport(GlobalOptions const& options, std::vector<std::string> const& args);
int runImport(GlobalOptions const& options, std::vector<std::string> const& args);
int runEmbedded(GlobalOptions const& options, std::vector<std::string> const& args);

} // namespace mdrhost
