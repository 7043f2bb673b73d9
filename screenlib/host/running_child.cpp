// Ending the running child's process group, also from a signal handler.
#include "screenlib/host/running_child.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

namespace screenlib::host {

namespace {
volatile sig_atomic_t g_running = 0;
bool g_subreaper = false;

// Reaps the group's members that are this program's children and have ended;
// true when none of the group is left.
bool groupGone(pid_t group) {
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// Waits up to `milliseconds` for the group to be gone.
bool waitGone(pid_t group, int milliseconds) {
    const timespec step{0, 10 * 1000 * 1000};
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (groupGone(group)) return true;
        ::nanosleep(&step, nullptr);
    }
    return groupGone(group);
}
}  // namespace

void noteRunningChild(pid_t group) {
    // What the interpreter started comes to this program when the interpreter
    // ends before it, instead of to init, and can be waited for here.
    if (group > 0 && !g_subreaper) g_subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    g_running = group;
}

void endProcessGroup(pid_t group) {
    if (group <= 0) return;
    const int saved = errno;
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);  // a stopped member takes the SIGTERM only when it runs
    if (!waitGone(group, 2000)) {
        ::kill(-group, SIGKILL);
        waitGone(group, 1000);
    }
    errno = saved;
}

void endRunningChild() {
    const pid_t group = g_running;
    g_running = 0;
    endProcessGroup(group);
}

}  // namespace screenlib::host
