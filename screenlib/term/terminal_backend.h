// The real terminal: ncursesw shows the visible page and decodes keys.
#pragma once

#include <memory>

#include "screenlib/backend.h"

namespace screenlib {

class TerminalBackend : public Backend {
public:
    TerminalBackend();  // enters curses mode; signals restore the terminal
    ~TerminalBackend() override;  // leaves the terminal as it was found

    void present(const Screen& screen, int bells) override;
    void collectKeys(std::deque<Key>& keys) override;
    bool wait(double seconds, int extraFd = -1) override;
    double now() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace screenlib
