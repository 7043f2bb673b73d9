// The numbered run-time errors of the PC layer and the exceptions that carry them.
#pragma once

#include <string>

namespace screenlib {

// Error numbers that the primitives raise.
namespace err {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int DeviceFault = 25;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
}  // namespace err

// The message text of an error number, as the standard report shows it.
std::string errorMessage(int number);

// Thrown by the host-facing layers (paths, files, printer) when an operation
// fails; the Machine turns it into a raised error for the installed handler.
struct HostError {
    int number;
};

// How a run of a program ended, as its exit status. A run that Ctrl-C (or
// another ending signal) ends dies of the signal, which a shell reports as
// 128 + its number: 130 for Ctrl-C.
enum class ExitStatus : int {
    UserEnded = 0,    // the user ended the run: an exit key, the end of the run
    ErrorReport = 1,  // the run ended through an error report
    CannotStart = 2,  // the run could not begin: no terminal, or one that cannot be used
};

// Thrown to end the program, with how the run ended: the loop over the
// program's steps catches it and gives the status back.
struct ProgramEnd {
    ExitStatus status;
};

}  // namespace screenlib
