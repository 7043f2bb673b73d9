// TXTWRITE: the document lister.
#include "screenlib/routines/txtwrite.h"

#include <cmath>

#include "screenlib/machine.h"

namespace screenlib {

namespace {
// The row at which a screen page is full, and the row step.
constexpr float kPageEnd = 24;
constexpr float kStep = 1;

// A cursor position from a single-precision value: the nearest whole number,
// a half going to the even neighbour.
int whole(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void TXTWRITE(Machine& m, std::string& fileName, std::string& device, float& startRow, float& column) {
    m.open(1, fileName, FileMode::Input);
    float row = startRow;
    m.cls();
    while (!m.eof(1)) {
        const std::string line = m.lineInput(1);
        if (isLetter(device, 'S')) {
            if (line != "\f") {
                row += kStep;
                m.locate(whole(row), whole(column));
                m.printLine(line);
            }
            if (row >= kPageEnd) {
                m.pause(0);
                m.inkey();  // takes the key that ended the wait
                m.cls();
                row = startRow;
            }
        } else if (isLetter(device, 'P')) {
            m.lprint(line);
        } else {
            m.printLine("Must specify output device as s for screen ");
            m.printLine("or p for printer.");
            m.pause(0);
            m.close(1);
            m.end(ExitStatus::ErrorReport);
        }
    }
    // A printed listing is one print job: hand it to the printer now, not at
    // the end of the program.
    if (device == "p" || device == "P") m.printerEndJob();
    m.pause(0);
    m.close(1);
}

void TXTWRITE(Machine& m, std::string fileName, std::string device, double startRow, double column) {
    float r = static_cast<float>(startRow), c = static_cast<float>(column);
    TXTWRITE(m, fileName, device, r, c);
}

}  // namespace screenlib
