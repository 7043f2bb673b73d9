// A child program on a pseudo-terminal of its own: started, fed the typed
// keys while its output goes to the screen model, and reaped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "screenlib/backend.h"
#include "screenlib/screen.h"

namespace screenlib {

// The running child and its terminal; whatever way its owner is left, the
// child and what it started are not left behind (their process group ended
// and reaped).
class PtyChild {
public:
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    int master() const { return master_; }
    // Waits for the child to end and gives its wait status; what it started and
    // left behind ended is reaped with it.
    int reap();

private:
    friend PtyChild spawnOnPty(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&);
    PtyChild(pid_t pid, int master) : pid_(pid), master_(master) {}
    PtyChild(PtyChild&& other) noexcept;

    pid_t pid_ = -1;
    int master_ = -1;
};

// Starts the program `path` with the arguments `args` (argv[1] on) and the
// environment `env` ("NAME=value") in a new session on a new pseudo-terminal
// of 25 rows by 80 columns, its standard input, output and error. Throws
// HostError: 7 when memory or processes run out, 5 when the program cannot be
// started (exec failed: the child is already reaped).
PtyChild spawnOnPty(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env);

// Until every holder of the child's terminal is gone: shows what the child
// writes on `screen` as a teletype does, and passes the keys typed meanwhile
// to it. `flush` shows the screen; it runs before every wait.
void pumpChild(PtyChild& child, Screen& screen, Backend& backend, const std::function<void()>& flush);

}  // namespace screenlib
