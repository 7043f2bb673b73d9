// Header extraction into the import file, page by page on the screen, and the closing screen.
#include <array>
#include <functional>

#include "converter/harvst.h"
#include "messages/header_record.h"
#include "screenlib/file_lines.h"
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

namespace {

// With READER out of range there is no layout: each line that could start a
// header block is error 5 (number 5 again and again while a handler passes it
// over), and none does.
void passOverWithoutLayout(screenlib::FileLines& lines) {
    while (!lines.atEnd()) {
        lines.nextLine();
        if (lines.atEnd()) return;
        lines.fail(screenlib::err::IllegalFunctionCall);
    }
}

// The records of one screen page, built before any is written or drawn.
class RecordPage {
public:
    static constexpr std::size_t kRecords = 6;

    bool empty() const { return count_ == 0; }
    char* nextRecord() {
        char* at = bytes_.data() + count_ * kStride;
        at[messages::kRecordLength] = '\r';
        at[messages::kRecordLength + 1] = '\n';
        ++count_;
        return at;
    }
    // The records with their line ends but the last one's (the file write adds it).
    std::string_view fileText() const { return {bytes_.data(), count_ * kStride - 2}; }
    std::string_view record(std::size_t i) const { return {bytes_.data() + i * kStride, messages::kRecordLength}; }
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }

private:
    static constexpr std::size_t kStride = messages::kRecordLength + 2;
    std::array<char, kRecords * kStride> bytes_;
    std::size_t count_ = 0;
};

}  // namespace

// Lines are read in large blocks and passed over where they lie; only the
// block being taken is copied. A page's records are built first, then written
// to the import file in one write and drawn, three rows each (80, 80 and 4
// characters); a failure while the page is built comes after the records
// before it are written and drawn. The line read when the file's end is
// reached, the last one, is not examined; when no line is left at all the
// extraction is complete.
Step Harvst::extraction() {
    openSavedMessages();
    RecordPage page;
    const std::function<void()> showPage = [this, &page] {
        if (page.empty()) return;
        m.writeLine(kImportFileNumber, page.fileText());
        for (std::size_t i = 0; i < page.size(); ++i) m.printLine(page.record(i));
        page.clear();
    };
    // READER chooses the layout for every line; it does not change while the file is read.
    const auto format = messages::readerFormat(s.READER);
    // A failure of the file comes after the records before it are written and drawn.
    screenlib::FileLines lines(m, kSavedFileNumber, showPage);
    messages::HeaderBlock block;
    bool endOfFile = false;
    while (!endOfFile) {
        pageCount = 1;
        drawExtractionHeading();
        while (pageCount < 7) {
            std::optional<messages::ReaderFormat> found;
            if (format) {
                try {
                    found = messages::nextHeaderBlock(lines, messages::MarkerTest(*format), block);
                } catch (const messages::BlockCutShort&) {
                    lines.fail(screenlib::err::InputPastEnd);  // the handler ends the run
                }
            } else {
                passOverWithoutLayout(lines);
            }
            if (!found) {
                endOfFile = true;
                break;
            }
            messages::layRecord(page.nextRecord(), uniqueName, block, *found);
            ++pageCount;
        }
        showPage();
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
