// Load and save of the settings file.
#include "finder/settings.h"

#include <cmath>
#include <vector>

#include "screenlib/host/cp437.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/locations.h"
#include "screenlib/host/number_format.h"
#include "screenlib/machine.h"

namespace finder {

namespace {

std::int16_t toInteger(SettingsItems& in, double v) {
    double r = std::nearbyint(v);
    if (!(r >= -32768 && r <= 32767)) {  // NaN too
        in.raise(screenlib::err::Overflow);
        return 0;
    }
    return static_cast<std::int16_t>(r);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

struct StringItem {
    const char* name;
    std::string Settings::*field;
};

// The thirteen string items, in the order of the file.
constexpr StringItem kStringItems[] = {
    {"ZIPPATH", &Settings::ZIPPATH},       {"WORKDIR", &Settings::WORKDIR},
    {"PACKERPATH", &Settings::PACKERPATH}, {"ZIPNAME", &Settings::ZIPNAME},
    {"INQFILE", &Settings::INQFILE},       {"READERNAME", &Settings::READERNAME},
    {"PACKERNAME", &Settings::PACKERNAME}, {"DBNAME", &Settings::DBNAME},
    {"SAVEDFILE", &Settings::SAVEDFILE},   {"READERPATH", &Settings::READERPATH},
    {"DBPROGPATH", &Settings::DBPROGPATH}, {"DBDATAPATH", &Settings::DBDATAPATH},
    {"HEADERNAME", &Settings::HEADERNAME},
};

// The items through the machine: its file 1 and its error handler.
class MachineItems : public SettingsItems {
public:
    explicit MachineItems(screenlib::Machine& m) : m_(m) {}
    double number() override { return m_.readNumber(kSettingsFileNumber); }
    std::string text() override { return m_.readString(kSettingsFileNumber); }
    void raise(int number) override { m_.raise(number); }

private:
    screenlib::Machine& m_;
};

// The items straight from the file layer: every failure is thrown.
class FileItems : public SettingsItems {
public:
    FileItems() { files_.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::Input); }
    double number() override { return files_.readItemNumber(kSettingsFileNumber); }
    std::string text() override { return files_.readItemString(kSettingsFileNumber); }
    void raise(int number) override { throw screenlib::HostError{number}; }

private:
    screenlib::FileTable files_;
};

std::vector<std::string> lines(const Settings& s) {
    auto n = [](double v) { return settingsNumber(v); };
    return {
        n(s.BGCOLOR) + "," + n(s.FGCOLOR) + "," + n(s.HICOLOR) + "," + n(s.ALARMCOLOR) + "," + quoted(s.ZIPPATH) +
            "," + quoted(s.WORKDIR) + "," + quoted(s.PACKERPATH) + "," + quoted(s.ZIPNAME) + "," + quoted(s.INQFILE),
        n(s.READER) + "," + n(s.INMODE) + "," + n(s.OUTMODE) + "," + quoted(s.READERNAME) + "," +
            quoted(s.PACKERNAME) + "," + quoted(s.DBNAME) + "," + quoted(s.SAVEDFILE),
        quoted(s.READERPATH) + "," + quoted(s.DBPROGPATH) + "," + quoted(s.DBDATAPATH) + "," + quoted(s.HEADERNAME),
    };
}

}  // namespace

std::optional<InputMode> Settings::inputMode() const {
    for (InputMode mode : {InputMode::Keyboard, InputMode::InquiryFile})
        if (INMODE == static_cast<float>(mode)) return mode;
    return std::nullopt;
}

std::optional<OutputMode> Settings::outputMode() const {
    for (OutputMode mode : {OutputMode::Screen, OutputMode::Printer, OutputMode::Disk})
        if (OUTMODE == static_cast<float>(mode)) return mode;
    return std::nullopt;
}

std::string defaultOutputPath(const Settings& s) { return s.WORKDIR + "\\outfile.txt"; }

std::string settingsNumber(double v) {
    std::string t = screenlib::formatNumber(v);
    // The console's format has a sign place and a trailing blank; the file has neither.
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void readSettings(SettingsItems& in, Settings& s) {
    s.BGCOLOR = toInteger(in, in.number());
    s.FGCOLOR = toInteger(in, in.number());
    s.HICOLOR = toInteger(in, in.number());
    s.ALARMCOLOR = toInteger(in, in.number());
    s.ZIPPATH = in.text();
    s.WORKDIR = in.text();
    s.PACKERPATH = in.text();
    s.ZIPNAME = in.text();
    s.INQFILE = in.text();
    s.READER = static_cast<float>(in.number());
    s.INMODE = static_cast<float>(in.number());
    s.OUTMODE = static_cast<float>(in.number());
    s.READERNAME = in.text();
    s.PACKERNAME = in.text();
    s.DBNAME = in.text();
    s.SAVEDFILE = in.text();
    s.READERPATH = in.text();
    s.DBPROGPATH = in.text();
    s.DBDATAPATH = in.text();
    s.HEADERNAME = in.text();
    if (!controlCharacterItem(s).empty()) in.raise(screenlib::err::IllegalFunctionCall);
}

void loadSettings(screenlib::Machine& m, Settings& s) {
    m.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::Input);
    MachineItems items(m);
    readSettings(items, s);
}

void readSettingsFile(Settings& s) {
    FileItems items;
    readSettings(items, s);
}

std::string_view controlCharacterItem(const Settings& s) {
    for (const auto& item : kStringItems)
        if (screenlib::holdsControlCharacter(s.*item.field)) return item.name;
    return {};
}

std::string refusedItemLine(const Settings& s) {
    const std::string_view item = controlCharacterItem(s);
    if (item.empty()) return {};
    return "The settings item " + std::string(item) + " in \"postrak.set\" holds a control character.";
}

void saveSettings(screenlib::Machine& m, const Settings& s) {
    m.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::OutputAtomic);
    for (const auto& line : lines(s)) m.writeLine(kSettingsFileNumber, line);
    m.close(kSettingsFileNumber);
}

std::string settingsText(const Settings& s) {
    std::string out;
    for (const auto& line : lines(s)) out += line + "\r\n";
    return out;
}

namespace {

// An installed file: PREFIX/`installed` for a program in PREFIX/bin, or the
// source tree's doc/`name` for one run from a build directory inside it;
// `installed` and a note when neither is there.
std::string installedFile(const std::string& installed, const std::string& name) {
    const std::string found = screenlib::host::installedFile({"../" + installed, "../doc/" + name});
    return found.empty() ? installed + " where the programs are installed" : found;
}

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

std::string exampleSettingsPath() {
    return installedFile("share/doc/postrak/postrak.set.example", "postrak.set.example");
}

std::string installedDocumentPath() { return installedFile("share/postrak/postrak.doc", "postrak.doc"); }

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
