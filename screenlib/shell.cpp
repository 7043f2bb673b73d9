// The command interpreter primitive: COMSPEC /C command-line on a pseudo-terminal,
// its output drawn on the screen model as on a teletype, typed keys passed to it.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "screenlib/host/cp437.h"
#include "screenlib/machine.h"

extern char** environ;

namespace screenlib {

namespace {

// The interpreter's host path: COMSPEC, else batchsh beside the running executable.
std::string interpreterPath() {
    if (const char* c = std::getenv("COMSPEC"); c && *c) return c;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "batchsh";
    std::string exe(buf, static_cast<std::size_t>(n));
    auto slash = exe.find_last_of('/');
    return (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + "batchsh";
}

// Turns the child's output bytes into PC bytes for the teletype: escape
// sequences are dropped, UTF-8 becomes PC characters, and a sequence cut off at
// the end of one read is finished by the next.
class TeletypeDecoder {
public:
    std::string feed(std::string_view bytes) {
        std::string out;
        for (char ch : bytes) {
            auto c = static_cast<unsigned char>(ch);
            switch (state_) {
            case State::Text:
                if (c == 0x1b) {
                    flushText(out);
                    state_ = State::Escape;
                } else if (c < 0x20 || c == 0x7f) {
                    flushText(out);
                    if (c != 0 && c != 0x7f) out.push_back(ch);
                } else {
                    text_.push_back(ch);
                }
                break;
            case State::Escape:
                if (c == '[')
                    state_ = State::Csi;
                else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
                    state_ = State::String;
                else if (c >= 0x20 && c <= 0x2f)
                    state_ = State::Intermediate;
                else
                    state_ = State::Text;
                break;
            case State::Intermediate:
                if (c < 0x20 || c > 0x2f) state_ = State::Text;
                break;
            case State::Csi:
                if (c == 0x1b)
                    state_ = State::Escape;
                else if (c >= 0x40 && c <= 0x7e)
                    state_ = State::Text;
                break;
            case State::String:
                if (c == 7)
                    state_ = State::Text;
                else if (c == 0x1b)
                    state_ = State::StringEscape;
                break;
            case State::StringEscape: state_ = c == '\\' ? State::Text : State::String; break;
            }
        }
        // Keep back a UTF-8 sequence that the next read completes.
        std::size_t keep = incompleteTail(text_);
        std::string rest = text_.substr(text_.size() - keep);
        text_.resize(text_.size() - keep);
        flushText(out);
        text_ = std::move(rest);
        return out;
    }

private:
    enum class State { Text, Escape, Intermediate, Csi, String, StringEscape };

    void flushText(std::string& out) {
        if (text_.empty()) return;
        out += utf8ToCp437(text_);
        text_.clear();
    }

    // How many bytes at the end of `s` begin a UTF-8 sequence not yet complete.
    static std::size_t incompleteTail(const std::string& s) {
        for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
            auto c = static_cast<unsigned char>(s[s.size() - back]);
            if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            std::size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            return need > back ? back : 0;
        }
        return 0;
    }

    State state_ = State::Text;
    std::string text_;
};

// What the child reads for a PC key: ordinary characters as themselves (those
// beyond ASCII in UTF-8), Backspace as the terminal's erase character, cursor
// and function keys as the usual terminal sequences.
std::string keyBytes(const Key& k) {
    if (k.size() == 1) {
        auto c = static_cast<unsigned char>(k[0]);
        if (c == 8) return "\x7f";
        if (c < 0x80) return k;
        return cp437ToUtf8(c);
    }
    if (k.size() != 2 || k[0] != '\0') return {};
    switch (static_cast<unsigned char>(k[1])) {
    case 72: return "\x1b[A";
    case 80: return "\x1b[B";
    case 77: return "\x1b[C";
    case 75: return "\x1b[D";
    case 71: return "\x1b[H";
    case 79: return "\x1b[F";
    case 82: return "\x1b[2~";
    case 83: return "\x1b[3~";
    case 73: return "\x1b[5~";
    case 81: return "\x1b[6~";
    case 59: return "\x1bOP";
    case 60: return "\x1bOQ";
    case 61: return "\x1bOR";
    case 62: return "\x1bOS";
    case 63: return "\x1b[15~";
    case 64: return "\x1b[17~";
    case 65: return "\x1b[18~";
    case 66: return "\x1b[19~";
    case 67: return "\x1b[20~";
    case 68: return "\x1b[21~";
    case 133: return "\x1b[23~";
    case 134: return "\x1b[24~";
    default: return {};
    }
}

void writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t w = ::write(fd, s.data(), s.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // the child reads no more input: the keys are lost with it
        }
        s.remove_prefix(static_cast<std::size_t>(w));
    }
}

// The running child and its terminal; whatever way the primitive is left, the
// child is not left behind.
struct Child {
    pid_t pid = -1;
    int master = -1;

    ~Child() {
        if (master >= 0) ::close(master);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    int reap() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }
};

}  // namespace

void Machine::shell(std::string_view commandLine) {
    const std::string path = interpreterPath();
    std::string line(commandLine);
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>("/C"), line.data(), nullptr};
    // The child writes to a teletype that knows no control sequences.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) envStore.emplace_back(*e);
    envStore.emplace_back("TERM=dumb");
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Keys typed before the command stay with the program.
    keyboard_.waiting();
    flush();

    int master = -1, slave = -1;
    struct winsize ws {};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        raise(errno == ENOMEM ? err::OutOfMemory : err::IllegalFunctionCall);
        return;
    }
    // Tells the parent why exec failed; closes unread when exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(master);
        ::close(slave);
        raise(err::IllegalFunctionCall);
        return;
    }
    Child child;
    child.master = master;
    child.pid = ::fork();
    if (child.pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::close(master);
        ::close(report[0]);
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (slave > 2) ::close(slave);
        ::execve(path.c_str(), argv.data(), envp.data());
        int e = errno;
        ssize_t ignored = ::write(report[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    int forkErrno = errno;
    ::close(slave);
    ::close(report[1]);
    if (child.pid < 0) {
        ::close(report[0]);
        child.pid = -1;
        raise(forkErrno == ENOMEM || forkErrno == EAGAIN ? err::OutOfMemory : err::IllegalFunctionCall);
        return;
    }
    int execErrno = 0;
    ssize_t got;
    while ((got = ::read(report[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got > 0) {
        child.reap();
        raise(execErrno == ENOMEM ? err::OutOfMemory : err::IllegalFunctionCall);
        return;
    }

    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    TeletypeDecoder decoder;
    std::deque<Key> typed;
    bool open = true;
    while (open) {
        flush();
        if (backend_.wait(-1, master)) {
            char buf[4096];
            // A bounded number of reads, so a child that writes without a pause
            // still lets the screen and the keys through.
            for (int reads = 0; reads < 16; ++reads) {
                ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    screen_.teletype(decoder.feed(std::string_view(buf, static_cast<std::size_t>(n))));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // EIO (or end of file): every holder of the terminal's other side is gone.
                if (n == 0 || errno != EAGAIN) open = false;
                break;
            }
        }
        if (!open) break;  // keys from now on are the program's again
        backend_.collectKeys(typed);
        std::string bytes;
        for (const Key& k : typed) bytes += keyBytes(k);
        typed.clear();
        if (!bytes.empty()) writeAll(master, bytes);
    }
    child.reap();
    flush();
}

}  // namespace screenlib
