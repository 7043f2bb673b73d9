// The child-process runner of the tests.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/test_support.h"

// Runs a program with its standard streams on pipes and gathers its output in one poll loop. run
// prepares the argument and environment arrays, forks, and leaves the child to execChild, which
// applies the options and executes the program. The parent feeds the input and fills the result
// until both output pipes have ended or a wait fails, then reaps the child and passes the outcome
// to dumpRun.
extern char** environ;

namespace testsupport {

namespace {

// The environment of the child: ours, with the options' changes.
std::vector<std::string> childEnvironment(const RunOptions& opt) {
    std::vector<std::string> text;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // A name in envVars is left out here whether it is to be set or removed, so a set one
        // appears only once.
        if (!opt.envVars.count(kv.substr(0, kv.find('=')))) text.push_back(kv);
    }
    for (const auto& [name, value] : opt.envVars)
        if (value) text.push_back(name + "=" + *value);
    return text;
}

// The result points into `strings`, which must outlive it unchanged; the closing null ends the
// array for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Status 126 means that the directory could not be entered, 127 that the program could not be
// executed. _exit keeps the forked copy from running the test program's exit handlers.
[[noreturn]] void execChild(const RunOptions& opt, int in, int out, int err, char* const* args, char* const* envp) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (opt.dir && ::chdir(opt.dir->c_str()) != 0) ::_exit(126);
    if (opt.sizeLimit != RLIM_INFINITY) {
        struct rlimit rl {opt.sizeLimit, opt.sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    }
    ::execvpe(args[0], args, envp);
    ::_exit(127);
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& opt) {
    std::vector<std::string> argText = argv, envText = childEnvironment(opt);
    const auto args = pointers(argText), envp = pointers(envText);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return {};
    const pid_t pid = ::fork();
    // With errIntoOut both streams share one pipe, which keeps their order, and the err pipe reads
    // as ended at once.
    if (pid == 0) execChild(opt, in[0], out[1], opt.errIntoOut ? out[1] : err[1], args.data(), envp.data());
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    RunResult r;
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        return r;
    }
    // A program that reads no input may be gone before its input is written.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    std::size_t written = 0;
    struct pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    if (opt.stdinText.empty()) {
        ::close(in[1]);
        // poll passes over a negative descriptor and sets its revents to 0.
        fds[2].fd = -1;
    }
    // Output pipes not yet ended. A pipe ends only when the last copy of its write end is closed,
    // so the parent gave up its own above.
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 3, 30000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (fds[2].fd >= 0 && fds[2].revents) {
            // An event without POLLOUT means that the reader has gone; the -1 then closes the
            // input.
            const ssize_t n = (fds[2].revents & POLLOUT)
                                  ? ::write(in[1], opt.stdinText.data() + written, opt.stdinText.size() - written)
                                  : -1;
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == opt.stdinText.size()) {
                ::close(in[1]);
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, as by the SIGKILL above, gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    dumpRun(argv, r.status, r.out, r.err);
    return r;
}

RunResult runTool(const std::string& name, std::vector<std::string> args, const RunOptions& opt) {
    args.insert(args.begin(), (toolsDir() / name).string());
    return run(args, opt);
}

}  // namespace testsupport
