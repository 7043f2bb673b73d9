// The key buffer and its waits.
#include "screenlib/keyboard.h"

#include "screenlib/host/errors.h"

namespace screenlib {

std::size_t Keyboard::waiting() {
    backend_.collectKeys(buffer_);
    return buffer_.size();
}

// Never waits: an empty key means that none is there, which getKey relies on to go on waiting.
Key Keyboard::inkey() {
    backend_.collectKeys(buffer_);
    if (buffer_.empty()) return {};
    Key k = std::move(buffer_.front());
    buffer_.pop_front();
    return k;
}

Key Keyboard::getKey() {
    for (;;) {
        Key k = inkey();
        if (!k.empty()) return k;
        beforeWait_();
        backend_.wait(-1);
    }
}

// Keys already buffered do not end the pause; with two waiting, it takes a third, and all stay for
// inkey. Zero seconds means no time limit.
void Keyboard::pause(double seconds) {
    if (seconds < 0) throw HostError{err::IllegalFunctionCall};
    backend_.collectKeys(buffer_);
    const std::size_t before = buffer_.size();
    const bool limited = seconds > 0;
    // Taken before beforeWait_, so the time that call needs counts towards the pause.
    const double deadline = backend_.now() + seconds;
    beforeWait_();
    for (;;) {
        backend_.collectKeys(buffer_);
        if (buffer_.size() > before) return;
        double left = -1;
        if (limited) {
            left = deadline - backend_.now();
            if (left <= 0) return;
        }
        // A wait may end without a new key; the loop then waits only for the time left.
        backend_.wait(left);
    }
}

}  // namespace screenlib
