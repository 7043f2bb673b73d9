// The interpreter's command table, a command line, program look-up and batch
// files; the helpers its commands share.
#include "dostools/batchsh/interpreter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dostools/common/tool_support.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/io.h"
#include "screenlib/host/locations.h"

extern char** environ;

namespace batchsh {

namespace dp = screenlib::dospath;
using screenlib::HostError;

void out(std::string_view s) { screenlib::io::writeAll(1, s); }
void outLine(std::string_view s) {
    out(s);
    out("\n");
}
void errLine(std::string_view s) {
    screenlib::io::writeAll(2, s);
    screenlib::io::writeAll(2, "\n");
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string> splitWords(std::string_view s) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        if (i > start) words.emplace_back(s.substr(start, i - start));
    }
    return words;
}

bool statPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool isRegular(const std::string& p) {
    struct stat st;
    return statPath(p, st) && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

const Interpreter::Command Interpreter::kCommands[] = {
    {"copy", &Interpreter::copy}, {"del", &Interpreter::del},     {"erase", &Interpreter::del},
    {"cd", &Interpreter::cd},     {"chdir", &Interpreter::cd},    {"dir", &Interpreter::dir},
    {"pause", &Interpreter::pause}, {"echo", &Interpreter::echo}, {"rem", &Interpreter::rem},
};

Outcome Interpreter::runLine(std::string_view line, bool last) {
    line = trimRight(trimLeft(line));
    if (line.empty()) return {};
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end])) ++end;
    std::string word(line.substr(0, end));
    std::string_view rest = line.substr(end);
    std::string name = dostools::lowerCase(std::string(word));
    for (const Command& c : kCommands) {
        std::string_view cn = c.name;
        if (name == cn) return (this->*c.run)(rest.empty() ? rest : rest.substr(1));
        // "cd\", "cd..", "echo." : a built-in's name ends at a backslash or dot too.
        if (name.size() > cn.size() && name.compare(0, cn.size(), cn) == 0 &&
            (name[cn.size()] == '\\' || name[cn.size()] == '.')) {
            std::string_view args = line.substr(cn.size());
            if (cn == "echo") {
                // "echo." writes what follows the dot, an empty line when nothing does.
                outLine(args.substr(1));
                return {};
            }
            return (this->*c.run)(args);
        }
    }
    return runProgram(word, rest, last);
}

namespace {

// The host file that a command word names: as written when it has an
// extension, else with .COM, .EXE, .BAT and then as it stands.
std::string findProgram(const std::string& word) {
    std::string base = dp::baseName(word);
    if (base.empty() || base == "." || base == "..") return {};
    std::vector<std::string> candidates;
    if (base.find('.') == std::string::npos)
        for (const char* ext : {".COM", ".EXE", ".BAT"}) candidates.push_back(word + ext);
    candidates.push_back(word);
    for (const std::string& c : candidates) {
        try {
            std::string host = dp::resolve(c);
            if (isRegular(host)) return host;
        } catch (const HostError&) {
            return {};
        }
    }
    return {};
}

// Whether a line of the batch text from `pos` on holds a command: a line of
// blanks, or of an @ and blanks, runs nothing.
bool commandFollows(std::string_view text, std::size_t pos) {
    for (std::string_view rest = text.substr(pos); !rest.empty();) {
        std::size_t eol = rest.find_first_of("\r\n");
        std::string_view cmd = trimLeft(rest.substr(0, eol));
        if (!cmd.empty() && cmd.front() == '@') cmd.remove_prefix(1);
        if (!trimRight(cmd).empty()) return true;
        if (eol == std::string_view::npos) break;
        rest.remove_prefix(eol + 1);
    }
    return false;
}

bool endsWithBat(const std::string& path) {
    return path.size() >= 4 && dostools::lowerCase(path.substr(path.size() - 4)) == ".bat";
}

}  // namespace

Outcome Interpreter::runProgram(const std::string& word, std::string_view argText, bool last) {
    std::string host = findProgram(word);
    if (host.empty()) {
        errLine("Bad command or file name");
        return {1, false};
    }
    if (endsWithBat(host)) {
        // A batch file started from a batch file takes over: the first one ends.
        Outcome o = runBatch(host, last);
        o.stopBatch = true;
        return o;
    }
    std::vector<std::string> args = splitWords(argText);
    std::vector<char*> argv;
    argv.push_back(host.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (last) {
        // Nothing is left to do after the program but to pass its exit status
        // on, so it takes the interpreter's place (the same process, terminal,
        // environment and descriptors) rather than being started and waited for.
        ::execve(host.c_str(), argv.data(), environ);
        errLine("Bad command or file name");
        return {1, false};
    }
    pid_t pid;
    int rc = ::posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        errLine("Bad command or file name");
        return {1, false};
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status), false};
    return {1, false};
}

Outcome Interpreter::runBatch(const std::string& hostPath, bool last) {
    if (++depth_ > 16) {
        --depth_;
        errLine("Batch files nested too deeply");
        return {1, true};
    }
    std::string text;
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        --depth_;
        errLine("Batch file missing");
        return {1, true};
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    // Ctrl-Z marks the end of a DOS text file.
    if (auto z = text.find('\x1a'); z != std::string::npos) text.resize(z);

    Outcome outcome;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find_first_of("\r\n", pos);
        std::string_view line(text.data() + pos, (eol == std::string::npos ? text.size() : eol) - pos);
        pos = eol == std::string::npos ? text.size() : eol + 1;
        if (eol != std::string::npos && text[eol] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;

        std::string_view cmd = trimLeft(line);
        bool quiet = !cmd.empty() && cmd.front() == '@';
        if (quiet) cmd.remove_prefix(1);
        if (trimRight(cmd).empty()) continue;
        if (echoOn_ && !quiet) outLine(dp::displayDir(screenlib::host::currentDirectory()) + ">" + std::string(cmd));
        outcome = runLine(cmd, last && !commandFollows(text, pos));
        if (outcome.stopBatch) break;
    }
    --depth_;
    outcome.stopBatch = false;
    return outcome;
}

}  // namespace batchsh
