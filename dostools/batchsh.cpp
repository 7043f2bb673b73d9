// batchsh: the command interpreter that runs the programs' batch files.
//
// `batchsh /C command-line` runs one command line: a built-in command (copy,
// del, cd, dir, pause, echo, rem), a batch file, or a host program started
// directly with the rest of the line as its arguments. No line is ever handed
// to a host shell.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/io.h"
#include "screenlib/host/program_info.h"

extern char** environ;

namespace batchsh {
namespace {

namespace dp = screenlib::dospath;
using screenlib::HostError;

// --- output ---------------------------------------------------------------

// Output that cannot be written (the terminal is gone) is dropped.
void writeFd(int fd, std::string_view s) { screenlib::io::writeAll(fd, s); }

void out(std::string_view s) { writeFd(1, s); }
void outLine(std::string_view s) {
    out(s);
    out("\n");
}
void errLine(std::string_view s) {
    writeFd(2, s);
    writeFd(2, "\n");
}

// --- text helpers -----------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words of `s`, split at blanks; runs of blanks give no empty words.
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

std::string withThousands(unsigned long long n) {
    std::string digits = std::to_string(n);
    std::string r;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0) r.push_back(',');
        r.push_back(*it);
        ++count;
    }
    std::reverse(r.begin(), r.end());
    return r;
}

std::string padRight(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// --- host file system -------------------------------------------------------

bool statPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool isDirectory(const std::string& p) {
    struct stat st;
    return statPath(p, st) && S_ISDIR(st.st_mode);
}

bool isRegular(const std::string& p) {
    struct stat st;
    return statPath(p, st) && S_ISREG(st.st_mode);
}

std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

std::string currentDir() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return ".";
    return buf;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// True when `p` names a drive letter and colon only ("a:", "C:").
bool isDriveOnly(std::string_view p) {
    return p.size() == 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool hasUnmappedDrive(std::string_view p) {
    if (p.size() < 2 || p[1] != ':' || !std::isalpha(static_cast<unsigned char>(p[0]))) return false;
    std::string var = "DOS_DRIVE_";
    var.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(p[0]))));
    const char* dir = std::getenv(var.c_str());
    return !dir || !*dir;
}

// The drive whose directory holds the host directory `dir` (the deepest one
// when mappings nest): its letter and its directory, or letter 0.
struct Drive {
    char letter = 0;
    std::string root;
};

Drive driveOf(const std::string& dir) {
    Drive best;
    std::string d = realPath(dir);
    if (d.empty()) return best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string var = std::string("DOS_DRIVE_") + letter;
        const char* mapped = std::getenv(var.c_str());
        if (!mapped || !*mapped) continue;
        std::string root = realPath(mapped);
        if (root.empty()) continue;
        bool inside = d == root || root == "/" ||
                      (d.size() > root.size() && d.compare(0, root.size(), root) == 0 && d[root.size()] == '/');
        if (inside && root.size() > best.root.size()) best = Drive{letter, root};
    }
    return best;
}

// A host directory as the user sees it: "C:\WORK" when it lies on a mapped
// drive, else the host path.
std::string displayDir(const std::string& dir) {
    Drive drive = driveOf(dir);
    if (!drive.letter) return realPath(dir).empty() ? dir : realPath(dir);
    std::string d = realPath(dir);
    std::string rest = d.substr(drive.root == "/" ? 1 : drive.root.size());
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, drive.letter) + ":\\" + rest;
}

// The root of the current drive: the mapped directory that the current
// directory lies in, else the host root.
std::string driveRoot() {
    Drive drive = driveOf(currentDir());
    return drive.letter ? drive.root : "/";
}

// --- the interpreter --------------------------------------------------------

struct Outcome {
    int status = 0;
    bool stopBatch = false;  // the rest of the batch file is not run
};

class Interpreter {
public:
    Outcome runLine(std::string_view line);

private:
    using Builtin = Outcome (Interpreter::*)(std::string_view args);
    struct Command {
        const char* name;
        Builtin run;
    };
    static const Command kCommands[];

    Outcome copy(std::string_view args);
    Outcome del(std::string_view args);
    Outcome cd(std::string_view args);
    Outcome dir(std::string_view args);
    Outcome pause(std::string_view args);
    Outcome echo(std::string_view args);
    Outcome rem(std::string_view) { return {}; }

    Outcome runProgram(const std::string& word, std::string_view args);
    Outcome runBatch(const std::string& hostPath);

    bool echoOn_ = true;
    int depth_ = 0;
};

const Interpreter::Command Interpreter::kCommands[] = {
    {"copy", &Interpreter::copy}, {"del", &Interpreter::del},     {"erase", &Interpreter::del},
    {"cd", &Interpreter::cd},     {"chdir", &Interpreter::cd},    {"dir", &Interpreter::dir},
    {"pause", &Interpreter::pause}, {"echo", &Interpreter::echo}, {"rem", &Interpreter::rem},
};

Outcome Interpreter::runLine(std::string_view line) {
    line = trimRight(trimLeft(line));
    if (line.empty()) return {};
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end])) ++end;
    std::string word(line.substr(0, end));
    std::string_view rest = line.substr(end);
    std::string name = lower(word);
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
    return runProgram(word, rest);
}

// --- copy -------------------------------------------------------------------

// Why a copy cannot be made, as the interpreter says it; empty when it can.
using Failure = std::string;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// The host files that copy's source argument names: the files its wildcards
// match, or the one file it names; none when nothing is there.
std::vector<std::string> collectSources(const std::string& src) {
    std::vector<std::string> sources;
    try {
        if (dp::hasWildcards(dp::baseName(src))) {
            sources = dp::expand(src);
        } else {
            std::string host = dp::resolve(src);
            if (isRegular(host)) sources.push_back(host);
        }
    } catch (const HostError&) {
    }
    return sources;
}

struct Destination {
    std::string host;
    bool directory = false;  // each file goes in under its own name
};

// Where copy's destination argument `dst` puts `count` files.
Failure resolveDestination(const std::string& dst, std::size_t count, Destination& d) {
    try {
        d.host = dp::resolve(dst);
    } catch (const HostError&) {
        return "Invalid drive - " + dst;
    }
    d.directory = isDirectory(d.host);
    char last = dst.empty() ? 0 : dst.back();
    if (!d.directory && (last == '\\' || last == '/' || last == ':')) return "Path not found - " + dst;
    if (!d.directory && count > 1) return "Cannot copy several files to one file - " + dst;
    return {};
}

// The file that writing to `path` reaches: a link is followed to the file it
// names, also one that does not exist yet, so that a copy through a link
// fills the file the link names and leaves the link in place.
std::string linkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) break;
        std::string to(buf, static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : joinPath(dostools::directoryOf(path), to);
    }
    return path;
}

Failure openFailure(int e, const std::string& dst) {
    if (e == ENOENT || e == ENOTDIR) return "Path not found - " + dst;
    return "Access denied - " + dst;
}

Failure writeFailure(int e, const std::string& dst) {
    if (e == ENOSPC || e == EDQUOT) return "Insufficient disk space";
    return "Read or write error - " + dst;
}

// Copies all that `in` holds to `out`. On failure returns false with the
// write's errno in `writeErrno`, or 0 when reading failed.
bool copyBytes(int in, int out, int& writeErrno) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return true;
        if (n < 0) {
            writeErrno = 0;
            return false;
        }
        if (int e = screenlib::io::writeAll(out, std::string_view(buf, static_cast<std::size_t>(n)))) {
            writeErrno = e;
            return false;
        }
    }
}

// The copy keeps the source's date, as the archivers' update test expects.
void takeDate(int fd, const struct stat& source) {
    struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

// A device or other special file that exists is written as it stands.
Failure copyInPlace(int in, const struct stat& source, const std::string& target, const std::string& dst) {
    Descriptor out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.fd < 0) return openFailure(errno, dst);
    int writeErrno = 0;
    bool ok = copyBytes(in, out.fd, writeErrno);
    if (ok) takeDate(out.fd, source);
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    return ok ? Failure() : writeFailure(writeErrno, dst);
}

// Copies the host file `from`, whose status is `source`, to `to`; `src` and
// `dst` are the arguments as written, for the messages. A file is written
// under a new name in its directory and renamed over the old one only once
// all of it is on the disk, so a copy that fails (a full disk) leaves the old
// file as it was and nothing of the new one.
Failure copyFile(const std::string& from, const struct stat& source, const std::string& to, const std::string& src,
                 const std::string& dst) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return "Access denied - " + src;
    std::string target = linkTarget(to);
    struct stat old;
    bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return "Access denied - " + dst;
    if (exists && !S_ISREG(old.st_mode)) return copyInPlace(in.fd, source, target, dst);
    if (exists && ::access(target.c_str(), W_OK) != 0) return "Access denied - " + dst;

    std::string dir = dostools::directoryOf(target);
    Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0) return openFailure(errno, dst);
    dostools::TempFile out;  // removed again unless committed
    if (!out.create(dirFd.fd, dir)) return openFailure(errno, dst);
    if (exists) {
        // The new file takes the old one's place, with its owner and permissions.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            int ignored = ::fchown(out.fd(), old.st_uid, old.st_gid);  // only root may give a file away
            (void)ignored;
        }
        ::fchmod(out.fd(), old.st_mode & 07777);
    }
    int writeErrno = 0;
    if (!copyBytes(in.fd, out.fd(), writeErrno)) return writeFailure(writeErrno, dst);
    takeDate(out.fd(), source);
    if (!out.close(true) || !out.commit(dirFd.fd, target.substr(target.find_last_of('/') + 1)))
        return writeFailure(errno, dst);
    return {};
}

// copy SRC DST: SRC may hold wildcards, DST may be a directory (or a drive).
// A failed copy ends the batch file.
Outcome Interpreter::copy(std::string_view argText) {
    auto args = splitWords(argText);
    if (args.empty()) {
        errLine("Required parameter missing");
        return {1, true};
    }
    const std::string& src = args[0];
    std::string dst = args.size() > 1 ? args[1] : std::string(".");
    auto failed = [](const Failure& message) {
        errLine(message);
        outLine("        0 file(s) copied");
        return Outcome{1, true};
    };

    std::vector<std::string> sources = collectSources(src);
    if (sources.empty()) return failed("File not found - " + src);
    Destination dest;
    if (Failure f = resolveDestination(dst, sources.size(), dest); !f.empty()) return failed(f);

    int copied = 0;
    for (const std::string& from : sources) {
        std::string to = dest.directory ? joinPath(dest.host, dp::baseName(from)) : dest.host;
        struct stat source, existing;
        if (!statPath(from, source)) return failed("File not found - " + src);
        if (statPath(to, existing) && existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            return failed("File cannot be copied onto itself");
        if (sources.size() > 1) outLine(dp::baseName(from));
        if (Failure f = copyFile(from, source, to, src, dst); !f.empty()) return failed(f);
        ++copied;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
    outLine(line);
    return {};
}

Outcome Interpreter::del(std::string_view argText) {
    auto args = splitWords(argText);
    if (args.empty()) {
        errLine("Required parameter missing");
        return {1, false};
    }
    Outcome result;
    for (const std::string& spec : args) {
        try {
            screenlib::dosfs::removeFiles(spec);
        } catch (const HostError& e) {
            if (e.number == screenlib::err::FileNotFound)
                errLine("File not found - " + spec);
            else if (e.number == screenlib::err::PathNotFound)
                errLine("Path not found - " + spec);
            else
                errLine("Access denied - " + spec);
            result.status = 1;
        }
    }
    return result;
}

Outcome Interpreter::cd(std::string_view argText) {
    std::string arg(trimRight(trimLeft(argText)));
    if (arg.empty()) {
        outLine(displayDir(currentDir()));
        return {};
    }
    if (isDriveOnly(arg)) {
        if (hasUnmappedDrive(arg)) {
            errLine("Invalid drive");
            return {1, false};
        }
        outLine(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])))) + ":\\");
        return {};
    }
    std::string target;
    if (arg.front() == '\\') {
        // A DOS path from the root: the root of the current drive.
        std::string rest = arg;
        while (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
        target = driveRoot();
        if (!rest.empty()) {
            try {
                target = dp::resolve(joinPath(target, rest));
            } catch (const HostError&) {
                target.clear();
            }
        }
    } else {
        try {
            target = dp::resolve(arg);
        } catch (const HostError&) {
            errLine("Invalid drive");
            return {1, false};
        }
    }
    if (target.empty() || ::chdir(target.c_str()) != 0) {
        errLine("Invalid directory");
        return {1, false};
    }
    return {};
}

std::string dirLine(const std::string& name, const struct stat& st) {
    char when[32];
    struct tm tm;
    localtime_r(&st.st_mtime, &tm);
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    std::snprintf(when, sizeof when, "%02d-%02d-%02d  %2d:%02d%c", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                  hour, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
    std::string size = S_ISDIR(st.st_mode) ? padRight("<DIR>", 14)
                                           : padLeft(withThousands(static_cast<unsigned long long>(st.st_size)), 14);
    return padRight(name, 20) + " " + size + "  " + when;
}

Outcome Interpreter::dir(std::string_view argText) {
    auto args = splitWords(argText);
    std::string spec = args.empty() ? std::string() : args[0];
    if (hasUnmappedDrive(spec)) {
        errLine("Invalid drive");
        return {1, false};
    }
    std::string directory;
    std::string pattern = "*.*";
    try {
        std::string host = spec.empty() ? std::string(".") : dp::resolve(spec);
        if (isDirectory(host)) {
            directory = host;
        } else {
            std::string t = dp::translate(spec);
            auto slash = t.find_last_of('/');
            pattern = slash == std::string::npos ? t : t.substr(slash + 1);
            directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : dp::resolve(t.substr(0, slash)));
        }
    } catch (const HostError&) {
        errLine("File not found");
        return {1, false};
    }

    struct Entry {
        std::string name;
        struct stat st;
    };
    std::vector<Entry> entries;
    if (DIR* d = ::opendir(directory.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == ".." || !dp::wildMatch(pattern, n)) continue;
            Entry entry{n, {}};
            if (statPath(joinPath(directory, n), entry.st)) entries.push_back(entry);
        }
        ::closedir(d);
    } else {
        errLine("File not found");
        return {1, false};
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return lower(a.name) < lower(b.name); });

    outLine(" Directory of " + displayDir(directory));
    outLine("");
    if (entries.empty()) {
        errLine("File not found");
        return {1, false};
    }
    unsigned long long bytes = 0;
    int files = 0;
    for (const Entry& e : entries) {
        outLine(dirLine(e.name, e.st));
        if (!S_ISDIR(e.st.st_mode)) {
            ++files;
            bytes += static_cast<unsigned long long>(e.st.st_size);
        }
    }
    char line[96];
    std::snprintf(line, sizeof line, "%9d file(s) %14s bytes", files, withThousands(bytes).c_str());
    outLine(line);
    struct statvfs vfs;
    if (::statvfs(directory.c_str(), &vfs) == 0) {
        unsigned long long freeBytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
        std::snprintf(line, sizeof line, "%24s bytes free", withThousands(freeBytes).c_str());
        outLine(line);
    }
    return {};
}

// Reads one key from standard input. On a terminal the line discipline is put
// into non-canonical mode without echo for the key and restored afterwards.
void readOneKey() {
    struct termios saved;
    bool tty = ::tcgetattr(0, &saved) == 0;
    if (tty) {
        struct termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(0, TCSANOW, &raw);
    }
    unsigned char c = 0;
    ssize_t n;
    do n = ::read(0, &c, 1);
    while (n < 0 && errno == EINTR);
    if (tty && n == 1 && c == 0x1b) {
        // A function or cursor key is one escape sequence: take all of it.
        pollfd p{0, POLLIN, 0};
        unsigned char rest[16];
        while (::poll(&p, 1, 30) > 0 && ::read(0, rest, sizeof rest) > 0) {
        }
    }
    if (tty) ::tcsetattr(0, TCSANOW, &saved);
}

Outcome Interpreter::pause(std::string_view) {
    out("Press any key to continue . . .");
    readOneKey();
    outLine("");
    return {};
}

Outcome Interpreter::echo(std::string_view text) {
    std::string_view t = trimRight(text);
    std::string word = lower(trimLeft(t));
    if (t.empty()) {
        outLine(echoOn_ ? "ECHO is on" : "ECHO is off");
    } else if (word == "off") {
        echoOn_ = false;
    } else if (word == "on") {
        echoOn_ = true;
    } else {
        outLine(text);
    }
    return {};
}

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

bool endsWithBat(const std::string& path) {
    return path.size() >= 4 && lower(path.substr(path.size() - 4)) == ".bat";
}

Outcome Interpreter::runProgram(const std::string& word, std::string_view argText) {
    std::string host = findProgram(word);
    if (host.empty()) {
        errLine("Bad command or file name");
        return {1, false};
    }
    if (endsWithBat(host)) {
        // A batch file started from a batch file takes over: the first one ends.
        Outcome o = runBatch(host);
        o.stopBatch = true;
        return o;
    }
    std::vector<std::string> args = splitWords(argText);
    std::vector<char*> argv;
    argv.push_back(host.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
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

Outcome Interpreter::runBatch(const std::string& hostPath) {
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

    Outcome last;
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
        if (echoOn_ && !quiet) outLine(displayDir(currentDir()) + ">" + std::string(cmd));
        last = runLine(cmd);
        if (last.stopBatch) break;
    }
    --depth_;
    last.stopBatch = false;
    return last;
}

}  // namespace
}  // namespace batchsh

namespace {

const char* const kHelp[] = {
    "usage: batchsh /C command-line",
    "Runs one command line: a built-in command (copy, del or erase, cd or chdir,",
    "dir, pause, echo, rem), a batch file (.BAT) line by line, or a program started",
    "directly with the rest of the line, split at blanks, as its arguments. Paths",
    "are DOS paths: backslashes, drive letters mapped by DOS_DRIVE_A..DOS_DRIVE_Z,",
    "names in any case. No line ever reaches a host shell.",
    "  --help     show this text and end (before /C only)",
    "  --version  show the version number and end (before /C only)",
    "exit status: the command's or the program's; 1 for a failed built-in or a",
    "  name not found, 2 for a command line without /C",
};

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    int first = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "/C" || std::string_view(argv[i]) == "/c") {
            first = i + 1;
            break;
        }
    }
    // --help and --version count only before /C: after it they are the command line's.
    if (auto status = screenlib::info::answerInfoOption(first ? first - 1 : argc, argv, "batchsh", kHelp))
        return *status;
    if (first == 0) {
        batchsh::errLine("usage: batchsh /C command-line");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        if (i > first) line.push_back(' ');
        line += argv[i];
    }
    dostools::setProgramName("batchsh");  // names the temporary files of a copy
    dostools::installTempCleanup();
    batchsh::Interpreter interpreter;
    return interpreter.runLine(line).status;
}
