// The start of a program on the real terminal: the answers to --help and
// --version first, then the lock of its run in the current directory, then
// the program from its first step to its end.
#pragma once

#include <span>
#include <utility>
#include <string_view>

#include "screenlib/host/file_lock.h"
#include "screenlib/host/program_info.h"
#include "screenlib/machine.h"
#include "screenlib/term/terminal_backend.h"

namespace screenlib {

// `Program` is built on the machine and its run() gives how the run ended,
// which is the exit status.
template <typename Program>
int runOnTerminal(int argc, char** argv, std::string_view name, std::span<const char* const> help) {
    if (auto status = info::answerInfoOption(argc, argv, name, help)) return *status;
    // Before the terminal is taken, so that a second run leaves it as it is.
    host::FileLock directory;
    if (auto status = host::lockRunInCurrentDirectory(name, directory)) return *status;
    TerminalBackend terminal;
    Machine machine(terminal);
    Program program(machine);
    return static_cast<int>(program.run());
}

// The same for a program that takes arguments: `Program` is built on the
// machine and `arguments`, which the caller read before the terminal was
// taken (so that a refused command line leaves it untouched).
template <typename Program, typename Arguments>
int runOnTerminal(Arguments arguments) {
    TerminalBackend terminal;
    Machine machine(terminal);
    Program program(machine, std::move(arguments));
    return static_cast<int>(program.run());
}

}  // namespace screenlib
