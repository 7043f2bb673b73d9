// Messages, questions at the keyboard and DOS path arguments for the archivers.
#include "dostools/common/tool_support.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/program_info.h"

namespace dostools {

namespace {
// Gives command-line tools their console messages, questions, argument parsing and path
// conversion. The program name lives in one static string; it starts every complaint and is part
// of temporary file names, so setProgramName() belongs before either. parseCommandLine() cleans
// the arguments, passes options and operands to the caller's callbacks and tells how the parse
// ended. A result other than Run goes to answerCommandLine(), which prints the answer and gives
// the exit status. Progress and prompts go to standard output and complaints to standard error,
// flushed at once so that they appear in order.
std::string& nameStore() {
    static std::string name = "dostool";
    return name;
}
}  // namespace

void setProgramName(std::string_view name) { nameStore() = std::string(name); }
const std::string& programName() { return nameStore(); }

void report(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(std::string_view text) {
    // Progress still in the buffer goes out first, or it could appear after the complaint when
    // both streams share a terminal.
    std::fflush(stdout);
    std::string line = programName() + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool askLine(std::string_view prompt, std::string& answer) {
    std::fwrite(prompt.data(), 1, prompt.size(), stdout);
    std::fflush(stdout);
    answer.clear();
    int c;
    // Tells an empty line, which gives true and an empty answer, from closed input, which gives
    // false. A last line without its line end still counts: "y" and then the end of input gives
    // true.
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        answer.push_back(static_cast<char>(c));
    }
    // Input with DOS line ends leaves a carriage return: "y\r\n" becomes "y".
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    // A terminal echoes the answer and its line end; other input does not.
    if (c == EOF || !::isatty(STDIN_FILENO)) std::fputc('\n', stdout);
    std::fflush(stdout);
    return any;
}

bool askYesNo(std::string_view prompt) {
    std::string answer;
    while (askLine(prompt, answer)) {
        std::size_t i = answer.find_first_not_of(" \t");
        // A blank answer asks again, as does one starting with another letter. Only the first
        // character after the blanks counts, so " Yes" is yes.
        if (i == std::string::npos) continue;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
        if (c == 'y') return true;
        if (c == 'n') return false;
    }
    return false;
}

void printUsage(const char* const* lines, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) std::printf("%s\n", lines[i]);
    std::fflush(stdout);
}

Parsed parseCommandLine(int argc, char** argv, std::string_view letters,
                        const std::function<bool(char letter, const char* value)>& option,
                        const std::function<void(const std::string&)>& operand) {
    // Owns the text that getopt_long works on. It must be complete before av takes pointers into
    // it, since a growing vector moves its strings.
    std::vector<std::string> args{argc > 0 ? argv[0] : programName()};
    for (int i = 1; i < argc; ++i)
        if (std::string a = dropTrailingBlanks(argv[i]); !a.empty()) args.push_back(std::move(a));
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);

    // "-" first: every other argument comes back in its place as option 1,
    // whatever POSIXLY_CORRECT says, so that options may stand anywhere.
    std::string shortOptions = "-";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Finds the end of the colons after a letter. For "ob::", o has none and adds "oO"; b
        // takes the "::" up to the end and adds "b::B::", and i then skips those colons.
        std::size_t colons = letters.find_first_not_of(':', i + 1);
        std::string value(letters.substr(i + 1, (colons == std::string_view::npos ? letters.size() : colons) - i - 1));
        const auto c = static_cast<unsigned char>(letters[i]);
        shortOptions += std::string(1, static_cast<char>(c)) + value;
        shortOptions += std::string(1, static_cast<char>(std::toupper(c))) + value;
        i += value.size();
    }
    // -h as well as --help, in either case like the tools' own letters.
    shortOptions += "hH";
    // Starting at 256 keeps these codes apart from the option letters, which are single bytes.
    enum { kHelp = 256, kVersion };
    const struct option longOptions[] = {
        {"help", no_argument, nullptr, kHelp}, {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};

    const int count = static_cast<int>(args.size());
    opterr = 0;  // the complaints are ours
    optind = 0;  // a fresh parse
    int c;
    while ((c = ::getopt_long(count, av.data(), shortOptions.c_str(), longOptions, nullptr)) != -1) {
        // Ends the parse at once: options and operands before it have already reached the
        // callbacks, later ones never do.
        if (c == kHelp || c == 'h' || c == 'H') return Parsed::Help;
        if (c == kVersion) return Parsed::Version;
        if (c == 1) {
            operand(optarg);
        } else if (c == '?') {
            // optopt holds an unknown letter, but is 0 for an unknown long option; then the
            // argument just passed is shown whole, such as '--foo'.
            complain("unknown option " +
                     quoted(optopt ? "-" + std::string(1, static_cast<char>(optopt)) : std::string(av[optind - 1])));
            return Parsed::Bad;
        } else if (!option(static_cast<char>(std::tolower(c)), optarg)) {
            return Parsed::Bad;
        }
    }
    for (int i = optind; i < count; ++i) operand(av[i]);  // after "--"
    return Parsed::Run;
}

// Run would also end in the usage text and exitcode::Usage, so callers test for it first.
int answerCommandLine(Parsed parsed, const char* const* usage, std::size_t count) {
    if (parsed == Parsed::Help) return screenlib::info::printHelp(programName(), std::span(usage, count));
    if (parsed == Parsed::Version) return screenlib::info::printVersion(programName());
    printUsage(usage, count);
    return exitcode::Usage;
}

std::string lowerCase(std::string s) {
    // tolower() is undefined for negative values, which a plain char above 0x7F may be; hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string dropTrailingBlanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::string quoted(std::string_view s) { return "'" + screenlib::caretForm(s) + "'"; }

// Sets `host` only on success and `problem` only on failure. Exceptions other than HostError pass
// through to the caller.
bool hostPath(std::string_view dosPath, std::string& host, std::string& problem) {
    try {
        host = screenlib::dospath::resolve(dosPath);
        return true;
    } catch (const screenlib::HostError&) {
        // resolve() refuses only a drive letter whose directory is not set.
        const char letter = screenlib::dospath::driveLetter(dosPath);
        problem = std::string("drive ") + letter + ": is not mapped (DOS_DRIVE_" + letter + " is not set)";
        return false;
    }
}

// "/a/b.zip" gives "/a", "/b.zip" gives "/" and "b.zip" gives ".". The root needs its own case, as
// cutting at slash 0 would leave an empty path.
std::string directoryOf(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

// Copied into a string because a later strerror() call may overwrite its buffer.
std::string systemError(int errnum) { return std::strerror(errnum); }

}  // namespace dostools
