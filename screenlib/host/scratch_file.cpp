// Unlinked temporary files in the directory SQLite would use.
#include "screenlib/host/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace screenlib::host {

namespace {

bool usable(const char* dir) {
    struct stat st {};
    return dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir, W_OK | X_OK) == 0;
}

}  // namespace

std::string scratchDirectory() {
    const char* const dirs[] = {std::getenv("SQLITE_TMPDIR"), std::getenv("TMPDIR"), "/var/tmp", "/usr/tmp", "/tmp"};
    for (const char* dir : dirs)
        if (usable(dir)) return dir;
    return ".";
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool ScratchFile::open() {
    if (fd_ >= 0) return true;
    const std::string dir = scratchDirectory();
    // A file that never has a name where the file system allows it; else a
    // name of its own, unlinked at once.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    std::string name = dir + "/.scratch-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    ::unlink(name.c_str());
    return true;
}

}  // namespace screenlib::host
