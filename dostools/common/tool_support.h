// Shared plumbing of the archivers: messages, keyboard questions, DOS path arguments.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "screenlib/host/dospath.h"

namespace dostools {

// Exit statuses of both archivers.
namespace exitcode {
inline constexpr int Ok = 0;
inline constexpr int Partial = 1;      // some names matched nothing or some entries were skipped
inline constexpr int Usage = 2;        // bad command line
inline constexpr int BadArchive = 3;   // archive missing, unreadable or damaged
inline constexpr int WriteFailed = 4;  // a file or the archive could not be written
}  // namespace exitcode

// The name that prefixes every message ("pkunzip: ...").
void setProgramName(std::string_view name);
const std::string& programName();

// One line of progress on standard output, sent at once.
void report(std::string_view line);
// "program: text" on standard error, after any pending progress output.
void complain(std::string_view text);

// Writes `prompt` and reads one line from standard input, without its line end.
// False at the end of input (nothing typed and the input closed).
bool askLine(std::string_view prompt, std::string& answer);
// Asks until the answer starts with y or n; the end of input counts as no.
bool askYesNo(std::string_view prompt);

// Prints the usage text, one line each, on standard output.
void printUsage(const char* const* lines, std::size_t count);
template <std::size_t N>
void printUsage(const char* const (&lines)[N]) {
    printUsage(lines, N);
}

// What a command line asks for once parsed.
enum class Parsed { Run, Help, Version, Bad };

// Parses an archiver's command line with getopt_long in the forms DOS allows:
// options anywhere among the other arguments, letters combined ("-uz") and in
// either case, a value glued to its letter ("-bC:\TEMP"); each argument less
// its trailing blanks, empty ones skipped. `letters` lists the option letters
// in lower case, a letter followed by "::" taking a glued value. Each option
// goes to `option` (its lower-case letter and its value, or null), which
// returns false, having complained, to refuse the command line; every other
// argument goes to `operand`, in order. --help (or -h) and --version end the parse;
// an unknown option is complained of and refuses the command line.
Parsed parseCommandLine(int argc, char** argv, std::string_view letters,
                        const std::function<bool(char letter, const char* value)>& option,
                        const std::function<void(const std::string&)>& operand);

// What a command line that is not to run gets: for --help the usage text and
// status 0, for --version the version, for a bad one the usage text and
// exitcode::Usage. `usage` as for printUsage.
int answerCommandLine(Parsed parsed, const char* const* usage, std::size_t count);
template <std::size_t N>
int answerCommandLine(Parsed parsed, const char* const (&usage)[N]) {
    return answerCommandLine(parsed, usage, N);
}

std::string dropTrailingBlanks(std::string_view s);
std::string lowerCase(std::string s);
std::string quoted(std::string_view s);  // 'text', control characters in caret form (screenlib::caretForm)

// A DOS path argument as a host path (drive letters, backslashes, names found
// without regard to case). On failure returns false and says why in `problem`,
// for example for a drive letter whose DOS_DRIVE_x is not set.
bool hostPath(std::string_view dosPath, std::string& host, std::string& problem);

using screenlib::dospath::isDirectory;
// The directory part of a host path ("." for a bare name).
std::string directoryOf(const std::string& hostPath);

// strerror as a std::string.
std::string systemError(int errnum);

}  // namespace dostools
