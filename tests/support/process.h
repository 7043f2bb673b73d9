// Runs a program as a child process, without a shell, and collects what it writes.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;  // standard output (and standard error, with RunOptions::mergeErr)
    std::string err;
};

// How a program is run: RunOptions().input("y\n").env("DOS_DRIVE_A", dir).
struct RunOptions {
    std::string stdinText;                                    // then the input is closed
    std::map<std::string, std::optional<std::string>> envVars;  // set, or removed when no value
    std::optional<std::filesystem::path> dir;                 // the child's current directory
    rlim_t sizeLimit = RLIM_INFINITY;                         // makes writes fail as on a full disk
    bool errIntoOut = false;                                  // both streams, in order, into `out`

    RunOptions& input(std::string text) {
        stdinText = std::move(text);
        return *this;
    }
    RunOptions& env(const std::string& name, const std::string& value) {
        envVars[name] = value;
        return *this;
    }
    RunOptions& unset(const std::string& name) {
        envVars[name] = std::nullopt;
        return *this;
    }
    RunOptions& cwd(std::filesystem::path d) {
        dir = std::move(d);
        return *this;
    }
    RunOptions& fileSizeLimit(rlim_t bytes) {
        sizeLimit = bytes;
        return *this;
    }
    RunOptions& mergeErr() {
        errIntoOut = true;
        return *this;
    }
};

// Runs `argv` (argv[0] looked up in PATH when it holds no slash) with fork and
// exec in this process's environment changed by the options. A child that
// writes nothing for 30 seconds is killed.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = RunOptions());

// Runs one of the built tools (batchsh, pkzip, pkunzip) by its name.
RunResult runTool(const std::string& name, std::vector<std::string> args, const RunOptions& options = RunOptions());

}  // namespace testsupport
