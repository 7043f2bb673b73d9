// postrak: finds saved messages again and shows, prints or files them.
#include "finder/postrak.h"
#include "screenlib/term/terminal.h"

int main() {
    screenlib::TerminalBackend terminal;
    screenlib::Machine machine(terminal);
    finder::Postrak program(machine);
    program.run();
    return 0;
}
