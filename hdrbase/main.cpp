// hdrbase: the database of message headers between harvst and postrak.
#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "hdrbase/commands.h"

namespace {
// The width of the terminal that shows the output; 0 when it goes elsewhere.
int terminalWidth() {
    winsize ws{};
    if (::isatty(1) && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    if (const char* c = std::getenv("COLUMNS")) return std::max(0, std::atoi(c));
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Memory freed at the top of a heap goes back to the system once 1 MiB of
    // it is free, rather than the 128 KiB to 32 MiB that the allocator's own
    // rule lets grow: an import's threads free their batches at the top of
    // their heaps again and again, and would otherwise keep what the largest
    // of them took.
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    const int status = hdrbase::run(argc, argv, std::cout, std::cerr, terminalWidth(), ::isatty(1) == 1);
    std::cout.flush();
    return status;
}
