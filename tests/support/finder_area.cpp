// The finder's fixtures.
#include "support/finder_area.h"

namespace testsupport {

namespace fsys = std::filesystem;

messages::Settings demoSettings(const fsys::path& root) {
    messages::Settings s;
    s.BGCOLOR = 1;
    s.FGCOLOR = 7;
    s.HICOLOR = 14;
    s.ALARMCOLOR = 12;
    s.ZIPPATH = (root / "archive").string() + "/";
    s.WORKDIR = (root / "work").string();
    s.PACKERPATH = toolsDir().string();
    s.ZIPNAME = "MSGS.ZIP";
    s.INQFILE = "INQUIRY.TXT";
    s.READER = 1;
    s.INMODE = 1;
    s.OUTMODE = 1;
    s.READERNAME = " OLX (or OLXTD) or SLMR ";
    s.PACKERNAME = "PKZIP";
    s.DBNAME = "Alpha 4 (v. 1) ";
    s.SAVEDFILE = (root / "reader" / "SAVED.TXT").string();
    s.READERPATH = (root / "reader").string();
    s.DBPROGPATH = (root / "db").string();
    s.DBDATAPATH = (root / "dbdata").string();
    s.HEADERNAME = "MSGHEAD";
    return s;
}

FinderArea::FinderArea() {
    settings = demoSettings(scratch.path());
    for (const char* d : {"archive", "work", "reader", "db", "dbdata"}) fsys::create_directories(scratch / d);
    writeSettings();
}

void FinderArea::useShortPaths() {
    settings.ZIPPATH = "archive\\";
    settings.WORKDIR = "work";
    settings.SAVEDFILE = "reader\\SAVED.TXT";
    settings.READERPATH = "reader";
    settings.DBPROGPATH = "db";
    settings.DBDATAPATH = "dbdata";
    writeSettings();
}

}  // namespace testsupport

namespace finder {
void saveSettingsFile(const std::filesystem::path& p, const Settings& s) { testsupport::writeFile(p, settingsText(s)); }
}  // namespace finder
