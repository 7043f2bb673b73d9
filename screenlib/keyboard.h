// The key buffer, the key read without waiting, pauses and waits.
#pragma once

#include <deque>
#include <functional>

#include "screenlib/backend.h"

namespace screenlib {

class Keyboard {
public:
    // `beforeWait` runs before every wait (the Machine flushes the screen there).
    Keyboard(Backend& backend, std::function<void()> beforeWait)
        : backend_(backend), beforeWait_(std::move(beforeWait)) {}

    // The oldest waiting key, or an empty string when none waits.
    Key inkey();
    // Blocks until a key is there and takes it (the programs' polling loops).
    Key getKey();
    // Pause n seconds (0: no limit). Ends at the first key pressed while it
    // lasts; keys already waiting do not end it, and the ending key stays.
    // A negative time is HostError 5.
    void pause(double seconds);
    std::size_t waiting();

private:
    Backend& backend_;
    std::function<void()> beforeWait_;
    std::deque<Key> buffer_;
};

}  // namespace screenlib
