// Header extraction into the import file, page by page on the screen, and the closing screen.
#include "converter/extract.h"

#include <algorithm>
#include <cmath>

#include "converter/harvst.h"
#include "screenlib/routines/box.h"

namespace converter {

namespace {

// Columns `from` to `to` of a line, counted from 1: the part that exists.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from) return {};
    return line.substr(from - 1, to - from + 1);
}

// Lays `text` over the record at `col`, cut to `width`.
void lay(std::string& record, std::size_t col, std::size_t width, std::string_view text) {
    text = text.substr(0, std::min(width, text.size()));
    std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(col - 1));
}

}  // namespace

std::optional<ReaderFormat> readerFormat(double reader) {
    const double code = std::nearbyint(reader);  // the default rounding: half to even
    if (!(code >= 0 && code <= 255)) return std::nullopt;
    return code == 2 ? ReaderFormat::BlueWave : ReaderFormat::Olx;
}

bool isMarkerLine(std::string_view line, ReaderFormat format) {
    if (format == ReaderFormat::BlueWave) return line.starts_with(kAreaMark);
    return line.starts_with(" BBS:");
}

std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format) {
    std::string record(kRecordLength, ' ');
    lay(record, 1, 12, uniqueName);
    const std::string_view l1 = block[0], l2 = block[1], l3 = block[2], l4 = block[3], l5 = block[4];
    if (format == ReaderFormat::BlueWave) {
        // Of the 16 characters from column 60, the first eight and the eleventh to fifteenth.
        const std::string_view piece = columns(l2, 60, 75);
        std::string second(columns(piece, 1, 8));
        second += " (";
        second += columns(piece, 11, 15);
        second += ")";
        lay(record, 13, 25, "NA");
        lay(record, 38, 16, second);
        lay(record, 54, 5, columns(l2, 9, 13));
        lay(record, 59, 25, columns(l3, 9, 33));
        lay(record, 84, 25, columns(l4, 9, 33));
        lay(record, 109, 25, columns(l5, 9, 33));
        lay(record, 134, 5, "NA");
        lay(record, 139, 25, columns(l1, 9, 33));
    } else {
        lay(record, 13, 25, columns(l1, 7, 31));
        lay(record, 38, 16, columns(l2, 7, 22));
        lay(record, 54, 5, columns(l2, 44, 48));
        lay(record, 59, 25, columns(l3, 7, 31));
        lay(record, 84, 25, columns(l4, 7, 31));
        lay(record, 109, 25, columns(l5, 7, 31));
        lay(record, 134, 5, columns(l3, 44, 48));
        lay(record, 139, 25, columns(l5, 44, 68));
    }
    return record;
}

void Harvst::openSavedMessages() {
    try {
        m.files().open(kSavedFileNumber, newPath, screenlib::FileMode::Input);
    } catch (const screenlib::HostError& e) {
        // A name that points into a missing directory: the rename batch's copy
        // failed, so the saved messages are missing at the new path.
        m.raise(e.number == screenlib::err::PathNotFound ? screenlib::err::FileNotFound : e.number);
    }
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
    AREAMARK = std::string(kAreaMark);
    openSavedMessages();
    HeaderBlock block;
    bool endOfFile = false;
    while (!endOfFile) {
        pageCount = 1;
        drawExtractionHeading();
        while (pageCount < 7) {
            if (m.eof(kSavedFileNumber)) {
                endOfFile = true;
                break;
            }
            block[0] = m.lineInput(kSavedFileNumber);
            if (m.eof(kSavedFileNumber)) {
                endOfFile = true;
                break;
            }
            const auto format = readerFormat(s.READER);
            if (!format) {
                m.raise(screenlib::err::IllegalFunctionCall);
                continue;
            }
            if (!isMarkerLine(block[0], *format)) continue;
            for (std::size_t i = 1; i < block.size(); ++i) block[i] = m.lineInput(kSavedFileNumber);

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
    key = m.getKey();
    return Step::Closing;
}

Step Harvst::closing() {
    m.color(s.HICOLOR);
    m.close(kSavedFileNumber);
    m.cls();
    screenlib::BOX(m, 1, 1, 0, 2, 3, 10, 72, s.HICOLOR, s.BGCOLOR, 2);
    const int fg = s.FGCOLOR;
    m.locate(5, 5);
    m.color(fg);
    m.print("Now execute Alpha 4 with script command, ");
    m.color(s.HICOLOR);
    m.print("OLXINP");
    m.color(fg);
    m.printLine(", to import");
    m.locate(6, 5);
    m.printLine("header information and append it to data-base file, (or continue");
    m.locate(7, 5);
    m.printLine("processing of OL.BAT file to bring up A4 and the script command.) ");
    m.locate(8, 5);
    m.printLine("Press any key when ready.");
    key = m.getKey();
    m.end();  // closes the import file
}

}  // namespace converter
