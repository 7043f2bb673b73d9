// The screen library's fixture.
#include "support/scripted_machine.h"

namespace testsupport {

// Looks up a recorded frame by its text; when none matches, the test fails but goes on with frame
// 0.
const Page& ScriptedMachine::frameWith(std::string_view text) const {
    const int i = keys.findFrame(text);
    if (i < 0) ADD_FAILURE() << "never shown: " << text;
    return keys.frames().at(i < 0 ? 0 : static_cast<std::size_t>(i));
}

}  // namespace testsupport
