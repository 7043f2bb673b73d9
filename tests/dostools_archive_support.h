// Helpers of the archiver tests: running a tool without a shell, hand-made ZIP files.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace archivetest {

namespace fsys = std::filesystem;

struct Outcome {
    int status = -1;  // exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// How a tool is run: RunOptions().input("y\n").env("DOS_DRIVE_A", dir).
struct RunOptions {
    std::optional<std::string> stdinText;       // none: an empty, closed input
    std::map<std::string, std::string> envVars;  // set, or removed when the value is ""
    rlim_t sizeLimit = RLIM_INFINITY;            // makes writes fail as on a full disk

    RunOptions& input(std::optional<std::string> text) {
        stdinText = std::move(text);
        return *this;
    }
    RunOptions& env(const std::string& key, const std::string& value) {
        envVars[key] = value;
        return *this;
    }
    RunOptions& fileSizeLimit(rlim_t bytes) {
        sizeLimit = bytes;
        return *this;
    }
};

// Runs `argv` (argv[0] looked up in PATH when it holds no slash) with fork and
// exec, feeding `input` and collecting standard output and error apart.
inline Outcome runProgram(const std::vector<std::string>& argv, const RunOptions& opt = RunOptions()) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        if (!opt.envVars.count(key)) envText.push_back(kv);
    }
    for (const auto& [k, v] : opt.envVars)
        if (!v.empty()) envText.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err)) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (opt.sizeLimit != RLIM_INFINITY) {
            struct rlimit rl {opt.sizeLimit, opt.sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);  // a tool that reads no input may be gone already
    if (opt.stdinText && !opt.stdinText->empty()) {
        ssize_t ignored = ::write(in[1], opt.stdinText->data(), opt.stdinText->size());
        (void)ignored;
    }
    ::close(in[1]);
    Outcome r;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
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
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs one of the built archivers.
inline Outcome tool(const std::string& name, std::vector<std::string> args, const RunOptions& opt = RunOptions()) {
    args.insert(args.begin(), (testsupport::toolsDir() / name).string());
    return runProgram(args, opt);
}

// Every path below `dir`, relative to it (symlinks listed, not followed).
inline std::set<std::string> treeOf(const fsys::path& dir) {
    std::set<std::string> names;
    for (auto it = fsys::recursive_directory_iterator(dir); it != fsys::recursive_directory_iterator(); ++it)
        names.insert(fsys::relative(it->path(), dir).string());
    return names;
}

inline std::set<std::string> namesIn(const fsys::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fsys::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

inline void setMtime(const fsys::path& p, std::time_t t) {
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

inline std::time_t mtimeOf(const fsys::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtime;
}

// ---- hand-made archives, for names and types that ordinary zip tools will not write ----

struct Entry {
    std::string name;
    std::string data;
    std::uint32_t unixMode = 0100644;  // 0: made on DOS, no Unix type
};

inline std::uint32_t crc32Of(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes a ZIP archive of stored (uncompressed) members.
inline void writeStoredZip(const fsys::path& path, const std::vector<Entry>& entries) {
    std::string body, central;
    auto put16 = [](std::string& s, unsigned v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    auto put32 = [&](std::string& s, std::uint32_t v) {
        put16(s, v & 0xffff);
        put16(s, v >> 16);
    };
    const unsigned dosTime = (12u << 11), dosDate = ((2020u - 1980u) << 9) | (1u << 5) | 1u;
    for (const Entry& e : entries) {
        std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        std::uint32_t crc = crc32Of(e.data);
        auto size = static_cast<std::uint32_t>(e.data.size());
        put32(body, 0x04034b50);
        put16(body, 10);
        put16(body, 0);
        put16(body, 0);
        put16(body, dosTime);
        put16(body, dosDate);
        put32(body, crc);
        put32(body, size);
        put32(body, size);
        put16(body, static_cast<unsigned>(e.name.size()));
        put16(body, 0);
        body += e.name + e.data;
        put32(central, 0x02014b50);
        put16(central, e.unixMode ? (3u << 8) | 20u : 20u);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<unsigned>(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, e.unixMode << 16);
        put32(central, offset);
        central += e.name;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<unsigned>(entries.size()));
    put16(end, static_cast<unsigned>(entries.size()));
    put32(end, static_cast<std::uint32_t>(central.size()));
    put32(end, static_cast<std::uint32_t>(body.size()));
    put16(end, 0);
    testsupport::writeFile(path, body + central + end);
}

}  // namespace archivetest
