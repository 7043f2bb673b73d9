// harvst: files the reader's saved messages under a unique name and writes their header records.
#include "converter/harvst.h"
#include "screenlib/term/terminal.h"

int main() {
    screenlib::TerminalBackend terminal;
    screenlib::Machine machine(terminal);
    converter::Harvst program(machine);
    program.run();
    return 0;
}
