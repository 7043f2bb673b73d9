// The three output routes of a found message: screen pages, printer, disk file.
#include "finder/postrak.h"
#include "screenlib/keys.h"

namespace finder {

namespace {
constexpr int kPageLines = 20;  // route lines per screen page
}  // namespace

std::string Postrak::diskOutputPath() const {
    // Set by the Output menu only; with the disk route taken from the
    // settings file it is still empty, and the menu's default applies.
    return outputPath.empty() ? defaultOutputPath(s) : outputPath;
}

void Postrak::routeStart(const std::string& first) {
    const auto mode = s.outputMode();
    if (mode == OutputMode::Screen) {
        m.cls();
        m.color(s.FGCOLOR);
        lineCount = 1;
        m.printLine(first);
    } else if (mode == OutputMode::Printer) {
        m.lprint(first);
    } else if (mode == OutputMode::Disk) {
        m.open(kOutputFileNumber, diskOutputPath(), screenlib::FileMode::Append);
        m.writeLine(kOutputFileNumber, first);
    }
}

void Postrak::routeLine(const std::string& text) {
    const auto mode = s.outputMode();
    if (mode == OutputMode::Screen) {
        m.printLine(text);
        ++lineCount;
        if (lineCount == kPageLines + 1) pagePause();
    } else if (mode == OutputMode::Printer) {
        m.lprint(text);
    } else if (mode == OutputMode::Disk) {
        m.writeLine(kOutputFileNumber, text);
    }
}

void Postrak::routeEnd(const std::string& text) {
    const auto mode = s.outputMode();
    if (mode == OutputMode::Screen) {
        m.printLine(text);
        m.color(s.HICOLOR);
        m.printLine("");
        m.printLine("");
        m.printLine("Press any key to continue.");
        m.inkey();
    } else if (mode == OutputMode::Printer) {
        m.lprint(text);
        m.printerEndJob();  // one print job per message
    } else if (mode == OutputMode::Disk) {
        m.writeLine(kOutputFileNumber, text);
    }
}

void Postrak::pagePause() {
    m.color(s.HICOLOR);
    m.locate(25, 10);
    // No line end: on row 25 it would scroll the page's first row away.
    m.print("Press any key to continue");
    m.pause(0);
    m.color(s.FGCOLOR);
    if (m.getKey() == screenlib::kEsc) m.end();  // the temporary directory and file stay behind
    lineCount = 1;
    m.cls();
}

}  // namespace finder
