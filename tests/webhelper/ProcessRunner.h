#pragma once

#include <string>
#include <vector>

// What a finished child process left behind.
struct ProcessResult {
    int exit_status = -1; // exit code, or -1 when the process did not exit by itself
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Where the child's standard output goes: captured into ProcessResult::out, a full device (/dev/full), a pipe
// whose reader is gone before the child writes, or nowhere (closed).
enum class StdoutTo { kCaptured, kFullDevice, kGoneReader, kClosed };

// Runs program with args, feeding input on its standard input. With keep_input_open the input pipe stays open
// until the process ends, so a process that waits for the end of its input runs into the timeout.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         bool keep_input_open = false, int timeout_ms = 10000,
                         StdoutTo stdout_to = StdoutTo::kCaptured);
