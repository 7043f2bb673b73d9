// The printer LPT1: a host file or device (DOS_LPT1), or the system spooler.
#pragma once

#include <string>
#include <string_view>

namespace screenlib {

class Printer {
public:
    ~Printer();
    // Prints one line: the text unchanged, carriage return and line feed, and
    // the same pair after every 80 printable characters. Throws HostError 25/68.
    void printLine(std::string_view text);
    // Ends the current job: with the spooler, the job is handed to `lp` now.
    void endJob();
    // The bytes of one printed line (exposed for tests of the line rule).
    static std::string format(std::string_view text);

private:
    std::string job_;
    int fd_ = -1;
};

}  // namespace screenlib
