// The answers that every program gives to --help and --version.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace screenlib::info {

// The system's version number, one for all of its programs.
std::string_view version();

// --version: "PROGRAM VERSION" on standard output. --help: the lines of
// `help`, one each, on standard output. Both return the exit status: 0, or 1
// with a message on standard error when standard output cannot be written.
int printVersion(std::string_view program);
int printHelp(std::string_view program, std::span<const char* const> help);

// For a program that reads no arguments: when --help (or -h) or --version stands on
// the command line (the first of them counts), the exit status of its
// answer; nothing when the program is to run. Every other argument is
// ignored. Nothing but standard output is touched.
std::optional<int> answerInfoOption(int argc, char** argv, std::string_view program,
                                    std::span<const char* const> help);

}  // namespace screenlib::info
