// The Input, Output and Documentation menus.
#include <string>

#include "finder/menu_screen.h"
#include "finder/postrak.h"
#include "screenlib/host/file_table.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/txtwrite.h"

namespace finder {

using menu::put;
using menu::refuse;

namespace {

// The inquiry-file script named on the warning: "find1_21" for a database
// name ending in "1) ", "find1_20" for any other.
std::string inquiryScript(const std::string& dbName) {
    const bool one = dbName.size() >= 3 && dbName.compare(dbName.size() - 3, 3, "1) ") == 0;
    return one ? "find1_21" : "find1_20";
}

}  // namespace

Step Postrak::inputMenu() {
    menu::draw(m, s, 8, 8, 15, 70, 9, 30, "Input Menu",
               {{11, 10, "Press K ", "For input on keyboard."},
                {13, 10, "Press F ", "For input of desired messages as a disk file."}});
    const screenlib::Key key = m.getKey();
    if (key == screenlib::kEsc) return Step::Restart;
    if (screenlib::isLetter(key, 'K')) {
        s.setInputMode(InputMode::Keyboard);
        return Step::SettingsSave;
    }
    if (!screenlib::isLetter(key, 'F')) {
        refuse(m, s, 14, 10, "Must press  K or F.  Try again.");
        return Step::InputMenu;
    }
    s.setInputMode(InputMode::InquiryFile);

    // The inquiry-file warning, over the bottom of the Input menu.
    screenlib::BOX(m, 1, 1, 1, 15, 13, 23, 73, s.ALARMCOLOR, s.BGCOLOR, 1);
    put(m, 16, 16, s.ALARMCOLOR, "Warning:");
    put(m, 17, 16, s.FGCOLOR, "Inquiry will be from a disk file. Alpha 4 should");
    put(m, 18, 16, s.FGCOLOR, "be run first using Alt-F4 and the ");
    m.color(s.HICOLOR);
    m.print(inquiryScript(s.DBNAME));
    m.color(s.FGCOLOR);
    m.print(" script");
    put(m, 19, 16, s.FGCOLOR, "command to set up this file. See documentation ");
    put(m, 20, 16, s.FGCOLOR, "for further instructions.");
    put(m, 21, 16, s.HICOLOR, "Press X to exit (to build inquiry file.) or any");
    put(m, 22, 16, s.HICOLOR, "other key to return to main menu.");
    // X leaves without saving: the input source stored before stays.
    if (const screenlib::Key answer = m.getKey(); screenlib::isLetter(answer, 'X')) return Step::EndOfRun;
    return Step::SettingsSave;
}

Step Postrak::outputMenu() {
    menu::draw(m, s, 6, 8, 22, 73, 8, 26, "Output Menu",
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
        refuse(m, s, 20, 7, "Must press S, P or D. Try again:");
        return Step::OutputMenu;
    }
    s.setOutputMode(OutputMode::Disk);

    // The disk-output questions. Every visit starts from the default name.
    outputPath = defaultOutputPath(s);
    put(m, 14, 10, s.FGCOLOR, "Name and path for output file must be specified.");
    put(m, 15, 10, s.FGCOLOR, "(Default is OUTFILE.TXT in the " + s.WORKDIR + " directory)");
    put(m, 16, 10, s.FGCOLOR, "Type new path or press Enter to use default.");
    m.locate(17, 10);
    m.color(s.HICOLOR);
    const std::string answer = m.input("What is your choice");
    m.color(s.FGCOLOR);
    // The answer is always taken below the work directory.
    if (!answer.empty()) outputPath = s.WORKDIR + "\\" + answer;
    put(m, 18, 21, s.FGCOLOR, "Old " + outputPath + " will be ");
    put(m, 19, 21, s.FGCOLOR, "deleted. Press y if OK.");
    put(m, 20, 21, s.FGCOLOR, "Otherwise press any other key to append");
    put(m, 21, 21, s.FGCOLOR, "output to existing " + outputPath);
    m.lineEnd();  // a report of a file that cannot be made starts on the next row
    if (const screenlib::Key answer = m.getKey(); screenlib::isLetter(answer, 'Y')) {
        // Creates the file, or empties the one that is there.
        m.open(kOutputFileNumber, outputPath, screenlib::FileMode::Output);
        m.close(kOutputFileNumber);
    }
    return Step::SettingsSave;
}

Step Postrak::documentationMenu() {
    menu::draw(m, s, 7, 8, 13, 70, 8, 27, "Documentation Menu",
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
        refuse(m, s, 13, 10, "Must press S or P. Try again");
        return Step::DocumentationMenu;
    }

    std::string path = s.WORKDIR + "\\postrak.doc";
    if (!screenlib::dosfs::isReadable(path)) {
        // The file-not-found dialog of the error handler speaks of the archive
        // search; a missing document file gets its own report.
        screenlib::BOX(m, 1, 1, 1, 14, 6, 22, 76, s.ALARMCOLOR, s.BGCOLOR, 1);
        put(m, 15, 9, s.ALARMCOLOR, "The document file cannot be read:");
        put(m, 16, 9, s.HICOLOR, path);
        put(m, 17, 9, s.FGCOLOR, "It is installed with the programs as");
        put(m, 18, 9, s.HICOLOR, installedDocumentPath());
        put(m, 19, 9, s.FGCOLOR, "Copy it into the work directory of the settings.");
        put(m, 21, 9, s.HICOLOR, "Press any key to return to main menu.");
        m.getKey();
        return Step::Restart;
    }
    float startRow = 1, column = 1;
    screenlib::TXTWRITE(m, path, device, startRow, column);
    return Step::Restart;
}

}  // namespace finder
