// The child program that runs now (the command interpreter with what it
// started, or the print spooler), kept where the handler of a signal that ends
// the program can end it first.
#pragma once

#include <sys/types.h>

namespace screenlib::host {

// Notes the process group `group` (the pid of its leader, a child of this
// program) as the one that runs now; 0 when none does. From the first note on
// the program also reaps what the child leaves behind (it is the subreaper of
// its descendants), so that ending a group can wait for all of it.
void noteRunningChild(pid_t group);

// Ends the process group `group`: SIGTERM (on which the archivers remove their
// temporary files) and SIGCONT, then waits until none of it is left, reaping
// the program's own children among it; after two seconds whatever remains is
// killed. Only async-signal-safe calls.
void endProcessGroup(pid_t group);

// Ends the child noted as running, if any, and forgets it. For the handlers
// of the signals that end the program: only async-signal-safe calls.
void endRunningChild();

}  // namespace screenlib::host
