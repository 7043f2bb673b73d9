// Load and save of the settings file on the machine, and the reports of a file that cannot be loaded.
#include "finder/settings.h"

#include "screenlib/host/locations.h"
#include "screenlib/machine.h"

namespace finder {

namespace {

// The items through the machine: its file 1 and its error handler.
class MachineItems : public messages::SettingsItems {
public:
    explicit MachineItems(screenlib::Machine& m) : m_(m) {}
    double number() override { return m_.readNumber(kSettingsFileNumber); }
    std::string text() override { return m_.readString(kSettingsFileNumber); }
    void raise(int number) override { m_.raise(number); }

private:
    screenlib::Machine& m_;
};

// The report of a settings file that cannot be loaded when a program starts.
// No colour is loaded yet, so it uses the PC's own light grey on black. Rows 2
// and 3 say what went wrong; a refused item follows on row 6, the way to make
// a missing file from row 6 on; any key ends the run, as an error report.
[[noreturn]] void settingsReport(screenlib::Machine& m, std::string_view what, std::string_view where,
                                 std::string_view refusedItem, bool missing) {
    m.screenPages(0, 0);
    m.color(7, 0);
    m.cls();
    m.locate(2, 3);
    m.printLine(what);
    m.locate(3, 3);
    m.printLine(where);
    m.locate(4, 3);
    m.printLine(screenlib::host::currentDirectory());
    int row = 6;
    if (!refusedItem.empty()) {
        m.locate(6, 3);
        m.printLine(refusedItem);
        row = 8;
    }
    if (missing) {
        m.locate(6, 3);
        m.printLine("It must be made before the first run. An example settings file is");
        m.locate(7, 3);
        m.printLine(exampleSettingsPath());
        m.locate(8, 3);
        m.printLine("Copy it to postrak.set in this directory and set its paths.");
        m.locate(9, 3);
        m.printLine("Or lay out a work area with one: postrak-setup DIR, then cd DIR.");
        row = 10;
    }
    m.locate(row, 3);
    m.printLine("Hit any key to return to system");
    m.getKey();
    m.end(screenlib::ExitStatus::ErrorReport);
}

}  // namespace

void loadSettings(screenlib::Machine& m, Settings& s) {
    m.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::Input);
    MachineItems items(m);
    messages::readSettings(items, s);
}

void saveSettings(screenlib::Machine& m, const Settings& s) {
    m.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::OutputAtomic);
    for (const auto& line : messages::settingsLines(s)) m.writeLine(kSettingsFileNumber, line);
    m.close(kSettingsFileNumber);
}

void reportUnreadableSettings(screenlib::Machine& m) {
    settingsReport(m, "The settings file \"postrak.set\" was not found (or cannot be read) in the",
                   "current directory:", {}, true);
}

void reportSettingsLoadError(screenlib::Machine& m, const Settings& s, int number) {
    settingsReport(m, screenlib::errorMessage(number),
                   "in reading the settings file \"postrak.set\" in the current directory", refusedItemLine(s),
                   number == screenlib::err::FileNotFound);
}

}  // namespace finder
