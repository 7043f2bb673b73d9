// Child programs on a pseudo-terminal: the start with posix_spawn, the
// output and key pump, and the reaping.
#include "screenlib/pty_child.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "screenlib/host/errors.h"
#include "screenlib/host/io.h"
#include "screenlib/host/running_child.h"
#include "screenlib/key_sequences.h"
#include "screenlib/teletype_decoder.h"

namespace screenlib {

namespace {
void waitFor(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Pointers into `strings` for exec, ended by a null pointer.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}
}  // namespace

PtyChild::PtyChild(PtyChild&& other) noexcept : pid_(other.pid_), master_(other.master_) {
    other.pid_ = -1;
    other.master_ = -1;
}

PtyChild::~PtyChild() {
    // Its terminal hung up first, so that no member of the group stays blocked writing to it.
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0) {
        host::endProcessGroup(pid_);
        host::noteRunningChild(0);
    }
}

int PtyChild::reap() {
    int status = 0;
    waitFor(pid_, status);
    while (::waitpid(-pid_, nullptr, WNOHANG) > 0) {
    }
    host::noteRunningChild(0);
    pid_ = -1;
    return status;
}

PtyChild spawnOnPty(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argStore{path};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore = env;
    const std::vector<char*> argv = pointers(argStore);
    const std::vector<char*> envp = pointers(envStore);

    int master = -1, slave = -1;
    struct winsize ws {};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
        throw HostError{errno == ENOMEM ? err::OutOfMemory : err::IllegalFunctionCall};
    char slaveName[128];
    if (::ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        ::close(master);
        ::close(slave);
        throw HostError{err::IllegalFunctionCall};
    }
    // The child starts a session of its own and opens the terminal's other side
    // as its input, which makes it the session's controlling terminal, then as
    // its output. posix_spawn shares the program's memory until the exec rather
    // than copying it for every command, and tells why an exec failed.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    ::posix_spawnattr_init(&attr);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, slaveName, O_RDWR, 0);
    ::posix_spawn_file_actions_adddup2(&actions, 0, 1);
    ::posix_spawn_file_actions_adddup2(&actions, 0, 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    ::close(slave);
    if (rc != 0) {
        ::close(master);
        throw HostError{rc == ENOMEM || rc == EAGAIN ? err::OutOfMemory : err::IllegalFunctionCall};
    }
    // The child leads a process group of its own (its session): what it starts is in it.
    host::noteRunningChild(pid);
    return PtyChild(pid, master);
}

void pumpChild(PtyChild& child, Screen& screen, Backend& backend, const std::function<void()>& flush) {
    const int master = child.master();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    TeletypeDecoder decoder;
    std::deque<Key> typed;
    for (;;) {
        flush();
        if (backend.wait(-1, master)) {
            char buf[4096];
            // A bounded number of reads, so a child that writes without a pause
            // still lets the screen and the keys through.
            for (int reads = 0; reads < 16; ++reads) {
                ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    screen.teletype(decoder.feed(std::string_view(buf, static_cast<std::size_t>(n))));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // EIO (or end of file): every holder of the terminal's other side
                // is gone. Keys from now on are the program's again.
                if (n == 0 || errno != EAGAIN) return;
                break;
            }
        }
        backend.collectKeys(typed);
        std::string bytes;
        for (const Key& k : typed) bytes += encodeKey(k);
        typed.clear();
        // A child that reads no more input loses the keys with it.
        if (!bytes.empty()) io::writeAll(master, bytes);
    }
}

}  // namespace screenlib
