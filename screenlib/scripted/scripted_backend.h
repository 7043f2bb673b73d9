// A terminal stand-in driven by a script of keys and a virtual clock.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "screenlib/backend.h"
#include "screenlib/screen.h"

namespace screenlib {

// Thrown when the program waits for a key without a time limit and the script
// has nothing left: the test then looks at the screen as it stands.
struct ScriptEnd {};

// Keys are typed when the program next waits; time passes only by elapse() or
// when a timed pause runs out with nothing left to type. Nothing really sleeps,
// except to give a child program on a pseudo-terminal time to write.
class ScriptedBackend : public Backend {
public:
    // Each character of `text` as one key.
    ScriptedBackend& type(std::string_view text);
    ScriptedBackend& key(const Key& k);
    ScriptedBackend& esc() { return key(kEsc); }
    ScriptedBackend& enter() { return key(kEnter); }
    // `seconds` pass without a key.
    ScriptedBackend& elapse(double seconds);
    // Keys typed at a child program run by the command interpreter: each is
    // typed once the child has been quiet for a moment with its cursor past
    // the start of a line (a prompt), or quiet for longer, never at the program.
    // (Ordinary keys reach a running child too, but only after a longer quiet,
    // so that keys meant for after the child are not taken by it.)
    ScriptedBackend& child(std::string_view text);
    // `action` runs when the program next waits once the items before it are
    // used: there a test changes files while the program waits.
    ScriptedBackend& then(std::function<void()> action);
    // Keys already in the buffer before the program's next read.
    void preload(const Key& k) { arrived_.push_back(k); }

    bool scriptEmpty() const { return script_.empty(); }
    std::size_t waits() const { return frames_.size(); }
    // The visible page as it was shown at each wait, oldest first.
    const std::vector<Page>& frames() const { return frames_; }
    // The last frame in which `text` was on the screen, or -1.
    int findFrame(std::string_view text) const;

    void present(const Screen& screen, int bells) override;
    // Called, when set, by every scripted terminal of the process with each
    // frame as it records it (the page, the cursor, the bells rung since the
    // frame before): the tests' frame dump.
    using FrameObserver = std::function<void(const Page&, int row, int col, int bells)>;
    static FrameObserver& frameObserver();
    void collectKeys(std::deque<Key>& keys) override;
    bool wait(double seconds, int extraFd = -1) override;
    double now() override { return clock_; }

private:
    struct Elapse {
        double seconds;
    };
    struct ChildKey {
        Key key;
    };
    struct Action {
        std::function<void()> run;
    };
    using Item = std::variant<Key, Elapse, ChildKey, Action>;
    std::deque<Item> script_;
    std::deque<Key> arrived_;
    std::vector<Page> frames_;
    Page last_{};
    int cursorCol_ = 1;  // the cursor's column as last shown
    int cursorRow_ = 1;
    int bells_ = 0;  // rung since the last frame recorded
    double clock_ = 0;
};

}  // namespace screenlib
