// A run's own temporary file: made unlinked, so that nobody else can open it
// and nothing is left behind however the run ends.
#pragma once

#include <string>

namespace screenlib::host {

// The directory for scratch files, as SQLite picks the one for its own
// temporary files: SQLITE_TMPDIR, TMPDIR, then /var/tmp, /usr/tmp and /tmp,
// the first that is a directory this process may write in; "." when none is.
// A program's scratch data and the database's then need room in one place.
std::string scratchDirectory();

// An unlinked file, open for reading and writing (mode 0600, closed on exec),
// in scratchDirectory(). open() is false, errno set, when none can be made.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool open();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace screenlib::host
