// Runs of text drawn in order.
#include "screenlib/routines/text.h"

#include "screenlib/machine.h"

namespace screenlib {

void drawText(Machine& m, std::initializer_list<Text> runs) {
    for (const Text& run : runs) {
        if (run.row != kHere) m.locate(run.row, run.col);
        m.color(run.colour);
        m.print(run.text);
    }
}

}  // namespace screenlib
