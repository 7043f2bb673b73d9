// The finder's error handler, its dialogs, and the end of run.
#include "finder/postrak.h"
#include "screenlib/host/cp437.h"
#include "screenlib/keys.h"
#include "screenlib/routines/text.h"

namespace finder {

void Postrak::errorHandler(int number) {
    if (number == screenlib::err::PathFileAccess) return;  // passed over: the step goes on
    if (number == screenlib::err::FileNotFound) fileNotFoundDialog();
    generalErrorDialog(number);
}

// While the inquiry file is opened: a missing file gets its own report.
void Postrak::inquiryFileErrorHandler(int number) {
    if (number == screenlib::err::FileNotFound || number == screenlib::err::PathNotFound) inquiryFileMissing();
    errorHandler(number);
}

void Postrak::fileNotFoundDialog() {
    m.color(s.ALARMCOLOR);
    m.printLine("There is no file named " + screenlib::caretForm(uniqueName) + " on this disk.");
    m.printLine("Try a different disk or terminate run.");
    m.color(s.HICOLOR);
    m.printLine("Press X to exit or Y to make another entry");
    m.printLine("Press any other key to continue search on a different disk.");
    const screenlib::Key key = m.getKey();
    m.close(kExtractedFileNumber);
    if (key == screenlib::kEsc) throw Goto{Step::Restart};
    if (screenlib::isLetter(key, 'X')) m.end();
    if (screenlib::isLetter(key, 'Y')) throw Goto{Step::NextInquiry};
    throw Goto{s.inputMode() == InputMode::InquiryFile ? Step::TakeEntry : Step::SearchMessage};
}

// The inquiry file is made with the database before the run; without it the
// run cannot begin, so the report leads back to the main menu.
void Postrak::inquiryFileMissing() {
    m.cls();
    screenlib::drawText(m, {
        {2, 3, s.ALARMCOLOR, "The inquiry file was not found:"},
        {3, 3, s.HICOLOR, inquiryPath()},
        {5, 3, s.FGCOLOR, "Build it with the database before the run (see the documentation),"},
        {6, 3, s.FGCOLOR, "or choose input from the keyboard in the Input menu."},
        {8, 3, s.HICOLOR, "Press any key to return to main menu."},
    });
    m.lineEnd();
    m.getKey();
    throw Goto{Step::Restart};
}

void Postrak::generalErrorDialog(int number) {
    // A settings file that the load refused: the item it refused is named first.
    if (const std::string item = refusedItemLine(s); !item.empty()) m.printLine(item);
    m.print("Error number ");
    m.printNumber(number);
    m.printLine(" was encountered.");
    m.printLine("Press X to exit or any other key to continue.");
    const screenlib::Key key = m.getKey();
    if (screenlib::isLetter(key, 'X')) m.end();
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
