// The finder's fixtures.
#include "support/finder_area.h"

namespace testsupport {

namespace fsys = std::filesystem;

namespace {

// The work area's directories beside the archive's, and the settings entries
// that name them.
struct Place {
    std::string messages::Settings::*entry;
    const char* dir;
};
constexpr Place kPlaces[] = {{&messages::Settings::WORKDIR, "work"},
                             {&messages::Settings::READERPATH, "reader"},
                             {&messages::Settings::DBPROGPATH, "db"},
                             {&messages::Settings::DBDATAPATH, "dbdata"}};

// The settings' places in the work area, each name after `root`, with
// `separator` where a name goes on: the archive's directory (ending in one),
// the other directories, and the saved file in the reader's.
void placeIn(messages::Settings& s, const std::string& root, const std::string& separator) {
    s.ZIPPATH = root + "archive" + separator;
    for (const Place& p : kPlaces) s.*p.entry = root + p.dir;
    s.SAVEDFILE = s.READERPATH + separator + "SAVED.TXT";
}

}  // namespace

messages::Settings demoSettings(const fsys::path& root) {
    messages::Settings s;
    s.BGCOLOR = 1;
    s.FGCOLOR = 7;
    s.HICOLOR = 14;
    s.ALARMCOLOR = 12;
    placeIn(s, root.string() + "/", "/");
    s.PACKERPATH = toolsDir().string();
    s.ZIPNAME = "MSGS.ZIP";
    s.INQFILE = "INQUIRY.TXT";
    s.READER = 1;
    s.INMODE = 1;
    s.OUTMODE = 1;
    s.READERNAME = " OLX (or OLXTD) or SLMR ";
    s.PACKERNAME = "PKZIP";
    s.DBNAME = "Alpha 4 (v. 1) ";
    s.HEADERNAME = "MSGHEAD";
    return s;
}

FinderArea::FinderArea() {
    settings = demoSettings(scratch.path());
    fsys::create_directories(scratch / "archive");
    for (const Place& p : kPlaces) fsys::create_directories(scratch / p.dir);
    writeSettings();
}

void FinderArea::useShortPaths() {
    placeIn(settings, "", "\\");
    writeSettings();
}

}  // namespace testsupport

namespace finder {
void saveSettingsFile(const std::filesystem::path& p, const Settings& s) { testsupport::writeFile(p, settingsText(s)); }
}  // namespace finder
