// The finder's one error handler, its two dialogs, and the end of run.
#include "finder/postrak.h"

namespace finder {

void Postrak::errorHandler(int number) {
    if (number == screenlib::err::PathFileAccess) return;  // passed over: the step goes on
    if (number == screenlib::err::FileNotFound) fileNotFoundDialog();
    generalErrorDialog(number);
}

void Postrak::fileNotFoundDialog() {
    m.color(s.ALARMCOLOR);
    m.printLine("There is no file named " + uniqueName + " on this disk.");
    m.printLine("Try a different disk or terminate run.");
    m.color(s.HICOLOR);
    m.printLine("Press X to exit or Y to make another entry");
    m.printLine("Press any other key to continue search on a different disk.");
    key = m.getKey();
    m.close(2);
    if (key == "\x1b") throw Goto{Step::Restart};
    if (key == "X" || key == "x") m.end();
    if (key == "Y" || key == "y") throw Goto{Step::InquiryDispatch};
    throw Goto{s.INMODE == 2 ? Step::EntryStep : Step::SearchStart};
}

void Postrak::generalErrorDialog(int number) {
    m.print("Error number ");
    m.printNumber(number);
    m.printLine(" was encountered.");
    m.printLine("Press X to exit or any other key to continue.");
    key = m.getKey();
    if (key == "X" || key == "x") m.end();
    m.closeAll();
    throw Goto{Step::Restart};
}

Step Postrak::endOfRun() {
    m.closeAll();
    m.color(s.HICOLOR);
    m.printLine("End of run.");
    m.pause(2);
    m.end();
}

}  // namespace finder
