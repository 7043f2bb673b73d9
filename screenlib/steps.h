// The loop over a program's re-entry points: each step runs and names the
// next one, so that restarts never deepen the stack.
#pragma once

#include "screenlib/host/errors.h"

namespace screenlib {

// Thrown by a step, or by the error handler, to leave for a re-entry point.
template <typename Step>
struct Goto {
    Step next;
};

// Runs `dispatch(step)` from `first` on, each call returning the next step,
// until the program ends (Machine::end); gives how the run ended.
template <typename Step, typename Dispatch>
ExitStatus runSteps(Step first, Dispatch&& dispatch) {
    Step next = first;
    try {
        for (;;) {
            try {
                next = dispatch(next);
            } catch (const Goto<Step>& g) {
                next = g.next;
            }
        }
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace screenlib
