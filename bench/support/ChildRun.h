#pragma once

// Measurements in fresh processes: a child's peak resident size is its own (ru_maxrss of a child
// starts from its parent's size when it only forks, so children are spawned anew), and what it
// prints on standard output comes back as text. Figures over several runs are told as their
// median and range.

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

struct ChildResult {
    bool ok = false; // exited with status 0
    std::string out; // its standard output
    double peakMB = 0;
};

// Runs `argv` (argv[0] the program's path) and waits for it; `withErrors` takes its standard error
// into `out` as well.
inline ChildResult RunChild(const std::vector<std::string>& argv, bool withErrors = false) {
    ChildResult r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        r.out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakMB = usage.ru_maxrss / 1024.0;
    return r;
}

// The path of this program, for running it again as a child.
inline std::string SelfPath() {
    char path[4096] = {};
    const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
    return len > 0 ? std::string(path, static_cast<size_t>(len)) : std::string("/proc/self/exe");
}

// The median of some figures with their lowest and highest.
struct Spread {
    double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

template <class Item, class Get> Spread SpreadOf(const std::vector<Item>& items, Get get) {
    std::vector<double> v;
    for (const Item& i : items)
        v.push_back(get(i));
    return SpreadOf(std::move(v));
}

} // namespace bench
