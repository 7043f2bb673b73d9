// The converter's error handler.
#include "converter/harvst.h"
#include "screenlib/keys.h"
#include "screenlib/routines/text.h"

namespace converter {

// Written over whatever screen shows, rows 17 to 21; the run always ends here.
void Harvst::errorHandler(int number) {
    m.locate(17, 5);
    m.color(s.ALARMCOLOR);
    m.print("Error is number ");
    m.printNumber(number, true);

    if (number == screenlib::err::FileNotFound) {
        // Whichever file was missing, in practice it is the saved messages.
        const int alarm = s.ALARMCOLOR, hi = s.HICOLOR;
        screenlib::drawText(m, {
            {18, 5, alarm, "No file "},
            {screenlib::kHere, 0, hi, s.SAVEDFILE},
            {screenlib::kHere, 0, alarm, " was found. Probably no messages were "},
            {19, 5, alarm, "saved during run of "},
            {screenlib::kHere, 0, hi, s.READERNAME},
            {screenlib::kHere, 0, alarm, ", or they were saved "},
            {20, 5, alarm, "under another name. Press Esc or Enter to terminate run."},
        });
        m.lineEnd();
        for (;;) {
            const screenlib::Key key = m.getKey();
            if (key == screenlib::kEsc || key == screenlib::kEnter) m.end();
        }
    }

    // A settings file that the load refused on a restart: the item it refused,
    // below the start screen's frame.
    if (const std::string item = messages::refusedItemLine(s); !item.empty()) {
        m.locate(19, 5);
        m.printLine(item);
    }
    m.locate(21, 5);
    m.print("Error");
    m.printNumber(number);
    m.printLine(" occured. See Runbook manual for explanation.");
    m.pause(0);
    m.end();
}

}  // namespace converter
