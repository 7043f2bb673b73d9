// A whole new file written beside the one it replaces and renamed over it.
#include "screenlib/host/replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace screenlib::host {

namespace {

constexpr std::size_t kRandomChars = 6;

std::string fixedSuffix;  // FixedNameForTesting's, empty when none is in force

std::string randomChars() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per process, with the process number mixed into the upper half. Names need only
    // be unlikely to meet: begin() draws again when one is taken.
    static std::mt19937_64 gen{std::random_device{}() ^ (static_cast<unsigned long long>(::getpid()) << 32)};
    std::string s(kRandomChars, ' ');
    // sizeof counts the closing character 0, so less 1 it leaves 62 characters, indexes 0 to 61.
    for (char& c : s) c = kChars[gen() % (sizeof kChars - 1)];
    return s;
}

}  // namespace

bool Replacement::begin(const std::string& target, std::string_view mark) {
    // A replacement still open is dropped first, or its descriptor and file would be left behind
    // when the members are overwritten.
    discard();
    int fd = -1;
    std::string temp;
    if (!fixedSuffix.empty()) {
        temp = target + fixedSuffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = target + std::string(mark) + randomChars();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            // Only a name already taken is worth another draw; other errors end the loop at once,
            // with errno kept for the caller.
            if (fd >= 0 || errno != EEXIST) break;
        }
    }
    if (fd < 0) return false;
    target_ = target;
    tempPath_ = temp;
    fd_ = fd;
    // The old file's permissions go to the new one; what a fixed name leads to
    // when it is no plain file (a device, say) keeps its own.
    struct stat old, made;
    // Without an old file the mode given at open stays. The mask drops the file type bits from
    // st_mode.
    if (::stat(target.c_str(), &old) == 0 && ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    return true;
}

bool Replacement::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Forced to disk before the rename, so that a crash cannot leave the target's name on data
    // that was never stored.
    bool ok = ::fsync(fd_) == 0;
    int saved = errno;
    // Closing can report a late write error; it counts only when fsync succeeded, so the first
    // error is the one returned.
    if (::close(fd_) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    fd_ = -1;
    if (ok && ::rename(tempPath_.c_str(), target_.c_str()) == 0) {
        // The temporary name is gone now; clearing it keeps a later discard() from unlinking it.
        tempPath_.clear();
        return true;
    }
    if (ok) saved = errno;
    discard();
    errno = saved;
    return false;
}

void Replacement::discard() {
    // Kept so that cleaning up does not hide the error that led here.
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    errno = saved;
}

Replacement::FixedNameForTesting::FixedNameForTesting(std::string suffix) { fixedSuffix = std::move(suffix); }
Replacement::FixedNameForTesting::~FixedNameForTesting() { fixedSuffix.clear(); }

void removeLeftovers(const std::string& target, std::string_view mark) {
    const std::size_t slash = target.rfind('/');
    // "/a/b" is looked for in "/a", "/b" in "/", and a bare "b" in ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + std::string(mark);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        // The exact length spares longer or shorter names that merely begin the same way.
        if (name.size() == prefix.size() + kRandomChars && name.starts_with(prefix)) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace screenlib::host
