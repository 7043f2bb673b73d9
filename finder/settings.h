// The settings record shared by both programs, and its file "postrak.set".
#pragma once

#include <cstdint>
#include <string>

namespace screenlib {
class Machine;
}

namespace finder {

// The twenty settings, in the order of the file.
struct Settings {
    std::int16_t BGCOLOR = 0, FGCOLOR = 0, HICOLOR = 0, ALARMCOLOR = 0;
    std::string ZIPPATH, WORKDIR, PACKERPATH, ZIPNAME, INQFILE;
    float READER = 0, INMODE = 0, OUTMODE = 0;
    std::string READERNAME, PACKERNAME, DBNAME, SAVEDFILE;
    std::string READERPATH, DBPROGPATH, DBDATAPATH, HEADERNAME;

    bool operator==(const Settings&) const = default;
};

inline constexpr const char* kSettingsFile = "postrak.set";

// Opens "postrak.set" as file 1 and reads its three lines into `s`; failures
// are raised through the machine's error handler. The file is left open: the
// caller's next step closes all files.
void loadSettings(screenlib::Machine& m, Settings& s);

// Writes all twenty fields to "postrak.set" as file 1 and closes it. The new
// content is written beside the old file and renamed over it, so a save that
// fails part-way leaves the previous file whole.
void saveSettings(screenlib::Machine& m, const Settings& s);

// The three lines of the file, each ended by carriage return and line feed.
std::string settingsText(const Settings& s);

// A number as the settings file writes it: decimal, no blanks.
std::string settingsNumber(double v);

// Where the example settings file is, for the report of a missing file.
std::string exampleSettingsPath();

}  // namespace finder
