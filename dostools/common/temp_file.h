// Files written under a temporary name and renamed into place once complete.
#pragma once

#include <sys/types.h>

#include <string>

namespace dostools {

// A new file with a unique hidden name in the directory `dirFd` (whose host
// path is `dirPath`, for messages and for the removal on a signal):
// ".PROGRAM-RANDOM.tmp", or ".PROGRAM-TAG-RANDOM.tmp" when it is made for the
// file that `tag` stands for (see removeLeftovers). It is created exclusively
// and never through a link. Unless commit() renames it to its final name, the
// destructor removes it, and so does a terminating signal (after
// installTempCleanup()); only a SIGKILL leaves it behind.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // False with errno set when no file could be created.
    bool create(int dirFd, const std::string& dirPath, mode_t mode = 0666, const std::string& tag = {});

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    std::string path() const;

    // Closes the file (after fsync when `sync`); false with errno set on failure.
    bool close(bool sync);
    // Renames the closed file to `finalName` in `finalDirFd`, replacing what is
    // there; false with errno set on failure (the file then stays temporary).
    bool commit(int finalDirFd, const std::string& finalName);
    // Closes and removes the file.
    void discard();

private:
    int dirFd_ = -1;
    std::string dirPath_;
    std::string name_;
    int fd_ = -1;
    int slot_ = -1;
};

// Removes the temporary files of this program made with `tag` in the directory
// `dirFd`: the leftovers of a run that was killed. Only for a caller that holds
// what every maker of such files holds while they exist (for the archiver, the
// lock of the archive that the tag stands for), so that none of them is in use.
void removeLeftovers(int dirFd, const std::string& tag);

// Removes the temporary files still open when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the process, then lets the signal end it.
void installTempCleanup();

}  // namespace dostools
