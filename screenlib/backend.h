// The seam between the PC layer and a real or scripted terminal.
#pragma once

#include <deque>
#include <string>

namespace screenlib {

class Screen;

// A key as the keyboard read gives it: one character, or character 0 and the
// scan code for a function or cursor key.
using Key = std::string;

class Backend {
public:
    virtual ~Backend() = default;

    // Shows the visible page and the cursor; only what changed need go out.
    virtual void present(const Screen& screen) = 0;
    // Moves every key that has arrived into `keys`, oldest first, without waiting.
    virtual void collectKeys(std::deque<Key>& keys) = 0;
    // Sleeps until input may be there, `extraFd` (when >= 0) is readable, or
    // `seconds` have passed (negative: no limit). Returns true when extraFd is
    // readable. Never spins.
    virtual bool wait(double seconds, int extraFd = -1) = 0;
    // Seconds on a monotonic clock (a virtual one in tests).
    virtual double now() = 0;
    // Gives the terminal back before a child program runs on its own pty; the
    // screen model still receives what the child writes.
    virtual void suspend() {}
    virtual void resume() {}
};

}  // namespace screenlib
