// The Input, Output and Documentation menus.
#include <string>

#include "finder/menu_screen.h"
#include "finder/postrak.h"
#include "screenlib/host/file_table.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/txtwrite.h"

namespace finder {

using screenlib::kHere;

namespace {

// The inquiry-file script named on the warning: "find1_21" for a database
// name ending in "1) ", "find1_20" for any other.
std::string inquiryScript(const std::string& dbName) {
    // The size test comes first because size() - 3 would wrap around for a shorter name and
    // compare would throw. The closing blank counts: "DB (1) " gives find1_21, "DB (1)" gives
    // find1_20.
    const bool one = dbName.size() >= 3 && dbName.compare(dbName.size() - 3, 3, "1) ") == 0;
    return one ? "find1_21" : "find1_20";
}

}  // namespace

// K is stored at once, while F first passes through a warning that can still be left without
// storing. A wrong key names this same step again, which redraws the menu.
Step Postrak::inputMenu() {
    drawMenu(m, s, {.frame = {.top = 8, .left = 8, .bottom = 15, .right = 70}, .captionRow = 9, .captionCol = 30,
                    .caption = "Input Menu"},
             {{11, 10, "Press K ", "For input on keyboard."},
              {13, 10, "Press F ", "For input of desired messages as a disk file."}});
    const screenlib::Key key = m.getKey();
    // Nothing in the settings has changed yet, so Esc can go straight back to the main menu.
    if (key == screenlib::kEsc) return Step::Restart;
    if (screenlib::isLetter(key, 'K')) {
        s.setInputMode(InputMode::Keyboard);
        return Step::SettingsSave;
    }
    if (!screenlib::isLetter(key, 'F')) {
        refuseKey(m, s, 14, 10, "Must press  K or F.  Try again.");
        return Step::InputMenu;
    }
    // Changes the settings in memory only; the file keeps the earlier source until SettingsSave
    // runs.
    s.setInputMode(InputMode::InquiryFile);

    // The inquiry-file warning, over the bottom of the Input menu.
    screenlib::BOX(m, {.top = 15, .left = 13, .bottom = 23, .right = 73}, s.ALARMCOLOR, s.BGCOLOR);
    // The script name is set in at kHere between two pieces of row 18, so its highlight colour
    // covers the name alone.
    screenlib::drawText(m, {
        {16, 16, s.ALARMCOLOR, "Warning:"},
        {17, 16, s.FGCOLOR, "Inquiry will be from a disk file. Alpha 4 should"},
        {18, 16, s.FGCOLOR, "be run first using Alt-F4 and the "},
        {kHere, 0, s.HICOLOR, inquiryScript(s.DBNAME)},
        {kHere, 0, s.FGCOLOR, " script"},
        {19, 16, s.FGCOLOR, "command to set up this file. See documentation "},
        {20, 16, s.FGCOLOR, "for further instructions."},
        {21, 16, s.HICOLOR, "Press X to exit (to build inquiry file.) or any"},
        {22, 16, s.HICOLOR, "other key to return to main menu."},
    });
    // X leaves without saving: the input source stored before stays.
    if (screenlib::isLetter(m.getKey(), 'X')) return Step::EndOfRun;
    // Any key but X arrives here, Esc included: at the warning Esc confirms the choice, unlike in
    // the menu above.
    return Step::SettingsSave;
}

// S and P are stored at once and leave outputPath as it was. D also asks for a file name and
// whether to empty that file, before the mode is stored.
Step Postrak::outputMenu() {
    drawMenu(m, s, {.frame = {.top = 6, .left = 8, .bottom = 22, .right = 73}, .captionRow = 8, .captionCol = 26,
                    .caption = "Output Menu"},
             {{10, 15, "Press S ", "For output on screen."},
              {11, 15, "Press P", " For output on the printer."},
              {12, 15, "Press D", " For output on disk."}});
    const screenlib::Key key = m.getKey();
    if (key == screenlib::kEsc) return Step::Restart;
    if (screenlib::isLetter(key, 'S')) {
        s.setOutputMode(OutputMode::Screen);
        return Step::SettingsSave;
    }
    if (screenlib::isLetter(key, 'P')) {
        s.setOutputMode(OutputMode::Printer);
        return Step::SettingsSave;
    }
    if (!screenlib::isLetter(key, 'D')) {
        refuseKey(m, s, 20, 7, "Must press S, P or D. Try again:");
        return Step::OutputMenu;
    }
    // Set before the questions, but written only by the SettingsSave at the end; an error that
    // leaves the step in between leaves the stored mode alone.
    s.setOutputMode(OutputMode::Disk);

    // The disk-output questions. Every visit starts from the default name.
    outputPath = defaultOutputPath(s);
    screenlib::drawText(m, {
        {14, 10, s.FGCOLOR, "Name and path for output file must be specified."},
        {15, 10, s.FGCOLOR, "(Default is OUTFILE.TXT in the " + s.WORKDIR + " directory)"},
        {16, 10, s.FGCOLOR, "Type new path or press Enter to use default."},
    });
    m.locate(17, 10);
    m.color(s.HICOLOR);
    // An empty answer keeps the default path set above. With the work directory C:\MAIL, the
    // answer JAN.TXT gives C:\MAIL\JAN.TXT.
    const std::string answer = m.input("What is your choice");
    m.color(s.FGCOLOR);
    // The answer is always taken below the work directory.
    if (!answer.empty()) outputPath = s.WORKDIR + "\\" + answer;
    // Shows the joined path, not the bare answer, so that the user sees which file would be
    // emptied.
    screenlib::drawText(m, {
        {18, 21, s.FGCOLOR, "Old " + outputPath + " will be "},
        {19, 21, s.FGCOLOR, "deleted. Press y if OK."},
        {20, 21, s.FGCOLOR, "Otherwise press any other key to append"},
        {21, 21, s.FGCOLOR, "output to existing " + outputPath},
    });
    m.lineEnd();  // a report of a file that cannot be made starts on the next row
    // Only Y empties the file; every other key, Esc too, leaves its contents and still goes on to
    // store the disk mode.
    if (screenlib::isLetter(m.getKey(), 'Y')) {
        // Creates the file, or empties the one that is there.
        m.open(kOutputFileNumber, outputPath, screenlib::FileMode::Output);
        // Closed at once because routeStart opens the same file number again, in append mode, when
        // a message is found. Messages therefore gather one after another in the file emptied
        // here.
        m.close(kOutputFileNumber);
    }
    // The chosen path is not part of the settings: it stays in outputPath, and only the mode goes
    // to the file.
    return Step::SettingsSave;
}

// Changes no settings, so each way out leads to Restart, except a wrong key, which draws this menu
// again.
Step Postrak::documentationMenu() {
    drawMenu(m, s, {.frame = {.top = 7, .left = 8, .bottom = 13, .right = 70}, .captionRow = 8, .captionCol = 27,
                    .caption = "Documentation Menu"},
             {{10, 15, "Press S", " if you want documentation on screen."},
              {11, 15, "Press P", " if you want documentation on printer."}});
    const screenlib::Key key = m.getKey();
    if (key == screenlib::kEsc) return Step::Restart;
    std::string device;
    if (screenlib::isLetter(key, 'S'))
        device = "s";
    else if (screenlib::isLetter(key, 'P'))
        device = "p";
    else {
        // Row 13 is the bottom edge of the frame; the message overwrites part of it until the menu
        // is redrawn.
        refuseKey(m, s, 13, 10, "Must press S or P. Try again");
        return Step::DocumentationMenu;
    }

    std::string path = s.WORKDIR + "\\postrak.doc";
    // Tested before TXTWRITE is called, so that a missing file does not reach the error handler.
    if (!screenlib::dosfs::isReadable(path)) {
        // The file-not-found dialog of the error handler speaks of the archive
        // search; a missing document file gets its own report.
        screenlib::BOX(m, {.top = 14, .left = 6, .bottom = 22, .right = 76}, s.ALARMCOLOR, s.BGCOLOR);
        // Names both the path that was tried and the installed copy, so that the user can tell
        // where to copy from and to.
        screenlib::drawText(m, {
            {15, 9, s.ALARMCOLOR, "The document file cannot be read:"},
            {16, 9, s.HICOLOR, path},
            {17, 9, s.FGCOLOR, "It is installed with the programs as"},
            {18, 9, s.HICOLOR, installedDocumentPath()},
            {19, 9, s.FGCOLOR, "Copy it into the work directory of the settings."},
            {21, 9, s.HICOLOR, "Press any key to return to main menu."},
        });
        // Serves only as a pause; the key itself is dropped.
        m.getKey();
        return Step::Restart;
    }
    float startRow = 1, column = 1;
    screenlib::TXTWRITE(m, path, device, startRow, column);
    // The restart point clears the screen, so nothing shown here has to be wiped first.
    return Step::Restart;
}

}  // namespace finder
