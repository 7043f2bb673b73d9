// The settings record that every program shares, and its file "postrak.set":
// the record, its modes, the text of the file and where the installed files are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace messages {

// Where the inquiries come from (INMODE) and where a found message goes (OUTMODE).
enum class InputMode { Keyboard = 1, InquiryFile = 2 };
enum class OutputMode { Screen = 1, Printer = 2, Disk = 3 };

// The twenty settings, in the order of the file.
struct Settings {
    std::int16_t BGCOLOR = 0, FGCOLOR = 0, HICOLOR = 0, ALARMCOLOR = 0;
    std::string ZIPPATH, WORKDIR, PACKERPATH, ZIPNAME, INQFILE;
    float READER = 0, INMODE = 0, OUTMODE = 0;
    std::string READERNAME, PACKERNAME, DBNAME, SAVEDFILE;
    std::string READERPATH, DBPROGPATH, DBDATAPATH, HEADERNAME;

    bool operator==(const Settings&) const = default;

    // The mode that INMODE or OUTMODE holds; none for a number that is no mode.
    std::optional<InputMode> inputMode() const;
    std::optional<OutputMode> outputMode() const;
    void setInputMode(InputMode mode) { INMODE = static_cast<float>(mode); }
    void setOutputMode(OutputMode mode) { OUTMODE = static_cast<float>(mode); }
};

inline constexpr const char* kSettingsFile = "postrak.set";
// Both programs read and write the settings file as file 1.
inline constexpr int kSettingsFileNumber = 1;

// The disk output file when none was named: OUTFILE.TXT in the work directory.
std::string defaultOutputPath(const Settings& s);

// Where the settings load takes the items of the file from, one after another,
// and where it raises an error number: the machine's file and error handler in
// the two programs, the file layer alone in a program without a screen.
class SettingsItems {
public:
    virtual ~SettingsItems() = default;
    virtual double number() = 0;
    virtual std::string text() = 0;
    // Returns when the error is passed over.
    virtual void raise(int number) = 0;
};

// Reads the twenty items of the three lines into `s`, in the order of the
// file; a string item that holds a control character is refused with error 5
// once all items are read, and `s` keeps it.
void readSettings(SettingsItems& in, Settings& s);

// The settings load of a program without a screen: "postrak.set" read through
// the file layer alone into `s`, every failure thrown as a HostError with its
// number (`s` keeps what was read, so that a report can name a refused item).
void readSettingsFile(Settings& s);

// The name of the first string item of `s` that holds a character below 32,
// or empty. A quoted item is read byte for byte, line ends included; in a
// batch line a carriage return or a line feed would end the command and start
// another, and no path or name has a use for any control character.
std::string_view controlCharacterItem(const Settings& s);

// The line by which the reports of a settings file that the load refused name
// the item; empty when `s` holds no control character.
std::string refusedItemLine(const Settings& s);

// The three lines of the file, without their line ends.
std::vector<std::string> settingsLines(const Settings& s);

// The three lines of the file, each ended by carriage return and line feed.
std::string settingsText(const Settings& s);

// A number as the settings file writes it: decimal, no blanks.
std::string settingsNumber(double v);

// Where the example settings file is, for the report of a missing file, and
// where the manual is installed, for the report of a missing document file.
std::string exampleSettingsPath();
std::string installedDocumentPath();

}  // namespace messages
