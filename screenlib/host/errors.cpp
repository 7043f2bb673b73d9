// Message texts of the run-time error numbers.
#include "screenlib/host/errors.h"

namespace screenlib {

// Picks the report text for an error number with a stateless switch: 76 gives "Path not found",
// and a number without a case, such as 0, gives "Unprintable error". A constant added to err needs
// its own case here, or it reports with that default text.
std::string errorMessage(int number) {
    switch (number) {
    case err::IllegalFunctionCall: return "Illegal function call";
    case err::Overflow: return "Overflow";
    case err::OutOfMemory: return "Out of memory";
    case err::DeviceFault: return "Device fault";
    case err::BadFileNameOrNumber: return "Bad file name or number";
    case err::FileNotFound: return "File not found";
    case err::BadFileMode: return "Bad file mode";
    case err::FileAlreadyOpen: return "File already open";
    case err::DeviceIOError: return "Device I/O error";
    case err::DiskFull: return "Disk full";
    case err::InputPastEnd: return "Input past end of file";
    case err::DeviceUnavailable: return "Device unavailable";
    case err::PathFileAccess: return "Path/File access error";
    case err::PathNotFound: return "Path not found";
    default: return "Unprintable error";
    }
}

}  // namespace screenlib
