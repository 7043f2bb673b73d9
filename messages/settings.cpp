// The settings record and the text of its file.
#include "messages/settings.h"

#include <cmath>
#include <vector>

#include "screenlib/host/cp437.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/locations.h"
#include "screenlib/host/number_format.h"

namespace messages {

namespace {

// Moves the settings between their record and the text of their file. readSettings pulls twenty
// items one after another from a SettingsItems, and settingsLines lays the same twenty out again,
// so the two must keep one order. The source decides what a failure does: readSettingsFile uses
// one that throws, while another may note the error and let the reading go on. Once all items are
// stored, the strings are checked for control characters through the table of names and fields.
std::int16_t toInteger(SettingsItems& in, double v) {
    // Rounds halves to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. Rounding
    // comes before the range test, so 32767.4 is accepted as 32767, while 32767.5 becomes 32768
    // and overflows.
    double r = std::nearbyint(v);
    if (!(r >= -32768 && r <= 32767)) {  // NaN too
        in.raise(screenlib::err::Overflow);
        // Reached only when raise returns instead of throwing; the item then counts as 0.
        return 0;
    }
    return static_cast<std::int16_t>(r);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

struct StringItem {
    const char* name;
    // A pointer to member, so one table serves whichever record is being checked.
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

// The items straight from the file layer: every failure is thrown.
class FileItems : public SettingsItems {
public:
    // Opening belongs to construction, so a file that cannot be opened throws before any item of
    // the record is touched.
    FileItems() { files_.open(kSettingsFileNumber, kSettingsFile, screenlib::FileMode::Input); }
    double number() override { return files_.readItemNumber(kSettingsFileNumber); }
    std::string text() override { return files_.readItemString(kSettingsFileNumber); }
    // Leaves readSettings at the point of failure; the fields assigned before it keep their new
    // values.
    void raise(int number) override { throw screenlib::HostError{number}; }

private:
    screenlib::FileTable files_;
};

}  // namespace

// Nine, seven and four items to a line, without line ends. A change of order here needs the same
// change in readSettings, which goes by position and sees no names.
std::vector<std::string> settingsLines(const Settings& s) {
    auto n = [](double v) { return settingsNumber(v); };
    return {
        n(s.BGCOLOR) + "," + n(s.FGCOLOR) + "," + n(s.HICOLOR) + "," + n(s.ALARMCOLOR) + "," + quoted(s.ZIPPATH) +
            "," + quoted(s.WORKDIR) + "," + quoted(s.PACKERPATH) + "," + quoted(s.ZIPNAME) + "," + quoted(s.INQFILE),
        n(s.READER) + "," + n(s.INMODE) + "," + n(s.OUTMODE) + "," + quoted(s.READERNAME) + "," +
            quoted(s.PACKERNAME) + "," + quoted(s.DBNAME) + "," + quoted(s.SAVEDFILE),
        quoted(s.READERPATH) + "," + quoted(s.DBPROGPATH) + "," + quoted(s.DBDATAPATH) + "," + quoted(s.HEADERNAME),
    };
}

std::optional<InputMode> Settings::inputMode() const {
    // The comparison is exact and nothing is rounded: an INMODE between two whole numbers matches
    // no mode and gives none.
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

// For example " 7 " becomes "7", while "-7 " keeps its sign and loses only the blank at the end.
std::string settingsNumber(double v) {
    std::string t = screenlib::formatNumber(v);
    // The console's format has a sign place and a trailing blank; the file has neither.
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void readSettings(SettingsItems& in, Settings& s) {
    // Each item has a statement of its own, which fixes the order of the calls to the source.
    s.BGCOLOR = toInteger(in, in.number());
    s.FGCOLOR = toInteger(in, in.number());
    s.HICOLOR = toInteger(in, in.number());
    s.ALARMCOLOR = toInteger(in, in.number());
    s.ZIPPATH = in.text();
    s.WORKDIR = in.text();
    s.PACKERPATH = in.text();
    s.ZIPNAME = in.text();
    s.INQFILE = in.text();
    // The three codes are kept as floats, unrounded and without a range check, unlike the colours
    // above.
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
    // Checked last, when all fields are set, so that a caller who catches the error can ask
    // controlCharacterItem which item it was; workAreaSettings does so.
    if (!controlCharacterItem(s).empty()) in.raise(screenlib::err::IllegalFunctionCall);
}

void readSettingsFile(Settings& s) {
    FileItems items;
    readSettings(items, s);
}

// Gives the first such item in file order, or an empty view when there is none. The name is a
// literal from the table, so the view outlives `s`.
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

std::string settingsText(const Settings& s) {
    std::string out;
    // The last line gets its line end too.
    for (const auto& line : settingsLines(s)) out += line + "\r\n";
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

}  // namespace

// Meant to be shown to the user, not opened: when no file is found the text is a note and not a
// path.
std::string exampleSettingsPath() {
    return installedFile("share/doc/postrak/postrak.set.example", "postrak.set.example");
}

std::string installedDocumentPath() { return installedFile("share/postrak/postrak.doc", "postrak.doc"); }

}  // namespace messages
