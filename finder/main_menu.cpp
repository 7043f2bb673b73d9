// The restart point, the main menu and the settings save.
#include <string>

#include "finder/postrak.h"
#include "screenlib/host/file_table.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"

namespace finder {

namespace {
// Row 5 of the main menu: 64 characters ending with the release date.
constexpr std::string_view kCredit = "A finder for saved off-line mail messages.     February 20, 1992";
static_assert(kCredit.size() == 64);

// How rows 13 and 14 name the modes.
const char* modeWord(InputMode mode) { return mode == InputMode::Keyboard ? "keyboard" : "disk file"; }
const char* modeWord(OutputMode mode) {
    switch (mode) {
    case OutputMode::Screen: return "screen";
    case OutputMode::Printer: return "printer";
    case OutputMode::Disk: return "disk file";
    }
    return "";
}

}  // namespace

Step Postrak::restartPoint() {
    m.setErrorHandler([this](int number) { errorHandler(number); });
    if (!screenlib::dosfs::isReadable(kSettingsFile)) reportUnreadableSettings(m);
    loadSettings(m, s);
    m.closeAll();
    m.cls();
    screenlib::BOX(m, 1, 1, 0, 2, 2, 24, 77, s.ALARMCOLOR, s.BGCOLOR, 2);
    drawMainMenu();
    return readMainMenuKey();
}

void Postrak::drawMainMenu() {
    const int fg = s.FGCOLOR, hi = s.HICOLOR;
    m.color(fg, s.BGCOLOR);
    auto at = [&](int row, int col) { m.locate(row, col); };
    auto put = [&](int colour, std::string_view text) {
        m.color(colour);
        m.print(text);
    };
    at(3, 26);
    put(fg, "Main Menu");
    at(4, 7);
    put(fg, "     -----Postrak System (POSTRAK) ------    Version 2.04");
    at(5, 7);
    put(fg, kCredit);
    at(7, 4);
    put(fg, "This program is intended to find and print messages that were earlier");
    at(8, 4);
    put(fg, "marked and saved using the (user selected) ");
    put(hi, s.READERNAME);
    at(9, 4);
    put(fg, "off-line reader. ");
    put(hi, s.PACKERNAME);
    put(fg, " is used for message compression and");
    at(10, 4);
    put(fg, "decompression. The ");
    put(hi, s.DBNAME);
    put(fg, " file-management system is used");
    at(11, 4);
    put(fg, "for storage of message headers for convenience in preparing inquiries.");

    // A number that is no mode leaves the word of the last menu drawn.
    if (const auto mode = s.inputMode()) inputWord = modeWord(*mode);
    at(13, 7);
    put(hi, "Input is currently specified to be from " + inputWord);
    if (const auto mode = s.outputMode()) outputWord = modeWord(*mode);
    at(14, 7);
    put(hi, "Output is currently specified to be on the " + outputWord);

    struct KeyLine {
        int row;
        const char* key;
        const char* text;
    };
    static constexpr KeyLine keys[] = {
        {16, "Press I ", " to select a different method for input request."},
        {17, "Press O ", " to select a different method for output."},
        {18, "Press D ", " for program documentation."},
        {19, "Press C ", " to change initial path settings OR colors.; "},
        {20, "Press X ", " to exit the program. "},
        {21, "Press G ", " to continue."},
    };
    for (const auto& k : keys) {
        at(k.row, 7);
        put(hi, k.key);
        put(fg, k.text);
    }
}

Step Postrak::readMainMenuKey() {
    const screenlib::Key key = m.getKey();
    if (screenlib::isLetter(key, 'I')) return Step::InputMenu;
    if (screenlib::isLetter(key, 'O')) return Step::OutputMenu;
    if (screenlib::isLetter(key, 'D')) return Step::DocumentationMenu;
    if (screenlib::isLetter(key, 'C')) return Step::ChangeMenu;
    if (screenlib::isLetter(key, 'X')) m.end();
    if (screenlib::isLetter(key, 'G')) return Step::OpenInquirySource;
    m.locate(22, 10);
    m.color(s.ALARMCOLOR);
    m.printLine("Must press I,O,D,C, X or G. Try again.");
    m.pause(2);
    return Step::Restart;
}

Step Postrak::settingsSave() {
    saveSettings(m, s);
    return Step::Restart;
}

}  // namespace finder
