// The scripted terminal used by in-process tests.
#include "screenlib/scripted/scripted_backend.h"

#include <poll.h>

namespace screenlib {

ScriptedBackend& ScriptedBackend::type(std::string_view text) {
    for (char c : text) script_.emplace_back(Key(1, c));
    return *this;
}

ScriptedBackend& ScriptedBackend::key(const Key& k) {
    script_.emplace_back(k);
    return *this;
}

ScriptedBackend& ScriptedBackend::child(std::string_view text) {
    for (char c : text) script_.emplace_back(ChildKey{Key(1, c)});
    return *this;
}

ScriptedBackend& ScriptedBackend::then(std::function<void()> action) {
    script_.emplace_back(Action{std::move(action)});
    return *this;
}

ScriptedBackend& ScriptedBackend::elapse(double seconds) {
    script_.emplace_back(Elapse{seconds});
    return *this;
}

ScriptedBackend::FrameObserver& ScriptedBackend::frameObserver() {
    static FrameObserver observer;
    return observer;
}

void ScriptedBackend::present(const Screen& screen, int bells) {
    last_ = screen.page(screen.visiblePage());
    cursorCol_ = screen.col();
    cursorRow_ = screen.row();
    bells_ += bells;
}

void ScriptedBackend::collectKeys(std::deque<Key>& keys) {
    while (!arrived_.empty()) {
        keys.push_back(std::move(arrived_.front()));
        arrived_.pop_front();
    }
}

int ScriptedBackend::findFrame(std::string_view text) const {
    for (int i = static_cast<int>(frames_.size()) - 1; i >= 0; --i)
        for (int r = 1; r <= kRows; ++r)
            if (rowText(frames_[static_cast<std::size_t>(i)], r).find(text) != std::string::npos) return i;
    return -1;
}

bool ScriptedBackend::wait(double seconds, int extraFd) {
    while (!script_.empty() && std::holds_alternative<Action>(script_.front())) {
        const auto action = std::move(std::get<Action>(script_.front()).run);
        script_.pop_front();
        action();
    }
    if (extraFd >= 0) {
        // A child program is running: let it write before typing at it.
        pollfd p{extraFd, POLLIN, 0};
        const bool childKey = !script_.empty() && std::holds_alternative<ChildKey>(script_.front());
        int grace = script_.empty() ? 10000 : childKey ? 100 : 3000;
        if (::poll(&p, 1, grace) > 0) return true;
        // A child asking for a key or a line has left its prompt on the line;
        // at the start of a line it is most likely still at work (on a busy
        // machine a start can be quiet for longer than the grace), and a key
        // typed then would be echoed before the prompt.
        if (childKey && cursorCol_ == 1 && ::poll(&p, 1, 3000) > 0) return true;
        if (script_.empty()) throw ScriptEnd{};
    } else {
        frames_.push_back(last_);
        if (const auto& observe = frameObserver()) observe(last_, cursorRow_, cursorCol_, bells_);
        bells_ = 0;
    }
    if (script_.empty()) {
        if (seconds < 0) throw ScriptEnd{};
        clock_ += seconds;
        return false;
    }
    Item& item = script_.front();
    if (auto* ck = std::get_if<ChildKey>(&item)) {
        arrived_.push_back(std::move(ck->key));
        script_.pop_front();
        return false;
    }
    if (auto* k = std::get_if<Key>(&item)) {
        arrived_.push_back(std::move(*k));
        script_.pop_front();
        return false;
    }
    Elapse& e = std::get<Elapse>(item);
    if (seconds >= 0 && e.seconds > seconds) {
        clock_ += seconds;
        e.seconds -= seconds;
    } else {
        clock_ += e.seconds;
        script_.pop_front();
    }
    return false;
}

}  // namespace screenlib
