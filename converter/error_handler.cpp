// The converter's error handler.
#include "converter/harvst.h"
#include "screenlib/keys.h"

namespace converter {

// Written over whatever screen shows, rows 17 to 21; the run always ends here.
void Harvst::errorHandler(int number) {
    m.locate(17, 5);
    m.color(s.ALARMCOLOR);
    m.print("Error is number ");
    m.printNumber(number, true);

    if (number == screenlib::err::FileNotFound) {
        // Whichever file was missing, in practice it is the saved messages.
        m.locate(18, 5);
        m.color(s.ALARMCOLOR);
        m.print("No file ");
        m.color(s.HICOLOR);
        m.print(s.SAVEDFILE);
        m.color(s.ALARMCOLOR);
        m.printLine(" was found. Probably no messages were ");
        m.locate(19, 5);
        m.print("saved during run of ");
        m.color(s.HICOLOR);
        m.print(s.READERNAME);
        m.color(s.ALARMCOLOR);
        m.printLine(", or they were saved ");
        m.locate(20, 5);
        m.printLine("under another name. Press Esc or Enter to terminate run.");
        for (;;) {
            const screenlib::Key key = m.getKey();
            if (key == screenlib::kEsc || key == screenlib::kEnter) m.end();
        }
    }

    // A settings file that the load refused on a restart: the item it refused,
    // below the start screen's frame.
    if (const std::string item = finder::refusedItemLine(s); !item.empty()) {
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
