// Text files by number on the host file system.
#include "screenlib/host/file_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screenlib/host/blanks.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/io.h"
#include "screenlib/host/line_reader.h"
#include "screenlib/host/replacement.h"

namespace screenlib {

struct FileTable::File {
    FileMode mode;
    int fd = -1;
    std::string hostPath;
    host::Replacement replacement;  // OutputAtomic, AppendAtomic, OutputLocked: the new content, fd its
    int lockFd = -1;                // AppendAtomic, OutputLocked: the file itself, locked
    bool created = false;  // AppendAtomic, OutputLocked: the file was not there before
    bool failed = false;
    std::unique_ptr<LineReader> in;  // input: the file's bytes
};

namespace {
[[noreturn]] void fail(int n) { throw HostError{n}; }

int writeError(int e) { return e == ENOSPC || e == EDQUOT ? err::DiskFull : err::PathFileAccess; }

void writeAll(int fd, std::string_view bytes) {
    if (int e = io::writeAll(fd, bytes)) fail(writeError(e));
}

// Opens the file at `path` (made empty when missing, `created` then set) and
// holds its lock. A file replaced or removed while the lock was awaited is
// let go and the one there now is taken, so that a writer that waited builds
// on what the one before it left.
int lockCurrentFile(const std::string& path, bool& created) {
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;  // removed in between
        }
        if (fd < 0) fail(dospath::errorFromErrno(errno, path, false));
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held, now;
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino)
            return fd;
        const int e = errno;
        ::close(fd);
        if (locked != 0) fail(dospath::errorFromErrno(e, path, false));
    }
}

// The marks of the temporary names beside a file saved whole: one for the
// writers without a lock, one for those under the file's lock, so that a lock
// holder removing what killed writers left (theirs are there only while they
// hold the lock) never touches the file of a writer without one.
constexpr std::string_view kUnlockedMark = ".new~";
constexpr std::string_view kLockedMark = ".add~";

// Copies every byte of `from` to `to`.
void copyAll(int from, int to) {
    char buf[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t n = io::readAt(from, buf, sizeof buf, at);
        if (n < 0) fail(err::DeviceIOError);
        if (n == 0) return;
        writeAll(to, {buf, static_cast<std::size_t>(n)});
        at += n;
    }
}
}  // namespace

FileTable::FileTable() = default;

FileTable::~FileTable() {
    for (auto& [n, f] : files_) {
        // An exception leaving a destructor would end the process, so failures are dropped here.
        // Files still open are committed, just as by close.
        try {
            finish(*f, true);
        } catch (...) {
        }
    }
}

void FileTable::open(int number, std::string_view dosPath, FileMode mode) {
    if (number < 1 || number > 255) fail(err::BadFileNameOrNumber);
    if (files_.count(number)) fail(err::FileAlreadyOpen);
    const std::string trimmed(withoutTrailingBlanks(dosPath));
    if (trimmed.empty()) fail(err::BadFileNameOrNumber);
    auto f = std::make_unique<File>();
    f->mode = mode;
    const bool reading = mode == FileMode::Input;
    try {
        f->hostPath = dospath::resolve(trimmed);
    } catch (const HostError& e) {
        // Only an unmapped drive fails here. Nothing exists on it: a file to be
        // read is not found, any other path is not found.
        if (reading && e.number == err::PathNotFound) fail(err::FileNotFound);
        throw;
    }
    if (f->hostPath.empty() || f->hostPath.back() == '/') fail(err::BadFileNameOrNumber);
    struct stat st;
    if (::stat(f->hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail(err::PathFileAccess);
    int flags = O_CLOEXEC;
    std::string target = f->hostPath;
    // The new content of a file saved whole, written at f->fd.
    auto beginReplacement = [&f](std::string_view mark) {
        if (!f->replacement.begin(f->hostPath, mark))
            fail(dospath::errorFromErrno(errno, f->hostPath + std::string(mark), false));
        f->fd = f->replacement.fd();
    };
    switch (mode) {
    case FileMode::Input: flags |= O_RDONLY; break;
    case FileMode::Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case FileMode::OutputAtomic: {
        if (!dospath::parentExists(target)) fail(err::PathNotFound);
        if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
            fail(err::PathFileAccess);
        // A file reached through a link is replaced where it really lies.
        char real[PATH_MAX];
        if (::realpath(target.c_str(), real)) f->hostPath = real;
        beginReplacement(kUnlockedMark);
        break;
    }
    case FileMode::AppendAtomic:
    case FileMode::OutputLocked: {
        if (!dospath::parentExists(target)) fail(err::PathNotFound);
        char real[PATH_MAX];
        if (::realpath(target.c_str(), real)) f->hostPath = real;
        f->lockFd = lockCurrentFile(f->hostPath, f->created);
        host::removeLeftovers(f->hostPath, kLockedMark);
        try {
            beginReplacement(kLockedMark);
            if (mode == FileMode::AppendAtomic) copyAll(f->lockFd, f->fd);
        } catch (const HostError&) {
            f->failed = true;
            finish(*f, false);
            throw;
        }
        break;
    }
    }
    if (f->fd < 0) f->fd = ::open(target.c_str(), flags, 0666);
    if (f->fd < 0) fail(dospath::errorFromErrno(errno, target, reading));
    if (reading) {
        f->in = std::make_unique<LineReader>([fd = f->fd](char* into, std::size_t room) {
            ssize_t r;
            while ((r = ::read(fd, into, room)) < 0 && errno == EINTR) {
            }
            // A device that cannot be read: the file counts as ended, so that a
            // handler passing the error over never reads it again and again.
            if (r < 0) fail(err::DeviceIOError);
            return static_cast<std::size_t>(r);
        });
    }
    files_[number] = std::move(f);
    ++changes_;
}

void FileTable::finish(File& f, bool commit) {
    if (f.mode == FileMode::AppendAtomic || f.mode == FileMode::OutputLocked) {
        finishAppend(f, commit);
        return;
    }
    if (f.fd < 0) return;
    const int fd = f.fd;
    f.fd = -1;
    if (f.mode == FileMode::OutputAtomic) {
        if (!commit || f.failed)
            f.replacement.discard();
        else if (!f.replacement.commit())
            fail(err::PathFileAccess);
        return;
    }
    ::close(fd);
}

// The new whole replaces the file while its lock is held; on any failure the
// file stays as it was (and one that was not there is not left behind).
void FileTable::finishAppend(File& f, bool commit) {
    if (f.lockFd < 0) return;
    const bool keep = commit && !f.failed && f.fd >= 0;
    f.fd = -1;
    int failure = 0;
    // The same numbers as a failed write for the forcing to disk: 61 for a full disk, 75 else.
    if (keep && !f.replacement.commit()) failure = dospath::errorFromErrno(errno, f.hostPath, false);
    if (!keep || failure) {
        f.replacement.discard();
        if (f.created) ::unlink(f.hostPath.c_str());
    }
    ::close(f.lockFd);
    f.lockFd = -1;
    if (failure) fail(failure);
}

void FileTable::close(int number) {
    auto it = files_.find(number);
    if (it == files_.end()) return;
    auto f = std::move(it->second);
    files_.erase(it);
    ++changes_;
    if (last_ == f.get()) last_ = nullptr;
    finish(*f, true);
}

void FileTable::closeAll() {
    auto all = std::move(files_);
    files_.clear();
    ++changes_;
    last_ = nullptr;
    for (auto& [n, f] : all) {
        try {
            finish(*f, true);
        } catch (const HostError&) {
        }
    }
}

FileTable::File& FileTable::get(int number) {
    // lastNumber_ counts only while last_ is set, so the pointer is tested first.
    if (last_ && number == lastNumber_) return *last_;
    auto it = files_.find(number);
    if (it == files_.end()) fail(err::BadFileNameOrNumber);
    lastNumber_ = number;
    last_ = it->second.get();
    return *last_;
}

FileTable::File& FileTable::input(int number) {
    File& f = get(number);
    // Only Input files have a LineReader; this check is what lets callers use f.in without testing
    // it.
    if (f.mode != FileMode::Input) fail(err::BadFileMode);
    return f;
}

int FileTable::peek(File& f) { return f.in->peek(); }

int FileTable::next(File& f) {
    int c = f.in->peek();
    if (c >= 0) f.in->take();
    return c;
}

bool FileTable::eof(int number) {
    File& f = get(number);
    // A file open for writing has nothing to read and reports its end at once.
    if (f.mode != FileMode::Input) return true;
    return f.in->atEnd();
}

LineReader& FileTable::lines(int number) { return *input(number).in; }

std::string FileTable::readLine(int number) { return std::string(readLineView(number)); }

std::string_view FileTable::readLineView(int number) {
    return input(number).in->nextLine();
}

void FileTable::skipSeparator(File& f) {
    // Takes at most one separator, counting a carriage return with its line feed as one. In "1,,2"
    // the second comma therefore ends an empty item.
    int c = peek(f);
    if (c == ',') {
        f.in->take();
    } else if (c == '\r') {
        f.in->take();
        if (peek(f) == '\n') f.in->take();
    } else if (c == '\n') {
        f.in->take();
    }
}

std::string FileTable::readItemString(int number) {
    File& f = input(number);
    while (peek(f) == ' ') f.in->take();
    if (peek(f) < 0) fail(err::InputPastEnd);
    std::string s;
    if (peek(f) == '"') {
        f.in->take();
        for (int c = next(f); c >= 0 && c != '"'; c = next(f)) s.push_back(static_cast<char>(c));
        // Whatever follows the closing quote up to the separator is skipped.
        for (int c = peek(f); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek(f)) f.in->take();
    } else {
        for (int c = peek(f); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek(f)) {
            s.push_back(static_cast<char>(c));
            f.in->take();
        }
        s.resize(withoutTrailingBlanks(s).size());
    }
    skipSeparator(f);
    return s;
}

double FileTable::readItemNumber(int number) {
    File& f = input(number);
    while (peek(f) == ' ') f.in->take();
    if (peek(f) < 0) fail(err::InputPastEnd);
    std::string s;
    // A blank also ends a number. From "12 34,5" the first call returns 12 and skips the blank,
    // and the next returns 34.
    for (int c = peek(f); c >= 0 && c != ' ' && c != ',' && c != '\r' && c != '\n'; c = peek(f)) {
        s.push_back(static_cast<char>(c));
        f.in->take();
    }
    while (peek(f) == ' ') f.in->take();
    skipSeparator(f);
    // strtod reads the longest numeric start, so an empty item or plain text gives 0 and no error.
    return std::strtod(s.c_str(), nullptr);
}

void FileTable::write(int number, std::string_view text, bool lineEnd) {
    File& f = get(number);
    if (f.mode == FileMode::Input) fail(err::BadFileMode);
    try {
        std::string out(text);
        if (lineEnd) out += "\r\n";
        writeAll(f.fd, out);
    } catch (const HostError&) {
        // The mark makes finish discard an OutputAtomic file with a gap in it, even if later
        // writes succeed.
        f.failed = true;
        throw;
    }
}

namespace dosfs {

void removeFiles(std::string_view dosSpec) {
    std::string name = dospath::baseName(dosSpec);
    std::vector<std::string> victims;
    if (dospath::hasWildcards(name)) {
        victims = dospath::expand(dosSpec);
    } else {
        std::string host = dospath::resolve(dosSpec);
        struct stat st;
        // lstat looks at the link itself, as unlink does, so a link is deleted and its target
        // stays.
        if (::lstat(host.c_str(), &st) != 0) {
            if (!dospath::parentExists(host)) fail(err::PathNotFound);
            fail(err::FileNotFound);
        }
        if (S_ISDIR(st.st_mode)) fail(err::PathFileAccess);
        victims.push_back(host);
    }
    if (victims.empty()) fail(err::FileNotFound);
    // Stops at the first failure; files deleted before it stay deleted.
    for (const auto& v : victims)
        if (::unlink(v.c_str()) != 0) fail(dospath::errorFromErrno(errno, v, false));
}

void makeDir(std::string_view dosPath) {
    std::string host = dospath::resolve(dosPath);
    if (::mkdir(host.c_str(), 0777) != 0) fail(dospath::errorFromErrno(errno, host, false));
}

void removeDir(std::string_view dosPath) {
    std::string host = dospath::resolve(dosPath);
    if (::rmdir(host.c_str()) != 0) fail(errno == ENOENT ? err::PathNotFound : dospath::errorFromErrno(errno, host, false));
}

namespace {
// The host's facts about what a DOS path names, with or without following a
// last link; false when nothing is there or the path has no host form.
bool lookUp(std::string_view dosPath, bool followLink, struct stat& st) {
    try {
        const std::string host = dospath::resolve(dosPath);
        if (host.empty()) return false;
        return (followLink ? ::stat(host.c_str(), &st) : ::lstat(host.c_str(), &st)) == 0;
    } catch (const HostError&) {
        return false;
    }
}
}  // namespace

bool fileExists(std::string_view dosPath) {
    struct stat st;
    // Follows links: a link to an ordinary file counts, one whose target is gone does not, though
    // nameExists reports it.
    return lookUp(dosPath, true, st) && S_ISREG(st.st_mode);
}

bool isReadable(std::string_view dosPath) {
    // access alone would also accept a readable directory.
    if (!fileExists(dosPath)) return false;
    try {
        return ::access(dospath::resolve(dosPath).c_str(), R_OK) == 0;
    } catch (const HostError&) {
        return false;
    }
}

bool nameExists(std::string_view dosPath) {
    struct stat st;
    return lookUp(dosPath, false, st);
}

}  // namespace dosfs

}  // namespace screenlib
