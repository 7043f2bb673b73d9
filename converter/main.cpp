// harvst: files the reader's saved messages under a unique name and writes their header records.
#include "converter/harvst.h"
#include "screenlib/term/run_on_terminal.h"

namespace {

// The import file's name is repeated here by hand: Harvst::openImportFile builds it from
// DBDATAPATH and "A4-in.txt", so a change there must be made in this text too.
const char* const kHelp[] = {
    "usage: harvst [-h | --help | --version]",
    "Files the off-line reader's saved-messages file in the work directory under a",
    "unique name that you give, offers to add it to the ZIP archive with pkzip, and",
    "writes one header record per message into the import file A4-in.txt for the",
    "database of message headers.",
    "Start it in the directory that holds the settings file postrak.set (postrak-setup",
    "DIR lays out a work area with one). Every other argument is ignored.",
    "  -h, --help  show this text and end",
    "  --version   show the version number and end",
    "Its screens are told in the manual postrak.doc; see also harvst(1).",
};

}  // namespace

// Harvst's constructor takes only a Machine, so no argument reaches its steps; the unique name
// comes from the question that startup() asks on the screen.
int main(int argc, char** argv) { return screenlib::runOnTerminal<converter::Harvst>(argc, argv, "harvst", kHelp); }
