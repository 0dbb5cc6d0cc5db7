// mdr-host: drives codec plug-ins through the stand-in runtime host.

#include "Commands.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/Log.h"
#include "mdrx/StatusException.h"
#include "mdrx/Text.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace mdrhost {

std::string narrow(std::wstring const& text) {
    return mdrx::Text::toUTF8(text);
}

std::wstring wide(std::string const& text) {
    return mdrx::Text::fromUTF8(text);
}

// Absolute and normalised before encoding, so that the same file gives the same URI however its
// path was typed.
std::shared_ptr<mdrx::URI> fileURI(std::string const& path) {
    boost::filesystem::path p = boost::filesystem::absolute(path).lexically_normal();
    return mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(wide(p.string())));
}

// An empty result means that the path is a regular file; otherwise it is the reason, ready for a
// message. Symbolic links are followed, and the error_code overload keeps a missing file from
// throwing.
std::string whyNotAFile(std::string const& path) {
    boost::system::error_code ec;
    boost::filesystem::file_status const status = boost::filesystem::status(path, ec);
    if (boost::filesystem::is_regular_file(status))
        return std::string();
    if (boost::filesystem::is_directory(status))
        return "it is a folder";
    return boost::filesystem::exists(status) ? "it is not a regular file" : "no such file";
}

std::string describe(std::exception const& e) {
    // The pointer form of dynamic_cast gives null for other exceptions, where the reference form
    // would throw.
    auto const* s = dynamic_cast<mdrx::StatusException const*>(&e);
    if (s == nullptr)
        return e.what();
    std::string text =
        "status " + std::to_string(s->getStatus()) + " (" + mdr::getStatusDescription(s->getStatus()) + ")";
    // A status exception may carry no text of its own; the colon is then left out as well.
    return *e.what() != '\0' ? text + ": " + e.what() : text;
}

void printLogLine(mdr::LogLevel level, std::string const& text) {
    // Goes to stderr so that log lines do not mix with what a command prints on stdout.
    if (level >= mdrx::getLogThreshold())
        std::fprintf(stderr, "[%s] %s\n", mdrx::getLogLevelName(level), text.c_str());
}

size_t loadPlugins(GlobalOptions const& options) {
    return mdrx::ExtensionManager::instance().loadPlugins(options.pluginFolder);
}

namespace {

// The lib folder beside the bin folder that holds this executable.
std::string defaultPluginFolder() {
    char buf[4096];
    // readlink() does not terminate the string. Asking for one byte less than the buffer holds
    // leaves room for the terminator at buf[n], even when n is 4095.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "lib";
    buf[n] = '\0';
    boost::filesystem::path exe(buf);
    // Goes up two levels: /opt/mdr/bin/mdr-host gives /opt/mdr/lib. If the link cannot be read,
    // the relative "lib" above is used instead.
    return (exe.parent_path().parent_path() / "lib").string();
}

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void usage(std::FILE* out) {
    std::fprintf(out, "usage: mdr-host [--plugins DIR] [--log-level N] COMMAND [ARGS]\n"
                      "commands:\n"
                      "  info    list the registered extensions and the encoders' options\n"
                      "  export  [--encoder ID] [--output DIR] [--report FILE] [-o key=value]...\n"
                      "          (SCENE.json | --synthetic N)\n"
                      "          run an encoder over a scene and write its output under DIR\n"
                      "  import  FILE [--json]\n"
                      "          decode FILE into one geometry and print its meshes, materials,\n"
                      "          textures and warnings\n"
                      "  embedded FILE [KEY -x OUT]\n"
                      "          print the resolve map of the files embedded in FILE, or write the\n"
                      "          embedded file KEY to OUT\n"
                      "exit status: 0 done, 1 failed, 2 bad command line, 3 export wrote its files\n"
                      "but start shapes failed or were skipped\n");
}

} // namespace
} // namespace mdrhost

int main(int argc, char** argv) {
    using namespace mdrhost;
    GlobalOptions options;
    options.pluginFolder = defaultPluginFolder();
    std::vector<std::string> rest;
    // Global options are taken out wherever they stand, even after the command, and the rest keeps
    // its order. A command therefore never sees --plugins, --log-level or --help among its
    // arguments.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--plugins") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mdr-host: --plugins needs a folder\n");
                return EXIT_CODE_USAGE;
            }
            options.pluginFolder = argv[++i];
            boost::system::error_code ec;
            // Only a folder given by the user is checked here; the default one is passed on
            // without a test.
            if (!boost::filesystem::is_directory(options.pluginFolder, ec)) {
                std::fprintf(stderr, "mdr-host: --plugins: '%s' is not a folder\n", options.pluginFolder.c_str());
                return EXIT_CODE_USAGE;
            }
        } else if (a == "--log-level") {
            char const* text = i + 1 < argc ? argv[++i] : nullptr;
            char* end = nullptr;
            long level = text != nullptr ? std::strtol(text, &end, 10) : -1;
            // The test for an empty text is needed because strtol() returns 0 for it and leaves
            // end at the terminator, which would pass as level 0. For "3x", end stops at the x and
            // the argument is refused.
            if (text == nullptr || *text == '\0' || *end != '\0' || level < mdr::LOG_TRACE || level > mdr::LOG_FATAL) {
                std::fprintf(stderr, "mdr-host: --log-level takes a number from 0 to 5%s%s%s\n",
                             text != nullptr ? ", not '" : "", text != nullptr ? text : "", text != nullptr ? "'" : "");
                return EXIT_CODE_USAGE;
            }
            options.logLevel = static_cast<int>(level);
        } else if (a == "-h" || a == "--help") {
            usage(stdout);
            return EXIT_CODE_OK;
        } else {
            rest.push_back(a);
        }
    }
    // Set before any command runs, so that messages from loading plug-ins already obey the chosen
    // level.
    mdrx::setLogThreshold(static_cast<mdr::LogLevel>(options.logLevel));
    if (rest.empty()) {
        usage(stderr);
        return EXIT_CODE_USAGE;
    }
    std::string command = rest.front();
    // The command's own name is removed, so the run functions get just its arguments.
    rest.erase(rest.begin());
    try {
        if (command == "info")
            return runInfo(options, rest);
        if (command == "export")
            return runExport(options, rest);
        if (command == "import")
            return runImport(options, rest);
        if (command == "embedded")
            return runEmbedded(options, rest);
    } catch (std::exception const& e) {
        // Exceptions from all four commands end here as one line on stderr and the failure code. A
        // command that returns passes its own exit code through.
        std::fprintf(stderr, "mdr-host: %s\n", describe(e).c_str());
        return EXIT_CODE_FAILURE;
    }
    // Reached only when no name matched, since each branch above returns.
    std::fprintf(stderr, "mdr-host: unknown command '%s'\n", command.c_str());
    usage(stderr);
    return EXIT_CODE_USAGE;
}
