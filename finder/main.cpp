// postrak: finds saved messages again and shows, prints or files them.
#include "finder/postrak.h"
#include "screenlib/host/program_info.h"
#include "screenlib/term/terminal.h"

namespace {

const char* const kHelp[] = {
    "usage: postrak [--help | --version]",
    "Finds a saved message again by its unique file name and message number, typed",
    "at the keyboard or read from the inquiry file, unpacks that file from the ZIP",
    "archive, and shows the message on the screen, prints it or appends it to a file.",
    "Start it in the directory that holds the settings file postrak.set (postrak-setup",
    "DIR lays out a work area with one). Every other argument is ignored.",
    "  --help     show this text and end",
    "  --version  show the version number and end",
    "The screens and the settings are told in the manual postrak.doc, which the",
    "Documentation menu lists; see also postrak(1).",
};

}  // namespace

int main(int argc, char** argv) {
    if (auto status = screenlib::info::answerInfoOption(argc, argv, "postrak", kHelp)) return *status;
    screenlib::TerminalBackend terminal;
    screenlib::Machine machine(terminal);
    finder::Postrak program(machine);
    program.run();
    return 0;
}
