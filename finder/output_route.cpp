// The three output routes of a found message: screen pages, printer, disk file.
#include "finder/postrak.h"

namespace finder {

namespace {
constexpr int kScreen = 1, kPrinter = 2, kDisk = 3;
constexpr int kPageLines = 20;  // route lines per screen page
}  // namespace

std::string Postrak::diskOutputPath() const {
    // OUTPATH is set by the Output menu only; with the disk route taken from
    // the settings file it is still empty, and the menu's default applies.
    return OUTPATH.empty() ? s.WORKDIR + "\\outfile.txt" : OUTPATH;
}

void Postrak::routeStart(const std::string& first) {
    if (s.OUTMODE == kScreen) {
        m.cls();
        m.color(s.FGCOLOR);
        lineCount = 1;
        m.printLine(first);
    } else if (s.OUTMODE == kPrinter) {
        m.lprint(first);
    } else if (s.OUTMODE == kDisk) {
        m.open(3, diskOutputPath(), screenlib::FileMode::Append);
        m.writeLine(3, first);
    }
}

void Postrak::routeLine(const std::string& text) {
    if (s.OUTMODE == kScreen) {
        m.printLine(text);
        ++lineCount;
        if (lineCount == kPageLines + 1) pagePause();
    } else if (s.OUTMODE == kPrinter) {
        m.lprint(text);
    } else if (s.OUTMODE == kDisk) {
        m.writeLine(3, text);
    }
}

void Postrak::routeEnd(const std::string& text) {
    if (s.OUTMODE == kScreen) {
        m.printLine(text);
        m.color(s.HICOLOR);
        m.printLine("");
        m.printLine("");
        m.printLine("Press any key to continue.");
        m.inkey();
    } else if (s.OUTMODE == kPrinter) {
        m.lprint(text);
        m.printerEndJob();  // one print job per message
    } else if (s.OUTMODE == kDisk) {
        m.writeLine(3, text);
    }
}

void Postrak::pagePause() {
    m.color(s.HICOLOR);
    m.locate(25, 10);
    // No line end: on row 25 it would scroll the page's first row away.
    m.print("Press any key to continue");
    m.pause(0);
    m.color(s.FGCOLOR);
    key = m.getKey();
    if (key == "\x1b") m.end();  // the temporary directory and file stay behind
    lineCount = 1;
    m.cls();
}

}  // namespace finder
