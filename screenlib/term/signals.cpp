// Signal handlers that restore the terminal and end the running child, then
// re-raise with the default action.
#include "screenlib/term/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "screenlib/host/io.h"
#include "screenlib/host/running_child.h"

namespace screenlib::term {

namespace {
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kCount = sizeof kEnding / sizeof kEnding[0];

// All the handler touches is fixed before it is installed, in plain storage.
struct RestoreState {
    volatile sig_atomic_t armed = 0;
    pid_t owner = 0;
    int ttyFd = -1;
    termios found{};
    char sequence[512] = {};
    volatile sig_atomic_t sequenceLength = 0;
    int wake[2] = {-1, -1};
    struct sigaction previous[kCount] = {};
    bool installed[kCount] = {};
    struct sigaction previousWinch = {};
    stack_t previousStack = {};
    bool haveStack = false;
} g_state;

volatile sig_atomic_t g_resized = 0;
// The handlers run here, so that a stack overflow still restores the terminal.
alignas(16) char g_altStack[64 * 1024];

void onEndingSignal(int sig) {
    const int saved = errno;
    restoreTerminal();
    // The child that runs goes with the program; a process between fork and
    // exec has no child of its own to end.
    if (::getpid() == g_state.owner) host::endRunningChild();
    // The default action: the process ends as the signal meant (core dump included).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);  // blocked while the handler runs; delivered as it returns
    errno = saved;
}

void onResize(int) {
    const int saved = errno;
    g_resized = 1;
    if (g_state.wake[1] >= 0) {
        char c = 'w';
        ssize_t ignored = ::write(g_state.wake[1], &c, 1);
        (void)ignored;
    }
    errno = saved;
}
}  // namespace

void armRestore(int ttyFd, const termios& found) {
    g_state.owner = ::getpid();
    g_state.ttyFd = ttyFd;
    g_state.found = found;
    g_state.sequenceLength = 0;
    if (g_state.wake[0] < 0 && ::pipe(g_state.wake) == 0) {
        for (int fd : g_state.wake) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    g_state.haveStack = ::sigaltstack(&ss, &g_state.previousStack) == 0;

    g_state.armed = 1;
    for (int i = 0; i < kCount; ++i) {
        struct sigaction old {};
        ::sigaction(kEnding[i], nullptr, &old);
        g_state.installed[i] = false;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onEndingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_ONSTACK;
        if (::sigaction(kEnding[i], &sa, &g_state.previous[i]) == 0) g_state.installed[i] = true;
    }
    struct sigaction sa {};
    sa.sa_handler = onResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, &g_state.previousWinch);
}

void setRestoreSequence(std::string_view bytes) {
    g_state.sequenceLength = 0;
    const std::size_t n = std::min(bytes.size(), sizeof g_state.sequence);
    std::memcpy(g_state.sequence, bytes.data(), n);
    g_state.sequenceLength = static_cast<sig_atomic_t>(n);
}

void disarmRestore() {
    g_state.armed = 0;
    for (int i = 0; i < kCount; ++i)
        if (g_state.installed[i]) ::sigaction(kEnding[i], &g_state.previous[i], nullptr);
    ::sigaction(SIGWINCH, &g_state.previousWinch, nullptr);
    if (g_state.haveStack) ::sigaltstack(&g_state.previousStack, nullptr);
    for (int& fd : g_state.wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    g_resized = 0;
}

void restoreTerminal() {
    // A child between fork and exec has the handlers too; the terminal is not its own.
    if (!g_state.armed || ::getpid() != g_state.owner) return;
    g_state.armed = 0;
    // A terminal that takes no more output is past restoring.
    io::writeAll(STDOUT_FILENO, std::string_view(g_state.sequence, static_cast<std::size_t>(g_state.sequenceLength)));
    ::tcsetattr(g_state.ttyFd, TCSANOW, &g_state.found);
}

int resizeWakeFd() { return g_state.wake[0]; }

bool takeResize() {
    if (g_state.wake[0] >= 0) {
        char buf[64];
        while (::read(g_state.wake[0], buf, sizeof buf) > 0) {
        }
    }
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

}  // namespace screenlib::term
