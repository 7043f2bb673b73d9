// The real terminal backend on a pseudo-terminal: its waits, its keys, the
// terminal modes given back, and the child that an ending signal ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screenlib/host/printer.h"
#include "screenlib/term/terminal_backend.h"
#include "support/scoped_env.h"

namespace {

int g_report = -1;

void report(const std::string& line) {
    std::string l = line + "\n";
    ssize_t ignored = ::write(g_report, l.data(), l.size());
    (void)ignored;
}

// The terminal's modes as text, to compare across processes.
std::string modes(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    std::string s = std::to_string(t.c_iflag) + ":" + std::to_string(t.c_oflag) + ":" +
                    std::to_string(t.c_cflag) + ":" + std::to_string(t.c_lflag);
    for (cc_t c : t.c_cc) s += ":" + std::to_string(c);
    return s;
}

// The terminal type and locale of the terminal's side.
testsupport::ScopedEnv terminalEnvironment() {
    testsupport::ScopedEnv env;
    env.set("TERM", "xterm-256color").set("LANG", "C.UTF-8").unset("LC_ALL");
    return env;
}

// Waits, keys, and the modes after the backend is gone; on the terminal's side.
[[noreturn]] void waitsAndKeys() {
    const testsupport::ScopedEnv env = terminalEnvironment();
    const std::string before = modes(STDIN_FILENO);
    {
        screenlib::TerminalBackend t;
        int p[2];
        if (::pipe(p) != 0) ::_exit(2);
        ssize_t ignored = ::write(p[1], "x", 1);
        (void)ignored;
        report("extra " + std::to_string(t.wait(-1, p[0])));
        char c;
        ignored = ::read(p[0], &c, 1);
        report("timeout " + std::to_string(t.wait(0.05, p[0])));
        report("send");
        std::deque<screenlib::Key> keys;
        for (int i = 0; i < 500 && keys.size() < 3; ++i) {
            t.collectKeys(keys);
            if (keys.size() < 3) t.wait(0.01);
        }
        std::string shown = "keys";
        for (const auto& k : keys) {
            for (std::size_t i = 0; i < k.size(); ++i)
                shown += (i ? "," : " ") + std::to_string(static_cast<unsigned char>(k[i]));
        }
        report(shown);
    }
    report(std::string("modes ") + (modes(STDIN_FILENO) == before ? "same" : "changed"));
    ::_exit(0);
}

// exit() while the terminal is in use: the modes go back all the same.
[[noreturn]] void exitsAtOnce() {
    const testsupport::ScopedEnv env = terminalEnvironment();
    report("before " + modes(STDIN_FILENO));
    screenlib::TerminalBackend t;
    std::exit(3);
}

// Where the stand-in spooler of printsWhenInterrupted lies and notes what it did.
std::filesystem::path g_spoolerDir;

// A print job larger than a pipe holds, handed to the spooler, which sends
// Ctrl-C's signal to the program once it has begun to read.
[[noreturn]] void printsWhenInterrupted() {
    testsupport::ScopedEnv env = terminalEnvironment();
    env.set("PATH", g_spoolerDir.string() + ":" + std::getenv("PATH"));
    report("before " + modes(STDIN_FILENO));
    screenlib::TerminalBackend t;
    screenlib::Printer printer;
    for (int i = 0; i < 4000; ++i) printer.printLine(std::string(70, 'x'));
    try {
        printer.endJob();
    } catch (...) {
    }
    report("the program went on");
    ::_exit(0);
}

struct ChildRun {
    std::string reports;   // the child's report lines
    int status = 0;        // as waitpid gives it
    std::string modesAfter;
};

// Runs `body` in a child on a new pseudo-terminal, sending the test keys when it says "send".
ChildRun runOnPty(void (*body)()) {
    ChildRun run;
    int results[2];
    if (::pipe(results) != 0) return run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        ::close(results[0]);
        g_report = results[1];
        body();
        ::_exit(0);
    }
    ::close(results[1]);

    // Drains the child's screen output while collecting its report lines.
    std::string pending;
    bool done = false;
    for (int rounds = 0; !done && rounds < 1000; ++rounds) {
        pollfd fds[2] = {{master, POLLIN, 0}, {results[0], POLLIN, 0}};
        if (::poll(fds, 2, 10000) <= 0) break;
        char buf[4096];
        if (fds[0].revents && ::read(master, buf, sizeof buf) <= 0) fds[0].fd = -1;
        if (fds[1].revents) {
            ssize_t n = ::read(results[0], buf, sizeof buf);
            if (n <= 0) done = true;
            else pending.append(buf, static_cast<std::size_t>(n));
        }
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            run.reports += line + "\n";
            // A cursor key, a letter, and a lone Esc with nothing after it.
            if (line == "send" && ::write(master, "\x1b[Aq\x1b", 5) != 5) run.reports += "(not sent)\n";
        }
    }
    if (!done) ::kill(pid, SIGKILL);  // stuck in a wait: the reports say where
    ::waitpid(pid, &run.status, 0);
    run.modesAfter = modes(master);
    ::close(master);
    ::close(results[0]);
    return run;
}

TEST(TerminalBackend, WaitsReadsKeysAndGivesTheModesBack) {
    const ChildRun run = runOnPty(waitsAndKeys);
    EXPECT_EQ(run.reports, "extra 1\ntimeout 0\nsend\nkeys 0,72 113 27\nmodes same\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

TEST(TerminalBackend, ExitGivesTheModesBack) {
    const ChildRun run = runOnPty(exitsAtOnce);
    EXPECT_EQ(run.reports, "before " + run.modesAfter + "\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 3) << run.status;
}

// Ctrl-C while a print job is handed over: the program gives the terminal back
// and ends the spooler before it dies of the signal, so that the spooler never
// sees the end of a job cut short (and prints nothing of it).
TEST(TerminalBackend, AnEndingSignalEndsTheSpoolerBeforeItSeesTheJobsEnd) {
    char scratchName[] = "/tmp/spooler.XXXXXX";
    ASSERT_NE(::mkdtemp(scratchName), nullptr);
    const std::filesystem::path scratch = scratchName;
    g_spoolerDir = scratch;
    const std::string dir = scratch.string();
    {
        std::ofstream lp(scratch / "lp");
        lp << "#!/bin/sh\n"
           << "echo $$ > '" << dir << "/lp.pid'\n"
           << "head -c 1 > /dev/null\n"
           << "kill -INT $PPID\n"
           << "sleep 5\n"
           << "cat > /dev/null && touch '" << dir << "/printed'\n";
    }
    std::filesystem::permissions(scratch / "lp", std::filesystem::perms::owner_all);
    const ChildRun run = runOnPty(printsWhenInterrupted);
    EXPECT_EQ(run.reports, "before " + run.modesAfter + "\n");
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
    std::stringstream pid;
    pid << std::ifstream(scratch / "lp.pid").rdbuf();
    ASSERT_FALSE(pid.str().empty()) << "the spooler did not start";
    errno = 0;
    EXPECT_TRUE(::kill(std::stoi(pid.str()), 0) != 0 && errno == ESRCH) << "the spooler is left running";
    EXPECT_FALSE(std::filesystem::exists(scratch / "printed"));
    std::filesystem::remove_all(scratch);
}

}  // namespace
