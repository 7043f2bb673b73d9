// The converter's loop over its steps, its start-up and the naming of the saved-messages file.
#include "converter/harvst.h"

#include <optional>
#include <string_view>

#include "converter/archive_members.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/unique_name.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/text.h"

namespace converter {

namespace {
// Row 5 of the start screen: 61 characters ending with the release date.
constexpr std::string_view kCredit = "Saved-message filer and header extractor.   February 27, 1992";
static_assert(kCredit.size() == 61);

// The extension of a well-formed answer: at most 12 characters, one word, and
// a "." among the three characters before the last, the one nearest the end.
std::optional<std::string> extensionOf(const std::string& answer) {
    const std::size_t L = answer.size();
    // A blank inside the name would split the copy's destination in the rename
    // batch: the messages would be filed under another name and deleted at
    // their old place, and then reported missing. A wildcard would file them
    // under a name that no search can ever unpack. Such a name is wrong.
    if (L > 12 || answer.find_first_of(" *?") != std::string::npos) return std::nullopt;
    // Positions L-1, L-2 and L-3 (counting from 1), as far as they exist;
    // the last character is never looked at.
    for (std::size_t back = 1; back <= 3 && back < L; ++back) {
        const std::size_t index = L - 1 - back;  // 0-based index of position L - back
        if (answer[index] == '.') return answer.substr(index + 1);
    }
    return std::nullopt;
}

// A drive ("C:X.Y"), or a directory part that climbs above the work directory
// ("..\X.Y", "SUB\..\..\X.Y"), would file the messages outside it, over
// whatever is there.
bool leavesWorkDir(std::string_view name) {
    if (screenlib::dospath::hasDrive(name)) return true;
    int depth = 0;
    for (std::string_view part : screenlib::dospath::namesOf(name)) {
        part = screenlib::withoutTrailingBlanks(part);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return false;
}

}  // namespace

Harvst::Harvst(screenlib::Machine& machine) : m(machine) {}

screenlib::ExitStatus Harvst::run() { return runFrom(Step::Startup); }

screenlib::ExitStatus Harvst::runFrom(Step first) {
    return screenlib::runSteps(first, [this](Step step) { return dispatch(step); });
}

Step Harvst::dispatch(Step step) {
    switch (step) {
    case Step::Startup: return startup();
    case Step::Rename: return rename();
    case Step::CompressionOffer: return compressionOffer();
    case Step::Compression: return compression();
    case Step::Extraction: return extraction();
    case Step::Closing: return closing();
    }
    return Step::Startup;
}

void Harvst::installErrorHandler() {
    m.setErrorHandler([this](int number) { errorHandler(number); });
    handlerInstalled = true;
}

void Harvst::skipStartup(const messages::Settings& settings, const std::string& name) {
    s = settings;
    sourcePath = s.SAVEDFILE;
    acceptName(name, extensionOf(name).value_or(""));
    installErrorHandler();
    openImportFile();
}

void Harvst::openImportFile() {
    m.open(kImportFileNumber, s.DBDATAPATH + "\\A4-in.txt", screenlib::FileMode::Output);
}

void Harvst::loadSettingsFirstPass() {
    // The program has no handler of its own yet: a failing load gets the
    // standard report, told where it happened, and ends the run.
    screenlib::Machine::HandlerScope scope(m, [this](int number) { finder::reportSettingsLoadError(m, s, number); });
    finder::loadSettings(m, s);
}

Step Harvst::startup() {
    if (handlerInstalled)
        finder::loadSettings(m, s);
    else
        loadSettingsFirstPass();
    m.closeAll();  // on a restart this closes the import file too

    drawStartScreen();
    sourcePath = s.SAVEDFILE;

    if (!handlerInstalled) installErrorHandler();

    openImportFile();

    m.locate(15, 7);
    m.color(s.HICOLOR);
    m.print("What file name do you wish to use");
    answer = m.input("");
    checkName();
    return Step::Rename;
}

void Harvst::drawStartScreen() {
    const int fg = s.FGCOLOR, hi = s.HICOLOR;
    screenlib::BOX(m, {.top = 2, .left = 2, .bottom = 18, .right = 79, .line = screenlib::Frame::Double, .clear = true},
                   s.ALARMCOLOR, s.BGCOLOR);
    m.color(fg, s.BGCOLOR);
    screenlib::drawText(m, {
        {4, 12, fg, "---------------------HARVST-------------Vers. 2.04"},
        {5, 12, fg, kCredit},
        {7, 7, fg, "Before running this program it is assumed that messages of interest"},
        {8, 7, fg, "have been marked while running the "},
        {screenlib::kHere, 0, hi, s.READERNAME},
        {9, 7, fg, "off-line reader, and saved under the file spec: "},
        {screenlib::kHere, 0, hi, s.SAVEDFILE},
        {10, 7, fg, "This program requests the user to rename this file with an unique"},
        {11, 7, fg, "name. For example, the file of messages saved on October 15, 1992 "},
        {12, 7, fg, "from the Lantern Hill BBS could be renamed 921015.LNH.  "},
    });
}

// The name rules: an empty answer ends the run, a wrong one or one already in
// use starts the start-up again, an accepted one sets the unique file name, the
// new path and the extension.
void Harvst::checkName() {
    if (answer.empty()) {
        m.color(s.ALARMCOLOR);
        m.locate(20, 47);
        m.print("No file name entered.");
        m.locate(21, 47);
        m.print("RUN TERMINATED");
        m.pause(3);
        m.end();
    }
    newPath = s.WORKDIR + "\\" + answer;

    const std::optional<std::string> ext = extensionOf(answer);
    if (!ext || leavesWorkDir(answer)) refuseName("Error was made in entry of file name. Try entry again.");
    // The rename batch would copy over the messages filed under that name, and
    // the archiver would keep the archive's older member: the earlier messages
    // would be lost, the new ones never packed, and their records point at
    // messages that no search finds.
    if (screenlib::dosfs::nameExists(newPath) || archiveHoldsName(s.ZIPPATH + s.ZIPNAME, answer))
        refuseName("That name is already used. Choose another.");
    // And it must be a name that a search can unpack again (the rule of unique
    // file names): a directory part, even one inside the work directory, files
    // the messages where the compression batch does not pack them and where no
    // search unpacks them; a leading "-" would reach the unpacker as an option.
    // The checks above come first, so that a name they refuse is refused with
    // their words.
    if (screenlib::uniqueNameFault(answer)) refuseName("Error was made in entry of file name. Try entry again.");
    acceptName(answer, *ext);
}

void Harvst::acceptName(const std::string& name, const std::string& ext) {
    uniqueName = name;
    newPath = s.WORKDIR + "\\" + name;
    extension = ext;
}

void Harvst::refuseName(std::string_view message) {
    m.color(s.ALARMCOLOR);
    m.locate(21, 10);
    m.print(message);
    m.pause(3);  // a key pressed here stays waiting: it starts the next answer
    throw Goto{Step::Startup};
}

}  // namespace converter
