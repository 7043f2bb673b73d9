// The seam between the PC layer and a real or scripted terminal.
#pragma once

#include <deque>

#include "screenlib/keys.h"

namespace screenlib {

class Screen;

class Backend {
public:
    virtual ~Backend() = default;

    // Shows the visible page and the cursor, and rings the bell when the
    // program rang it (`bells` times) since the last call; only what changed
    // need go out.
    virtual void present(const Screen& screen, int bells) = 0;
    // Moves every key that has arrived into `keys`, oldest first, without waiting.
    virtual void collectKeys(std::deque<Key>& keys) = 0;
    // Sleeps until input may be there, `extraFd` (when >= 0) is readable, or
    // `seconds` have passed (negative: no limit). Returns true when extraFd is
    // readable. Never spins.
    virtual bool wait(double seconds, int extraFd = -1) = 0;
    // Seconds on a monotonic clock (a virtual one in tests).
    virtual double now() = 0;
};

}  // namespace screenlib
