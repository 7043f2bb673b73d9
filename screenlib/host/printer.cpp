// Printer output: appended to DOS_LPT1, or one spooler job per print job.
#include "screenlib/host/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/io.h"
#include "screenlib/host/running_child.h"

extern char** environ;

namespace screenlib {

std::string Printer::format(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    int printable = 0;
    for (char c : text) {
        out.push_back(c);
        if (static_cast<unsigned char>(c) >= 32 && ++printable == 80) {
            out += "\r\n";
            printable = 0;
        }
    }
    out += "\r\n";
    return out;
}

Printer::~Printer() {
    try {
        endJob();
    } catch (...) {
    }
}

void Printer::printLine(std::string_view text) {
    std::string bytes = format(text);
    const char* dev = std::getenv("DOS_LPT1");
    if (!dev || !*dev) {
        job_ += bytes;
        return;
    }
    if (fd_ < 0) {
        fd_ = ::open(dev, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) throw HostError{errno == ENOENT || errno == ENOTDIR ? err::DeviceUnavailable : err::DeviceFault};
    }
    if (io::writeAll(fd_, bytes) != 0) throw HostError{err::DeviceFault};
}

void Printer::endJob() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (job_.empty()) return;
    std::string data = std::move(job_);
    job_.clear();
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) throw HostError{err::DeviceFault};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[0], 0);
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        posix_spawn_file_actions_adddup2(&fa, devnull, 1);
        posix_spawn_file_actions_adddup2(&fa, devnull, 2);
    }
    // The spooler in a process group of its own, noted as the running child
    // while the job is handed over: a signal that ends the program meanwhile
    // ends the spooler before it sees the job's end, so that no job cut short
    // is printed. A job handed over whole is the spooler's to finish.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    char arg0[] = "lp", arg1[] = "-o", arg2[] = "raw";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, "lp", &fa, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[0]);
    if (devnull >= 0) ::close(devnull);
    if (rc != 0) {
        ::close(pipefd[1]);
        throw HostError{err::DeviceUnavailable};
    }
    host::noteRunningChild(pid);
    auto old = std::signal(SIGPIPE, SIG_IGN);
    const bool ok = io::writeAll(pipefd[1], data) == 0;
    ::close(pipefd[1]);
    host::noteRunningChild(0);  // the whole job is the spooler's now
    std::signal(SIGPIPE, old);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw HostError{err::DeviceFault};
}

}  // namespace screenlib
