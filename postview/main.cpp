// postview: the found messages of the header database on one screen.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "postview/postview.h"
#include "screenlib/host/locations.h"
#include "screenlib/host/program_info.h"
#include "screenlib/term/run_on_terminal.h"

namespace {

const char* const kHelp[] = {
    "usage: postview [-C DIR] [--] [QUERY...]",
    "Shows the messages of the header database that match the query (the words of",
    "hdrbase search, see hdrbase --help) as a list on the screen: read them, follow",
    "their threads, mark them, write them as the inquiry file for postrak, print",
    "them or append them to a file. Without a query it asks for one. Start it in",
    "the directory that holds the settings file postrak.set, as the other programs.",
    "  -C DIR      run as if started in DIR (each -C from the one before)",
    "  -h, --help  show this text and end",
    "  --version   show the version number and end",
    "  --          what follows is the query, even where it begins with -",
    "The keys stand on the screen's last row; see postview(1) and the manual.",
    "Exit status: 0 ended by the user, 1 an error report, 2 no usable terminal or",
    "a command line that cannot be read.",
};

}  // namespace

// Takes the arguments from left to right and acts on each at once: a -C before --help has already
// changed the directory, and options still count after the first query word. "subject:modem --
// -old" gives the query "subject:modem -old".
int main(int argc, char** argv) {
    std::string query;
    bool words = false;  // after "--" every argument is a word of the query
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!words && (arg == "-h" || arg == "--help")) return screenlib::info::printHelp("postview", kHelp);
        if (!words && arg == "--version") return screenlib::info::printVersion("postview");
        if (!words && arg == "-C") {
            // Before the terminal is taken, so that a directory that cannot
            // be entered is said on a terminal left as it was.
            if (i + 1 == argc) {
                std::cerr << "postview: -C needs a directory (postview --help tells the usage)\n";
                return 2;
            }
            // Read before the change, so that the report can name the directory a relative path
            // started from.
            const std::string from = screenlib::host::currentDirectory();
            // The increment takes the directory out of the loop, so even a name that begins with
            // "-" is not read as an option.
            if (::chdir(argv[++i]) != 0) {
                std::cerr << "postview: cannot change to the directory " << argv[i] << " (from " << from
                          << "): " << std::strerror(errno) << "\n";
                return 2;
            }
            continue;
        }
        if (!words && arg == "--") {
            words = true;
            continue;
        }
        // A lone "-" passes as a query word; a second "--" never gets here, because `words` is
        // already set.
        if (!words && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "postview: unknown option " << arg << " (postview --help tells the usage)\n";
            return 2;
        }
        // The words are joined by single blanks, so "data base" given as one argument or as two
        // makes the same query.
        query += (query.empty() ? "" : " ") + std::string(arg);
    }
    // Reached only when every argument could be read; the usage errors above return 2 without the
    // terminal being taken.
    return screenlib::runOnTerminal<postview::Postview>(std::move(query));
}
