// The restart point, the main menu and the settings save.
#include <string>

#include "finder/menu_screen.h"
#include "finder/postrak.h"
#include "screenlib/host/file_table.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"

namespace finder {

using screenlib::kHere;

namespace {
// Row 5 of the main menu: 64 characters ending with the release date.
constexpr std::string_view kCredit = "A finder for saved off-line mail messages.     February 20, 1992";
// Drawn from column 7, 64 characters end at column 70, inside the frame whose right edge is column
// 77.
static_assert(kCredit.size() == 64);

// How rows 13 and 14 name the modes.
const char* modeWord(InputMode mode) { return mode == InputMode::Keyboard ? "keyboard" : "disk file"; }
// The switch has no default, so a compiler can point out an enumerator without a word; the empty
// string is for values outside the enumeration.
const char* modeWord(OutputMode mode) {
    switch (mode) {
    case OutputMode::Screen: return "screen";
    case OutputMode::Printer: return "printer";
    case OutputMode::Disk: return "disk file";
    }
    return "";
}

}  // namespace

// Every finished or abandoned action comes back here. Since the settings are loaded afresh each
// time, a change made only in memory has to pass through SettingsSave first.
Step Postrak::restartPoint() {
    // Installed before the settings are touched, so that an error raised while loading them
    // already reaches errorHandler.
    m.setErrorHandler([this](int number) { errorHandler(number); });
    if (!screenlib::dosfs::isReadable(kSettingsFile)) reportUnreadableSettings(m);
    loadSettings(m, s);
    // A step left through a thrown Goto may not have closed its files; this frees their numbers
    // for the next use.
    m.closeAll();
    m.cls();
    screenlib::BOX(m, {.top = 2, .left = 2, .bottom = 24, .right = 77, .line = screenlib::Frame::Double, .clear = true},
                   s.ALARMCOLOR, s.BGCOLOR);
    drawMainMenu();
    return readMainMenuKey();
}

// Pieces placed at kHere go on where the piece before them ended, so a longer or shorter name from
// the settings shifts the rest of its row.
void Postrak::drawMainMenu() {
    const int fg = s.FGCOLOR, hi = s.HICOLOR;
    m.color(fg, s.BGCOLOR);
    screenlib::drawText(m, {
        {3, 26, fg, "Main Menu"},
        {4, 7, fg, "     -----Postrak System (POSTRAK) ------    Version 2.04"},
        {5, 7, fg, kCredit},
        {7, 4, fg, "This program is intended to find and print messages that were earlier"},
        {8, 4, fg, "marked and saved using the (user selected) "},
        {kHere, 0, hi, s.READERNAME},
        {9, 4, fg, "off-line reader. "},
        {kHere, 0, hi, s.PACKERNAME},
        {kHere, 0, fg, " is used for message compression and"},
        {10, 4, fg, "decompression. The "},
        {kHere, 0, hi, s.DBNAME},
        {kHere, 0, fg, " file-management system is used"},
        {11, 4, fg, "for storage of message headers for convenience in preparing inquiries."},
    });
    // A number that is no mode leaves the word of the last menu drawn.
    if (const auto mode = s.inputMode()) inputWord = modeWord(*mode);
    if (const auto mode = s.outputMode()) outputWord = modeWord(*mode);
    // Both words start out empty, so an unknown mode on the first drawing leaves its sentence
    // without a last word.
    screenlib::drawText(m, {
        {13, 7, hi, "Input is currently specified to be from " + inputWord},
        {14, 7, hi, "Output is currently specified to be on the " + outputWord},
    });
    drawKeyLines(m, s, {
        {16, 7, "Press I ", " to select a different method for input request."},
        {17, 7, "Press O ", " to select a different method for output."},
        {18, 7, "Press D ", " for program documentation."},
        {19, 7, "Press C ", " to change initial path settings OR colors.; "},
        {20, 7, "Press X ", " to exit the program. "},
        {21, 7, "Press G ", " to continue."},
    });
}

// The letters tested here must match the key lines drawn by drawMainMenu.
Step Postrak::readMainMenuKey() {
    const screenlib::Key key = m.getKey();
    if (screenlib::isLetter(key, 'I')) return Step::InputMenu;
    if (screenlib::isLetter(key, 'O')) return Step::OutputMenu;
    if (screenlib::isLetter(key, 'D')) return Step::DocumentationMenu;
    if (screenlib::isLetter(key, 'C')) return Step::ChangeMenu;
    // There is no return here: m.end() itself has to leave the step, or X would run on into the
    // refusal below.
    if (screenlib::isLetter(key, 'X')) m.end();
    if (screenlib::isLetter(key, 'G')) return Step::OpenInquirySource;
    // Row 22 is free below the last key line, so nothing needs blanking.
    refuseKey(m, s, 22, 10, "Must press I,O,D,C, X or G. Try again.");
    return Step::Restart;
}

Step Postrak::settingsSave() {
    saveSettings(m, s);
    return Step::Restart;
}

}  // namespace finder
