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

void drawKeyLines(Machine& m, int keyColour, int colour, std::initializer_list<KeyLine> lines) {
    for (const KeyLine& l : lines) drawText(m, {{l.row, l.col, keyColour, l.key}, {kHere, 0, colour, l.meaning}});
}

}  // namespace screenlib
