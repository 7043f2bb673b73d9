// Exclusive locks between processes: a lock file tried once, and a file replaced by rename waited for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace screenlib::host {

// An exclusive advisory lock (flock) on one open file or directory, held
// until release() or the object's end. The kernel lets it go with the
// process however that ends, SIGKILL included, so a lock is never left behind
// by a program that died. The descriptor is closed on exec: programs started
// meanwhile do not hold it.
class FileLock {
public:
    enum class Try { Held, Busy, Failed };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept : fd_(other.fd_), onFile_(other.onFile_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

    // One try, without waiting, at the lock file `name` in the directory
    // `dirFd`: made empty (mode 0666 less the umask) when it is not there,
    // never opened through a link, and left in place afterwards (removing a
    // lock file cannot be made safe against a process that has just opened
    // it). Busy while another process holds it; Failed with errno set when it
    // can be neither opened nor made.
    Try tryLockFile(int dirFd, const std::string& name);

    // Waits for the lock of the file that `name` names in `dirFd`, a file that
    // is replaced only by a rename over it, made by a holder of this lock.
    // A lock is held by an open file, not by a name: after a rename the name
    // stands for a new file that nobody holds. So each file is locked and then
    // looked at again, and when the name has meanwhile come to stand for
    // another file (the holder waited for renamed its successor into place),
    // that one is waited for instead. When there is no file of that name the
    // directory itself is locked: whoever makes the first one holds that. On
    // return `name` stands for the locked file (onFile()) or for none.
    // `onLongWait` is called once when the wait has lasted a second. False
    // with errno set when a file or the directory cannot be opened or locked.
    bool waitForReplaced(int dirFd, const std::string& name, const std::function<void()>& onLongWait);

    // Whether the lock is of the file that the name stood for (rather than of
    // its directory), and a read-only descriptor of it while held.
    bool onFile() const { return held() && onFile_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool onFile_ = false;
};

// One run of `program` at a time in the current directory, which holds its
// temporary directory and the settings: the lock file ".PROGRAM.lock" there,
// one for each program, so that two programs may run side by side and the
// settings file may be replaced by rename under either. Nothing when the
// program is to run, with the lock in `lock` (or without one where the
// directory cannot be written, which then holds nothing the program could
// write); else the exit status 2, with one line on standard error:
// "PROGRAM is already running in this directory."
std::optional<int> lockRunInCurrentDirectory(std::string_view program, FileLock& lock);

}  // namespace screenlib::host
