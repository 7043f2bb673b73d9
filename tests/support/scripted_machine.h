// The screen library's fixture: a scratch directory, a scripted terminal and a machine on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"
#include "support/screen_probe.h"
#include "support/test_support.h"

namespace testsupport {

// Runs `program` (a call of a program's run) until it ends (true) or waits for
// a key with nothing left to type (false).
template <typename F>
bool runsToEnd(F&& program) {
    try {
        program();
        return true;
    } catch (const screenlib::ScriptEnd&) {
        return false;
    }
}

class ScriptedMachine : public ::testing::Test {
protected:
    // The visible page now, and as it was shown at wait number i.
    const Page& shown() const { return shownPage(m.screen()); }
    const Page& frame(std::size_t i) const { return keys.frames().at(i); }
    // The last frame that showed `text` (a failure, and the first frame, when none did).
    const Page& frameWith(std::string_view text) const;

    // A new scripted terminal and a new machine on it, as a new start of a
    // program finds them; the files stay. A program on the machine must be
    // rebuilt after it (the fixtures' fresh()).
    void freshMachine() {
        std::destroy_at(&m);
        keys = screenlib::ScriptedBackend();
        std::construct_at(&m, keys);
    }

    ScratchDir scratch;
    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
};

}  // namespace testsupport
