// The hdrbase command line: import, search and inquiry.
#pragma once

#include <ostream>

namespace hdrbase {

// Exit statuses: 0 done; 1 no record matched, or an import refused a line;
// 2 a failure, reported on `err` as "hdrbase: what failed: why".
inline constexpr int kDone = 0, kNothing = 1, kFailed = 2;

// Runs one command line from the current directory, which holds "postrak.set".
// `terminalWidth` is the width the result table must fit, 0 for no limit;
// `outIsTerminal` says that `out` shows on a terminal (snippets' hits in bold).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, int terminalWidth,
        bool outIsTerminal = false);

}  // namespace hdrbase
