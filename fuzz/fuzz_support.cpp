// The scratch area and the guard of the fuzz targets.
//
// The guard works by defining the C library's file-changing functions and
// program starts in the executable itself: calls from the code under test
// bind to these, which check the path and then make the system call. Outside
// a Guard they only make the system call.
#include "fuzz_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Set by a sanitizer runtime: where its reports go.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace fuzzsupport {

namespace fsys = std::filesystem;

namespace {
// Where reports go while a Guard sends the tools' output to /dev/null.
int reportFd = 2;
}  // namespace

// Flushes what stderr still holds, then writes past stdio straight to reportFd, because descriptor
// 2 leads to /dev/null while a Guard lives. The abort ends the process on the spot, so neither the
// Guard's destructor nor the exit handler that removes the scratch directory runs.
void checkFailed(const char* what, const char* file, int line) {
    std::fflush(stderr);
    dprintf(reportFd, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

const std::string& scratchDir() {
    static const std::string dir = [] {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and templ holds
        // the final name afterwards.
        std::string templ = (fsys::temp_directory_path() / "postrak-fuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        fsys::current_path(templ);
        ::setenv("DOS_DRIVE_C", templ.c_str(), 1);
        return templ;
    }();
    // The directory goes when the process ends normally (registered after the
    // path is made, so that it runs while the path still lives).
    static const bool removeAtExit = std::atexit([] {
        std::error_code ec;
        // Steps out of the directory before it is removed. The error_code forms are used because
        // an exception leaving an exit handler would terminate the process.
        fsys::current_path("/", ec);
        fsys::remove_all(scratchDir(), ec);
    }) == 0;
    (void)removeAtExit;
    return dir;
}

// Removes the contents but keeps the directory itself, so the path that scratchDir() hands out
// stays valid. It changes directory first because the code under test may have moved elsewhere;
// errors from the calls given ec are ignored.
void clearScratch() {
    const fsys::path dir = scratchDir();
    std::error_code ec;
    fsys::current_path(dir, ec);
    for (const auto& entry : fsys::directory_iterator(dir, ec)) fsys::remove_all(entry.path(), ec);
}

void writeScratchFile(const std::string& name, std::string_view data) {
    const std::string path = scratchDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // Buffered data may fail to reach the disk only at fclose, so its result counts as well. Empty
    // data passes, since zero bytes asked for equal zero written. A failure here aborts, because
    // the target would otherwise run on the wrong input.
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// A file that cannot be opened gives an empty string, just as an empty file does; a caller cannot
// tell the two apart.
std::string readScratchFile(const std::string& name) {
    std::string out;
    if (FILE* f = std::fopen((scratchDir() + "/" + name).c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

Argv::Argv(std::initializer_list<std::string> args) : args_(args) {
    // The pointers lead into the strings owned by args_, so args_ must not change once ptrs_ is
    // filled. The closing null follows the convention for main(), and argc() subtracts it: three
    // arguments give four pointers and argc 3.
    for (std::string& a : args_) ptrs_.push_back(a.data());
    ptrs_.push_back(nullptr);
}

namespace {

// The guard's state belongs to the process, not to a Guard object, since the C functions below
// have no object to ask. A second Guard overwrites the root and the policy, and the end of either
// clears active, so only one should live at a time.
bool active = false;
Outside onOutside = Outside::Refuse;
std::string allowedRoot;
int refusedCount = 0, startCount = 0;

// The absolute path that `path` names relative to `dirfd`, with "." and ".."
// taken away lexically.
std::string absoluteOf(int dirfd, const char* path) {
    std::string base;
    if (path[0] != '/') {
        char buf[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!::getcwd(buf, sizeof buf)) return {};
            base = buf;
        } else {
            // For the *at calls a relative path starts at the directory open as dirfd; Linux shows
            // that directory's path as a link under /proc/self/fd. When the start cannot be found
            // the result is empty, which insideRoot() counts as outside.
            std::string link = "/proc/self/fd/" + std::to_string(dirfd);
            ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
            if (n <= 0) return {};
            base.assign(buf, static_cast<std::size_t>(n));
        }
    }
    std::string all = base + "/" + path;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= all.size()) {
        std::size_t j = all.find('/', i);
        if (j == std::string::npos) j = all.size();
        std::string part = all.substr(i, j - i);
        // A ".." takes away the part before it, and at the top it has no effect. With the current
        // directory /tmp/a, the path b/../../c becomes /tmp/a/b, then /tmp/a, then /tmp, and ends
        // as /tmp/c.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// The path with links resolved as far as it exists.
std::string realOf(const std::string& abs) {
    char buf[PATH_MAX];
    if (::realpath(abs.c_str(), buf)) return buf;
    // A file about to be created does not exist yet, so realpath fails on it. Its parent is
    // resolved instead and the last part put back, which still reveals a parent directory that is
    // a link to somewhere else.
    auto slash = abs.find_last_of('/');
    std::string parent = slash == 0 ? "/" : abs.substr(0, slash);
    if (::realpath(parent.c_str(), buf)) return std::string(buf) + abs.substr(slash);
    return abs;
}

bool insideRoot(int dirfd, const char* path) {
    // A null path is let through, so that the system call itself reports the bad argument.
    if (!path) return true;
    const std::string real = realOf(absoluteOf(dirfd, path));
    // The slash is part of the comparison, so that a sibling sharing the prefix does not match:
    // with root /tmp/a, /tmp/a/x is inside and /tmp/ab is not. The root itself counts as inside.
    return real == allowedRoot || real.compare(0, allowedRoot.size() + 1, allowedRoot + "/") == 0;
}

void report(const char* what, int dirfd, const char* path) {
    dprintf(reportFd, "fuzz guard: %s outside %s: %s\n", what, allowedRoot.c_str(),
                 path ? absoluteOf(dirfd, path).c_str() : "?");
}

// Under Abort this does not return. Under Refuse it counts the attempt and sets errno, and the
// caller must then return its own failure value without making the system call.
void refuseOrAbort(const char* what, int dirfd, const char* path) {
    if (onOutside == Outside::Abort) {
        report(what, dirfd, path);
        std::abort();
    }
    ++refusedCount;
    errno = EACCES;
}

// False (errno EACCES) when a change of `path` must not happen.
bool mayChange(const char* what, int dirfd, const char* path) {
    if (!active || insideRoot(dirfd, path)) return true;
    refuseOrAbort(what, dirfd, path);
    return false;
}

bool mayOpen(int dirfd, const char* path, int flags) {
    // Creating and truncating change a file even with read-only access, so those flags count as
    // writing too.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_TMPFILE)) != 0;
    if (writes) return mayChange("open for writing", dirfd, path);
    if (!active || insideRoot(dirfd, path)) return true;
    // Reading outside: ordinary files and directories only, never a device
    // or a pipe that never ends or never answers.
    struct stat st;
    // When the file cannot be examined the open goes ahead, so the caller gets the system's own
    // error, such as ENOENT. A read refused below is counted but does not abort, even under
    // Outside::Abort.
    if (::fstatat(dirfd, path, &st, 0) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
    ++refusedCount;
    errno = EACCES;
    return false;
}

// The mode argument is there only when the flags call for it; fetching it with va_arg when the
// caller passed none would be undefined.
int modeArg(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0; }

long sysOpenat(int dirfd, const char* path, int flags, int mode) {
    if (!mayOpen(dirfd, path, flags)) return -1;
    return ::syscall(SYS_openat, dirfd, path, flags, mode);
}

// Returns the error number instead of setting errno, which suits posix_spawn directly; execve
// stores it in errno itself. Only the count depends on an active Guard, the ENOENT does not.
int startRefused() {
    if (active) ++startCount;
    return ENOENT;
}

// Makes the system call directly, past the guard's own open, which would refuse /dev/null as lying
// outside the root.
int openNull(int flags) { return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, "/dev/null", flags, 0)); }

}  // namespace

Guard::Guard(std::string root, Outside outside) {
    // Done for the first Guard only and not undone: standard input stays on /dev/null. The real
    // standard error is copied here, before descriptor 2 is redirected below, and numbered from 3
    // up so that it takes no standard stream's place.
    static const bool once = [] {
        int fd = openNull(O_RDONLY);
        if (fd >= 0 && fd != 0) {
            ::dup2(fd, 0);
            ::close(fd);
        }
        reportFd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (reportFd < 0) reportFd = 2;
        if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(reportFd)));
        return true;
    }();
    (void)once;
    // Text buffered so far belongs to the real streams, so it must leave before descriptors 1 and
    // 2 are switched.
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    int null = openNull(O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(null);
    char buf[PATH_MAX];
    // insideRoot() compares resolved paths, so the root must be resolved as well; if the temporary
    // directory were reached through a link, nothing would match otherwise.
    allowedRoot = ::realpath(root.c_str(), buf) ? buf : root;
    onOutside = outside;
    // Comes last, once the root and the policy it puts into force are set.
    active = true;
}

Guard::~Guard() {
    // The flushes come before the descriptors are put back, so that output the tool left in the
    // buffers still goes to /dev/null.
    active = false;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
}

// Both totals run over the whole process and are not reset by a new Guard; to judge one run,
// compare the values before and after it.
int Guard::refused() { return refusedCount; }
int Guard::programStarts() { return startCount; }

}  // namespace fuzzsupport

using fuzzsupport::mayChange;
using fuzzsupport::startRefused;
using fuzzsupport::sysOpenat;

extern "C" {

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    int mode = fuzzsupport::modeArg(flags, ap);
    va_end(ap);
    return static_cast<int>(sysOpenat(AT_FDCWD, path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    int mode = fuzzsupport::modeArg(flags, ap);
    va_end(ap);
    return static_cast<int>(sysOpenat(dirfd, path, flags, mode));
}

int __open_2(const char* path, int flags) { return static_cast<int>(sysOpenat(AT_FDCWD, path, flags, 0)); }
int __openat_2(int dirfd, const char* path, int flags) { return static_cast<int>(sysOpenat(dirfd, path, flags, 0)); }

// The 64-bit names are the same functions on this system.
int open64(const char*, int, ...) __attribute__((alias("open")));
int openat64(int, const char*, int, ...) __attribute__((alias("openat")));
int __open64_2(const char*, int) __attribute__((alias("__open_2")));
int __openat64_2(int, const char*, int) __attribute__((alias("__openat_2")));

int creat(const char* path, mode_t mode) {
    return static_cast<int>(sysOpenat(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, static_cast<int>(mode)));
}

FILE* fopen(const char* path, const char* mode) {
    using Fopen = FILE* (*)(const char*, const char*);
    // This definition hides the library's fopen, so the real one is looked up as the next in link
    // order. The check is made here because the C library's fopen opens the file internally,
    // without passing through the open() above.
    static const Fopen real = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen"));
    // "r+b" counts as writing because of the plus sign, "rb" as reading. The flags passed on serve
    // only the check; the real fopen gets the mode unchanged.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (!fuzzsupport::mayOpen(AT_FDCWD, path, writes ? O_WRONLY | O_CREAT : O_RDONLY)) return nullptr;
    return real(path, mode);
}

FILE* fopen64(const char*, const char*) __attribute__((alias("fopen")));

int unlink(const char* path) {
    if (!mayChange("delete", AT_FDCWD, path)) return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int unlinkat(int dirfd, const char* path, int flags) {
    if (!mayChange("delete", dirfd, path)) return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, dirfd, path, flags));
}

int rmdir(const char* path) {
    if (!mayChange("remove directory", AT_FDCWD, path)) return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    // A rename changes both places, so both must be inside. The second is checked only when the
    // first passes, so a refused rename counts once.
    if (!mayChange("rename", olddirfd, oldpath) || !mayChange("rename", newdirfd, newpath)) return -1;
    return static_cast<int>(::syscall(SYS_renameat2, olddirfd, oldpath, newdirfd, newpath, flags));
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
    return renameat2(olddirfd, oldpath, newdirfd, newpath, 0);
}

int rename(const char* oldpath, const char* newpath) { return renameat2(AT_FDCWD, oldpath, AT_FDCWD, newpath, 0); }

int mkdirat(int dirfd, const char* path, mode_t mode) {
    if (!mayChange("make directory", dirfd, path)) return -1;
    return static_cast<int>(::syscall(SYS_mkdirat, dirfd, path, mode));
}

int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
    if (!mayChange("link", newdirfd, newpath)) return -1;
    return static_cast<int>(::syscall(SYS_linkat, olddirfd, oldpath, newdirfd, newpath, flags));
}

int link(const char* oldpath, const char* newpath) { return linkat(AT_FDCWD, oldpath, AT_FDCWD, newpath, 0); }

int symlinkat(const char* target, int dirfd, const char* path) {
    // A link made by the code under test could lead a later change outside:
    // none is made, wherever it would lie.
    if (fuzzsupport::active) {
        fuzzsupport::refuseOrAbort("symbolic link", dirfd, path);
        return -1;
    }
    return static_cast<int>(::syscall(SYS_symlinkat, target, dirfd, path));
}

int symlink(const char* target, const char* path) { return symlinkat(target, AT_FDCWD, path); }

int truncate(const char* path, off_t length) {
    if (!mayChange("truncate", AT_FDCWD, path)) return -1;
    return static_cast<int>(::syscall(SYS_truncate, path, length));
}

int truncate64(const char*, off_t) __attribute__((alias("truncate")));

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    if (!mayChange("change mode", dirfd, path)) return -1;
    (void)flags;  // the system call has no flags
    return static_cast<int>(::syscall(SYS_fchmodat, dirfd, path, mode));
}

int chmod(const char* path, mode_t mode) { return fchmodat(AT_FDCWD, path, mode, 0); }

int chdir(const char* path) {
    if (!mayChange("change directory", AT_FDCWD, path)) return -1;
    return static_cast<int>(::syscall(SYS_chdir, path));
}

int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                char* const[]) {
    return startRefused();
}

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                 char* const[]) {
    return startRefused();
}

// Unlike posix_spawn, execve reports failure by returning -1 with errno set.
int execve(const char*, char* const[], char* const[]) {
    errno = startRefused();
    return -1;
}

}  // extern "C"
