// The inquiry sources, keyboard and inquiry file, and what follows a search.
#include "finder/postrak.h"
#include "messages/reader_format.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"

namespace finder {

std::string Postrak::inquiryPath() const { return s.DBDATAPATH + "\\" + s.INQFILE; }

Step Postrak::openInquirySource() {
    if (s.inputMode() == InputMode::InquiryFile) {
        // This handler is meant for the open alone: here a missing file leads back to the main
        // menu, while during a search it brings up the dialog about the extracted file.
        screenlib::Machine::HandlerScope scope(m, [this](int number) { inquiryFileErrorHandler(number); });
        m.open(kInquiryFileNumber, inquiryPath(), screenlib::FileMode::Input);
    }
    return Step::NextInquiry;
}

Step Postrak::nextInquiry() {
    if (s.inputMode() == InputMode::InquiryFile) return Step::NextEntry;
    return keyboardInquiry();
}

Step Postrak::keyboardInquiry() {
    screenlib::BOX(m, {.top = 14, .left = 5, .bottom = 20, .right = 75}, s.HICOLOR, s.BGCOLOR);
    if (s.ZIPPATH == "A:" || s.ZIPPATH == "a:") {
        m.color(s.HICOLOR);
        m.locate(15, 8);
        m.printLine("Place floppy disk containing ZIP file in A drive.");
    }
    m.color(s.HICOLOR);
    m.locate(17, 8);
    uniqueName = m.input("What is unique file name to be found in zip file");
    // An empty name is the way back to the main menu; an empty message number is not refused here.
    if (uniqueName.empty()) return Step::Restart;
    m.locate(18, 8);
    requestedNumber = m.input("What is Message Number");
    return Step::SearchMessage;
}

// The line stays in currentEntry after the read, so the file-not-found dialog can go to TakeEntry
// and try the same inquiry on another disk without using up the next line.
Step Postrak::nextEntry() {
    if (m.eof(kInquiryFileNumber)) return Step::EndOfRun;
    currentEntry = m.lineInput(kInquiryFileNumber);
    return Step::TakeEntry;
}

Step Postrak::takeEntry() {
    auto entry = messages::inquiryEntry(currentEntry);
    // A line that yields no inquiry is skipped, and the search goes on with the one after it.
    if (!entry) return Step::NextEntry;
    uniqueName = entry->uniqueName;
    requestedNumber = entry->requestedNumber;
    return Step::SearchMessage;
}

Step Postrak::afterSearch() {
    if (s.inputMode() == InputMode::InquiryFile) {
        // Only the screen route waits for a key between entries; the other output modes run
        // through the file without a stop.
        if (s.outputMode() == OutputMode::Screen) {
            m.color(s.HICOLOR);
            m.inkey();  // a key typed ahead is thrown away
            m.getKey();
        }
        return Step::NextEntry;
    }
    m.printLine("");
    m.color(s.HICOLOR);
    m.printLine("Enter Y to find another message on this disk (or directory).");
    const screenlib::Key key = m.getKey();
    if (screenlib::isLetter(key, 'Y')) return Step::NextInquiry;
    return Step::EndOfRun;
}

}  // namespace finder
