// Giving the terminal back on every way out: signals that end the process
// (Ctrl-C among them), exit(), and the resize signal, which only sets a flag
// and wakes the wait.
#pragma once

#include <termios.h>

#include <string_view>

namespace screenlib::term {

// Remembers the terminal state as found (`ttyFd`'s modes) and installs the
// handlers: a fatal or ending signal restores the terminal, ends the child
// that runs (host::endRunningChild), then takes its default action; SIGWINCH
// marks a resize. Signals that were ignored stay ignored.
void armRestore(int ttyFd, const termios& found);
// The bytes that take the terminal out of full-screen mode (attributes off,
// cursor shown, the normal screen back), sent before the modes are restored.
void setRestoreSequence(std::string_view bytes);
// Puts back the handlers that were there before armRestore.
void disarmRestore();

// Restores the terminal at once (safe in a signal handler; only in the process that armed it).
void restoreTerminal();

// The descriptor a resize makes readable, and whether one happened since the last call.
int resizeWakeFd();
bool takeResize();

}  // namespace screenlib::term
