// Message texts of the run-time error numbers.
#include "screenlib/host/errors.h"

namespace screenlib {

std::string errorMessage(int number) {
    switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 25: return "Device fault";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 68: return "Device unavailable";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
    }
}

}  // namespace screenlib
