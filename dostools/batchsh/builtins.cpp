// The built-in commands but dir: copy, del, cd, pause, echo.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "dostools/batchsh/interpreter.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/io.h"
#include "screenlib/host/locations.h"

namespace batchsh {

namespace dp = screenlib::dospath;
using screenlib::HostError;

namespace {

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
    d.directory = dostools::isDirectory(d.host);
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

}  // namespace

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

namespace {
// The root of the current drive: the mapped directory that the current
// directory lies in, else the host root.
std::string driveRoot() {
    dp::Drive drive = dp::driveOf(screenlib::host::currentDirectory());
    return drive.letter ? drive.root : "/";
}
}  // namespace

Outcome Interpreter::cd(std::string_view argText) {
    std::string arg(trimRight(trimLeft(argText)));
    if (arg.empty()) {
        outLine(dp::displayDir(screenlib::host::currentDirectory()));
        return {};
    }
    if (dp::isDriveOnly(arg)) {
        if (dp::hasUnmappedDrive(arg)) {
            errLine("Invalid drive");
            return {1, false};
        }
        outLine(std::string(1, dp::driveLetter(arg)) + ":\\");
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

namespace {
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

}  // namespace

Outcome Interpreter::pause(std::string_view) {
    out("Press any key to continue . . .");
    readOneKey();
    outLine("");
    return {};
}

Outcome Interpreter::echo(std::string_view text) {
    std::string_view t = trimRight(text);
    std::string word = dostools::lowerCase(std::string(trimLeft(t)));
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

}  // namespace batchsh
