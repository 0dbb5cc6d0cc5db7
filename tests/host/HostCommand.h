#pragma once

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Runs the built mdr-host with its standard error on a terminal (standard output goes nowhere)
// and answers what the terminal showed, byte for byte.
inline RunResult runHostOnTerminal(std::vector<std::string> args) {
    args.insert(args.begin(), {MDR_HOST_EXE, "--plugins", TEST_PLUGIN_DIR});
    RunResult r;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return r;
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(master, buf, sizeof(buf));
        if (n > 0)
            r.output.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child has closed the terminal
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened gives an empty string.
inline std::string slurp(boost::filesystem::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace fixtures
