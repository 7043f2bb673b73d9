// The Change menu: colours, the ten path screens and the reader screen.
#include <string>
#include <string_view>

#include "finder/menu_screen.h"
#include "finder/postrak.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/chgcolor.h"

namespace finder {

namespace {

constexpr std::string_view kOlxName = " OLX (or OLXTD) or SLMR ";
constexpr std::string_view kBlueWaveName = " BlueWave ";

// One path screen: up to three caption rows from row 10, each a text in the
// normal colour and, after it, a setting's value in the highlight colour; the
// prompt row and text. `field` is the setting that the answer replaces.
struct Caption {
    const char* text;
    std::string Settings::*value;
};
struct PathScreen {
    std::string Settings::*field;
    Caption rows[3];
    int promptRow;
    const char* prompt;
};

// The frame of the path screens and the reader screen.
constexpr screenlib::Frame kPathFrame{.top = 8, .left = 8, .bottom = 15, .right = 75};

constexpr const char* kNewPath = "What is new path (Press Enter for no change)";
constexpr const char* kNewFileName = "What is new file name (Press Enter for no change)";

const PathScreen kPathScreens[] = {
    {&Settings::ZIPPATH,
     {{"The indicated path to the ZIP file", nullptr},
      {"containing compressed messages is  ", &Settings::ZIPPATH},
      {"Examples:  A:  or  C:\\postrak\\", nullptr}},
     13, kNewPath},
    {&Settings::ZIPNAME,
     {{"File name of the compacted messages in ", &Settings::ZIPPATH}, {"is ", &Settings::ZIPNAME}, {}},
     13, kNewFileName},
    {&Settings::WORKDIR,
     {{"The indicated path for work directory ", nullptr},
      {"containing Postrak System programs ", nullptr},
      {"and files is ", &Settings::WORKDIR}},
     14, kNewPath},
    {&Settings::PACKERPATH,
     {{"The indicated path to the file compression/decompression", nullptr},
      {"program is  ", &Settings::PACKERPATH},
      {}},
     13, kNewPath},
    {&Settings::INQFILE,
     {{"The file name for input of inquiry", nullptr}, {"from a disk file is  ", &Settings::INQFILE}, {}},
     13, kNewFileName},
    {&Settings::READERPATH,
     {{"The indicated path for the off-line reader", nullptr}, {"system is ", &Settings::READERPATH}, {}},
     13, kNewPath},
    {&Settings::SAVEDFILE,
     {{"The indicated path and file name for saved ", nullptr}, {"messages is ", &Settings::SAVEDFILE}, {}},
     13, "What is new path and file name (Press Enter for no change)"},
    {&Settings::DBPROGPATH,
     {{"The indicated path for the file-management", nullptr}, {"system program is ", &Settings::DBPROGPATH}, {}},
     13, kNewPath},
    {&Settings::DBDATAPATH,
     {{"The indicated path for file-management", nullptr}, {"system data files is ", &Settings::DBDATAPATH}, {}},
     13, kNewPath},
    {&Settings::HEADERNAME,
     {{"The indicated name for message-header files stored in ", nullptr},
      {"the file-management system ", &Settings::HEADERNAME},
      {}},
     13, "What is new name (Press Enter for no change)"},
};

// Blanks up to the start of the next 14-column print zone, as a comma in a
// print list does (a line end when no zone is left on the row).
void nextPrintZone(screenlib::Machine& m) {
    const int col = m.screen().col();
    const int zone = ((col - 1) / 14 + 1) * 14 + 1;
    if (zone > screenlib::kCols - 13) {
        m.lineEnd();
        return;
    }
    m.print(std::string(static_cast<std::size_t>(zone - col), ' '));
}

}  // namespace

Step Postrak::changeMenu() {
    drawMenu(m, s, {.frame = {.top = 8, .left = 8, .bottom = 13, .right = 65}, .captionRow = 9, .captionCol = 30,
                    .caption = "Change Menu"},
             {{11, 12, "Press C ", "to change colors."}, {12, 12, "Press P", " to change paths or file names."}});
    const screenlib::Key key = m.getKey();
    if (key == screenlib::kEsc) return Step::Restart;
    if (screenlib::isLetter(key, 'C')) {
        screenlib::CHGCOLOR(m, s.BGCOLOR, s.FGCOLOR, s.HICOLOR, s.ALARMCOLOR);
        return Step::SettingsSave;
    }
    if (!screenlib::isLetter(key, 'P')) {
        // The message is shorter than the key line under it: blank the rest up to the frame.
        refuseKey(m, s, 12, 10, "Must press C or P. Try again.", 63);
        return Step::ChangeMenu;
    }

    // The ten path screens, in their fixed order; Enter keeps a value.
    for (const PathScreen& screen : kPathScreens) {
        screenlib::BOX(m, kPathFrame, s.HICOLOR, s.BGCOLOR);
        for (int i = 0; i < 3; ++i) {
            const Caption& caption = screen.rows[i];
            if (!caption.text) continue;
            const std::string_view value = caption.value ? std::string_view(s.*caption.value) : std::string_view();
            screenlib::drawText(m, {{10 + i, 10, s.FGCOLOR, caption.text}, {screenlib::kHere, 0, s.HICOLOR, value}});
            m.lineEnd();
        }
        m.locate(screen.promptRow, 10);
        m.color(s.HICOLOR);
        if (const std::string answer = m.input(screen.prompt); !answer.empty()) s.*screen.field = answer;
    }
    return Step::ReaderChoice;
}

// Drawn afresh after every key: A accepts, C or the space bar toggles between
// the two reader formats, any other key changes nothing.
Step Postrak::readerChoice() {
    screenlib::BOX(m, kPathFrame, s.HICOLOR, s.BGCOLOR);
    m.locate(10, 10);
    m.color(s.FGCOLOR);
    m.print("The indicated off-line reader is ");
    m.color(s.BGCOLOR, s.HICOLOR);
    m.printLine(s.READERNAME);
    m.locate(11, 10);
    m.color(s.HICOLOR, s.BGCOLOR);
    m.print("Press A to accept, or C to toggle for another choice");
    m.locate(12, 10);
    const screenlib::Key key = m.getKey();
    if (screenlib::isLetter(key, 'A')) {
        m.color(s.HICOLOR, s.BGCOLOR);
        m.printNumber(s.READER);
        nextPrintZone(m);
        m.printLine(s.READERNAME);
        return Step::SettingsSave;
    }
    if (screenlib::isLetter(key, 'C') || key == " ") {
        if (s.READER == 1) {
            s.READER = 2;
            s.READERNAME = kBlueWaveName;
        } else if (s.READER == 2) {
            s.READER = 1;
            s.READERNAME = kOlxName;
        }
    }
    return Step::ReaderChoice;
}

}  // namespace finder
