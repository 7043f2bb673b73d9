// --help (-h) and --version, on standard output only.
#include "screenlib/host/program_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef SYSTEM_VERSION
#error "SYSTEM_VERSION is set by the build from the project's version"
#endif

namespace screenlib::info {

namespace {

// Sends what was written; 1 and a message when it could not be sent.
int finish(std::string_view program) {
    // Output is buffered, so a full disk may show only at the flush; ferror also catches an
    // earlier write that failed, which a later flush need not report again.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    // Taken before the message is built, since allocating the strings may change errno.
    const int e = errno;
    std::string line = std::string(program) + ": cannot write to standard output: " + std::strerror(e) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

void writeLine(std::string_view text) {
    // Written by length, because a view need not end in character 0. The results are not looked at
    // here: the stream's error flag keeps a failure until finish() asks.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

std::string_view version() { return SYSTEM_VERSION; }

int printVersion(std::string_view program) {
    writeLine(std::string(program) + " " + std::string(version()));
    return finish(program);
}

int printHelp(std::string_view program, std::span<const char* const> help) {
    for (const char* line : help) writeLine(line);
    return finish(program);
}

std::optional<int> answerInfoOption(int argc, char** argv, std::string_view program,
                                    std::span<const char* const> help) {
    // Starts after the program's name; "x --version --help" passes over x and prints the version
    // alone.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return printHelp(program, help);
        if (arg == "--version") return printVersion(program);
    }
    return std::nullopt;
}

}  // namespace screenlib::info
