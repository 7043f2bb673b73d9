// CHGCOLOR: the colour editor.
#include "screenlib/routines/chgcolor.h"

#include "screenlib/machine.h"
#include "screenlib/routines/box.h"

namespace screenlib {

namespace {
// Runs the colour editor as a loop: each round draws the window and its samples from the caller's
// variables, waits for a key and steps one colour. The step changes the caller's variable itself,
// so the next round shows the result; 14 becomes 15, then 0.
void step(std::int16_t& colour) {
    colour = static_cast<std::int16_t>(colour + 1);
    if (colour > 15) colour = 0;
}
}  // namespace

void CHGCOLOR(Machine& m, std::int16_t& background, std::int16_t& normal, std::int16_t& highlight,
              std::int16_t& alarm) {
    for (;;) {
        // Redrawn every round, since a new background or normal colour changes the whole window.
        BOX(m, {.top = 11, .left = 10, .bottom = 20, .right = 79, .activePage = 0, .visiblePage = 0}, normal,
            background);
        struct Sample {
            int row;
            const std::int16_t& colour;
            const char* text;
        };
        const Sample lines[] = {
            {12, normal, "This is color for normal print, e.g. comments & computer results."},
            {13, normal, "To change enter F"},
            {14, highlight, "This is the color for highlighted entries, input requests."},
            {15, highlight, "To change enter E"},
            {16, alarm, "This is the color for alarm and error messages."},
            {17, alarm, "To change enter A"},
            {18, alarm, "To change background enter B. "},
            {19, alarm, "Press any other key to discontinue changes."},
        };
        for (const Sample& line : lines) {
            m.color(line.colour, background);
            // Column 12 leaves one blank after the border in column 10.
            m.locate(line.row, 12);
            m.printLine(line.text);
        }
        const Key key = m.getKey();
        // Function and cursor keys are two characters long, match no letter and therefore also end
        // the editor.
        if (isLetter(key, 'F'))
            step(normal);
        else if (isLetter(key, 'E'))
            step(highlight);
        else if (isLetter(key, 'A'))
            step(alarm);
        else if (isLetter(key, 'B'))
            step(background);
        else
            return;
    }
}

}  // namespace screenlib
