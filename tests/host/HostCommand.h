#pragma once

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fixtures {

struct RunResult {
    int exitCode = -1;
    std::string output; // standard output, then standard error when `withErrors`
};

// Runs the built mdr-host with the tests' plug-in folder. `before` is shell text put in front of the command
// (variables, limits), e.g. "ulimit -f 8; LC_ALL=C ".
inline RunResult runHost(std::string const& args, bool withErrors = true, std::string const& before = "") {
    std::string cmd = before + "'" + MDR_HOST_EXE + "' --plugins '" + TEST_PLUGIN_DIR + "' " + args +
                      (withErrors ? " 2>&1" : " 2>/dev/null");
    RunResult r;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof(buf), p)) > 0;)
        r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string slurp(boost::filesystem::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace fixtures
