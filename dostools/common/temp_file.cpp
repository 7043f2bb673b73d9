// Temporary files that become the real file only by a rename, and their removal on signals.
#include "dostools/common/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "dostools/common/tool_support.h"

namespace dostools {

namespace {

// Paths of the temporary files in existence, for the signal handler: plain
// arrays, since the handler may only call async-signal-safe functions.
constexpr int kSlots = 4;
// An entry holds a valid path only while its flag in slotUsed is set. Releasing a slot leaves the
// old text in place.
char slotPath[kSlots][PATH_MAX];
volatile std::sig_atomic_t slotUsed[kSlots];

// Gives -1 when the path does not fit or every slot is taken. create() carries on with -1, and
// releaseSlot() accepts it.
int takeSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!slotUsed[i]) {
            // The path goes in before the flag is set, because the handler reads each slot whose
            // flag is set. The extra byte is the NUL that unlink() needs.
            std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
            slotUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

void releaseSlot(int& slot) {
    if (slot >= 0) slotUsed[slot] = 0;
    // Forgetting the number keeps a second release from freeing a slot that another file has taken
    // since.
    slot = -1;
}

extern "C" void removeTempsAndDie(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i]) ::unlink(slotPath[i]);
    // With the default action restored, the signal raised again ends the process, so the parent
    // sees a death by that signal and not an ordinary exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string randomSuffix() {
    // Seeded once per process. The process id goes into the upper 32 bits, above the 32-bit random
    // value, so that two running processes differ even if that value is the same.
    static std::mt19937_64 gen{std::random_device{}() ^ (static_cast<unsigned long long>(::getpid()) << 32)};
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}

constexpr char kSuffix[] = ".tmp";

std::string namePrefix(const std::string& tag) { return "." + programName() + "-" + (tag.empty() ? "" : tag + "-"); }

}  // namespace

TempFile::~TempFile() { discard(); }

bool TempFile::create(int dirFd, const std::string& dirPath, mode_t mode, const std::string& tag) {
    // A TempFile can be used again: an earlier file not yet committed is removed first.
    discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = namePrefix(tag) + randomSuffix() + kSuffix;
        int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // Only a name already taken is worth another random suffix; any other error would come
            // back with the next name too.
            if (errno == EEXIST) continue;
            return false;
        }
        dirFd_ = dirFd;
        dirPath_ = dirPath;
        name_ = name;
        fd_ = fd;
        // path() is built from dirPath_ and name_, so both must be set before this.
        slot_ = takeSlot(path());
        return true;
    }
    errno = EEXIST;
    return false;
}

std::string TempFile::path() const { return dirPath_ == "/" ? "/" + name_ : dirPath_ + "/" + name_; }

bool TempFile::close(bool sync) {
    // A file already closed counts as success, so a caller may call close(true) for the fsync and
    // then commit(), which itself closes without one.
    if (fd_ < 0) return true;
    bool ok = !sync || ::fsync(fd_) == 0;
    // The first failure is the one told: errno from fsync is kept here, since close() may
    // overwrite it.
    int saved = errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    fd_ = -1;
    errno = saved;
    return ok;
}

bool TempFile::commit(int finalDirFd, const std::string& finalName) {
    if (name_.empty()) {
        errno = EINVAL;
        return false;
    }
    if (!close(false)) return false;
    if (::renameat(dirFd_, name_.c_str(), finalDirFd, finalName.c_str()) != 0) return false;
    // An empty name marks the file as no longer temporary, so discard() in the destructor leaves
    // the renamed file alone. After a failed rename the name stays and discard() still removes the
    // file.
    name_.clear();
    releaseSlot(slot_);
    return true;
}

void TempFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!name_.empty()) {
        int saved = errno;
        ::unlinkat(dirFd_, name_.c_str(), 0);
        errno = saved;
    }
    name_.clear();
    releaseSlot(slot_);
}

void removeLeftovers(int dirFd, const std::string& tag) {
    if (tag.empty()) return;  // untagged files cannot be told apart
    // A descriptor of its own, because closedir() closes it while the caller goes on using dirFd.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::string prefix = namePrefix(tag);
    // The names are gathered first and removed after the scan, since removing entries while
    // readdir() runs may change what it returns.
    std::vector<std::string> leftovers;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // sizeof counts the NUL, so the suffix adds 4: a name must be longer than prefix and
        // ".tmp" together, which leaves at least one character between them.
        if (name.size() > prefix.size() + sizeof kSuffix - 1 && name.starts_with(prefix) && name.ends_with(kSuffix))
            leftovers.emplace_back(name);
    }
    for (const std::string& name : leftovers) ::unlinkat(dirFd, name.c_str(), 0);  // a directory stays
    ::closedir(dir);
}

void installTempCleanup() {
    struct sigaction sa {};
    sa.sa_handler = removeTempsAndDie;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace dostools
