// flock(2) on a lock file or on a file that others replace by rename.
#include "screenlib/host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace screenlib::host {

namespace {

using Clock = std::chrono::steady_clock;

// Takes locks waiting as long as they take, and says so once when the wait,
// over all the files waited for, passes a second. For that second it tries
// every few milliseconds; after it, it sleeps in the kernel until the lock is
// let go.
class Waiting {
public:
    explicit Waiting(const std::function<void()>& onLongWait) : onLongWait_(onLongWait) {}

    // False with errno set when `fd` cannot be locked at all.
    bool lock(int fd) {
        for (;;) {
            if (::flock(fd, told_ ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return true;
            if (errno == EINTR) continue;
            if (told_ || errno != EWOULDBLOCK) return false;
            if (Clock::now() - start_ >= std::chrono::seconds(1)) {
                told_ = true;
                if (onLongWait_) onLongWait_();
                continue;
            }
            const struct timespec pause = {0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

private:
    const std::function<void()>& onLongWait_;
    Clock::time_point start_ = Clock::now();
    bool told_ = false;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        onFile_ = other.onFile_;
        other.fd_ = -1;
    }
    return *this;
}

void FileLock::release() {
    if (fd_ >= 0) closeKeepingErrno(fd_);  // the lock goes with the descriptor
    fd_ = -1;
    onFile_ = false;
}

FileLock::Try FileLock::tryLockFile(int dirFd, const std::string& name) {
    release();
    // Read-only is enough for flock, and lets a user lock a file another made.
    const int fd =
        ::openat(dirFd, name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return Try::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return Try::Failed;
    }
    if (!S_ISREG(st.st_mode)) {  // a FIFO or device of that name
        ::close(fd);
        errno = EINVAL;
        return Try::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool busy = errno == EWOULDBLOCK;
        closeKeepingErrno(fd);
        return busy ? Try::Busy : Try::Failed;
    }
    fd_ = fd;
    onFile_ = true;
    return Try::Held;
}

bool FileLock::waitForReplaced(int dirFd, const std::string& name, const std::function<void()>& onLongWait) {
    release();
    Waiting waiting(onLongWait);
    for (;;) {
        int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const bool file = fd >= 0;
        if (!file) {
            if (errno != ENOENT) return false;
            fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return false;
        }
        if (!waiting.lock(fd)) {
            closeKeepingErrno(fd);
            return false;
        }
        // Still the file (or the absence of one) that was waited for?
        struct stat locked {}, now {};
        const bool named = ::fstatat(dirFd, name.c_str(), &now, 0) == 0;
        const int why = errno;
        bool same;
        if (file)
            same = named && ::fstat(fd, &locked) == 0 && sameFile(locked, now);
        else
            same = !named && why == ENOENT;
        if (same) {
            fd_ = fd;
            onFile_ = file;
            return true;
        }
        ::close(fd);
        if (!named && why != ENOENT) {
            errno = why;
            return false;
        }
    }
}

std::optional<int> lockRunInCurrentDirectory(std::string_view program, FileLock& lock) {
    const std::string name = "." + std::string(program) + ".lock";
    std::string line;
    switch (lock.tryLockFile(AT_FDCWD, name)) {
    case FileLock::Try::Held:
        return std::nullopt;
    case FileLock::Try::Busy:
        line = std::string(program) + " is already running in this directory.\n";
        break;
    case FileLock::Try::Failed:
        if (errno == EACCES || errno == EPERM || errno == EROFS) return std::nullopt;
        line = std::string(program) + ": cannot lock this directory with " + name + ": " + std::strerror(errno) + "\n";
        break;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 2;
}

}  // namespace screenlib::host
