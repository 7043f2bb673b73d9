// Header extraction into the import file, page by page on the screen, and the closing screen.
#include "converter/harvst.h"
#include "converter/header_record.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/text.h"

namespace converter {

// A name that points into a missing directory: the rename batch's copy failed,
// so the saved messages are missing at the new path, and the run's handler
// hears of a missing file.
void Harvst::openSavedMessages() {
    screenlib::Machine::HandlerScope scope(m, [this, handler = m.errorHandler()](int number) {
        if (number == screenlib::err::PathNotFound) number = screenlib::err::FileNotFound;
        if (handler)
            handler(number);
        else
            m.raise(number);  // raised within a handler: the standard report
    });
    m.open(kSavedFileNumber, newPath, screenlib::FileMode::Input);
}

void Harvst::drawExtractionHeading() {
    m.cls();
    m.color(s.FGCOLOR);
    m.printLine("Header data for the following messages will be extracted into a file");
    m.printLine("called A4-IN.TXT, which may then be imported to the ");
    m.color(s.HICOLOR);
    m.print(s.DBNAME + " ");
    m.print(s.HEADERNAME);
    m.color(s.FGCOLOR);
    m.printLine(" data base.");
    m.lineEnd();
}

// Lines are read one at a time; only the block being taken is kept. The line
// read when the file's end is reached, the last one, is not examined; when no
// line is left at all the extraction is complete.
Step Harvst::extraction() {
    openSavedMessages();
    finder::MachineFileSource lines(m, kSavedFileNumber);
    // The layout is chosen by READER for each line.
    const MarkerTest marker = [this](std::string_view line) -> std::optional<finder::ReaderFormat> {
        const auto format = finder::readerFormat(s.READER);
        if (!format) {
            m.raise(screenlib::err::IllegalFunctionCall);
            return std::nullopt;
        }
        if (!finder::isMarkerLine(line, *format)) return std::nullopt;
        return format;
    };
    HeaderBlock block;
    bool endOfFile = false;
    while (!endOfFile) {
        pageCount = 1;
        drawExtractionHeading();
        while (pageCount < 7) {
            const auto format = nextHeaderBlock(lines, marker, block);
            if (!format) {
                endOfFile = true;
                break;
            }
            const std::string record = headerRecord(uniqueName, block, *format);
            m.writeLine(kImportFileNumber, record);
            m.printLine(record);  // three rows: 80, 80 and 4 characters
            ++pageCount;
        }
        if (pageCount == 7) m.pause(5);
    }
    m.color(s.FGCOLOR);
    m.printLine("End of run. Header data extraction completed.");
    m.printLine("Press any key to continue.");
    m.getKey();
    return Step::Closing;
}

Step Harvst::closing() {
    m.color(s.HICOLOR);
    m.close(kSavedFileNumber);
    m.cls();
    screenlib::BOX(m, {.top = 2, .left = 3, .bottom = 10, .right = 72, .line = screenlib::Frame::Double, .clear = true},
                   s.HICOLOR, s.BGCOLOR);
    const int fg = s.FGCOLOR;
    screenlib::drawText(m, {
        {5, 5, fg, "Now execute Alpha 4 with script command, "},
        {screenlib::kHere, 0, s.HICOLOR, "OLXINP"},
        {screenlib::kHere, 0, fg, ", to import"},
        {6, 5, fg, "header information and append it to data-base file, (or continue"},
        {7, 5, fg, "processing of OL.BAT file to bring up A4 and the script command.) "},
        {8, 5, fg, "Press any key when ready."},
    });
    m.lineEnd();
    m.getKey();
    m.end();  // closes the import file
}

}  // namespace converter
