// The converter's one error handler, and the report of a settings load that fails at the start.
#include <unistd.h>

#include "converter/harvst.h"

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
            if (key == "\x1b" || key == "\r") m.end();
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

namespace {
std::string currentDirectory() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return buf;
    return ".";
}
}  // namespace

// No colours are loaded yet, so the report uses the PC's own light grey on black.
void Harvst::settingsLoadReport(int number) {
    m.screenPages(0, 0);
    m.color(7, 0);
    m.cls();
    m.locate(2, 3);
    m.printLine(screenlib::errorMessage(number));
    m.locate(3, 3);
    m.printLine("in reading the settings file \"postrak.set\" in the current directory");
    m.locate(4, 3);
    m.printLine(currentDirectory());
    int row = 6;
    if (const std::string item = finder::refusedItemLine(s); !item.empty()) {
        m.locate(6, 3);
        m.printLine(item);
        row = 8;
    }
    if (number == screenlib::err::FileNotFound) {
        m.locate(6, 3);
        m.printLine("It must be made before the first run. An example settings file is");
        m.locate(7, 3);
        m.printLine(finder::exampleSettingsPath());
        m.locate(8, 3);
        m.printLine("Copy it to postrak.set in this directory and set its paths.");
        m.locate(9, 3);
        m.printLine("Or lay out a work area with one: postrak-setup DIR, then cd DIR.");
        row = 10;
    }
    m.locate(row, 3);
    m.printLine("Hit any key to return to system");
    m.getKey();
    m.end();
}

}  // namespace converter
