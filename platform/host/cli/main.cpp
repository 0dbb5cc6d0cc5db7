// mdr-host: drives codec plug-ins through the stand-in runtime host.

#include "Commands.h"

#include "mdrx/ExtensionManager.h"
#include "mdrx/Log.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace mdrhost {

std::string narrow(std::wstring const& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            uint32_t lo = static_cast<uint32_t>(text[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring wide(std::string const& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (len > 1 && i + len <= s.size()) {
            cp = c & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

size_t loadPlugins(GlobalOptions const& options) {
    return mdrx::ExtensionManager::instance().loadPlugins(options.pluginFolder);
}

namespace {

// The lib folder beside the bin folder that holds this executable.
std::string defaultPluginFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "lib";
    buf[n] = '\0';
    boost::filesystem::path exe(buf);
    return (exe.parent_path().parent_path() / "lib").string();
}

void usage(std::FILE* out) {
    std::fprintf(out, "usage: mdr-host [--plugins DIR] [--log-level N] COMMAND [ARGS]\n"
                      "commands:\n"
                      "  info    list the registered extensions and the encoders' options\n"
                      "  export  [--encoder ID] [--output DIR] [--report FILE] [-o key=value]...\n"
                      "          (SCENE.json | --synthetic N)\n"
                      "          run an encoder over a scene and write its output under DIR\n");
}

} // namespace
} // namespace mdrhost

int main(int argc, char** argv) {
    using namespace mdrhost;
    GlobalOptions options;
    options.pluginFolder = defaultPluginFolder();
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--plugins" && i + 1 < argc) {
            options.pluginFolder = argv[++i];
        } else if (a == "--log-level" && i + 1 < argc) {
            char* end = nullptr;
            long level = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || level < 0 || level > 1000) {
                std::fprintf(stderr, "mdr-host: --log-level takes a number from 0 to 5\n");
                return 2;
            }
            options.logLevel = static_cast<int>(level);
        } else if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        } else {
            rest.push_back(a);
        }
    }
    mdrx::setLogThreshold(static_cast<mdr::LogLevel>(options.logLevel));
    if (rest.empty()) {
        usage(stderr);
        return 2;
    }
    std::string command = rest.front();
    rest.erase(rest.begin());
    try {
        if (command == "info")
            return runInfo(options, rest);
        if (command == "export")
            return runExport(options, rest);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "mdr-host: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "mdr-host: unknown command '%s'\n", command.c_str());
    usage(stderr);
    return 2;
}
