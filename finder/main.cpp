// postrak: finds saved messages again and shows, prints or files them.
#include "finder/postrak.h"
#include "screenlib/term/run_on_terminal.h"

namespace {

// The lines shown for -h and --help, one element to a line and without line ends. They name the
// settings file and the options, so they must change along with them.
const char* const kHelp[] = {
    "usage: postrak [-h | --help | --version]",
    "Finds a saved message again by its unique file name and message number, typed",
    "at the keyboard or read from the inquiry file, unpacks that file from the ZIP",
    "archive, and shows the message on the screen, prints it or appends it to a file.",
    "Start it in the directory that holds the settings file postrak.set (postrak-setup",
    "DIR lays out a work area with one). Every other argument is ignored.",
    "  -h, --help  show this text and end",
    "  --version   show the version number and end",
    "The screens and the settings are told in the manual postrak.doc, which the",
    "Documentation menu lists; see also postrak(1).",
};

}  // namespace

// Postrak is passed as a type because its constructor needs a Machine, which main does not have;
// the result becomes the exit status of the program.
int main(int argc, char** argv) { return screenlib::runOnTerminal<finder::Postrak>(argc, argv, "postrak", kHelp); }
