// Shared fixtures for the tests.
#include "support/test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fsys = std::filesystem;

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = fsys::temp_directory_path() / ("postrak-test-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter++) + "-" + name);
    fsys::remove_all(dir_);
    fsys::create_directories(dir_);
    previous_ = fsys::current_path();
    fsys::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fsys::current_path(previous_, ec);
    fsys::remove_all(dir_, ec);
}

std::string readFile(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fsys::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
}

FileContents filesBelow(const fsys::path& root) {
    FileContents files;
    for (const auto& entry : fsys::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fsys::relative(entry.path(), root).string()] = readFile(entry.path());
    return files;
}

void expectFilesInPlace(const fsys::path& root, const FileContents& before) {
    const FileContents after = filesBelow(root);
    for (const auto& [name, content] : before) {
        auto it = after.find(name);
        if (it == after.end())
            ADD_FAILURE() << name << " is gone";
        else
            EXPECT_EQ(it->second, content) << name << " was changed";
    }
}

finder::Settings demoSettings(const fsys::path& root) {
    finder::Settings s;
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

fsys::path toolsDir() { return TOOLS_DIR; }
fsys::path sourceDir() { return SOURCE_DIR; }

std::string row(const screenlib::Screen& s, int r) { return s.rowText(r); }

std::string rowTrim(const screenlib::Screen& s, int r) {
    std::string t = s.rowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string textAt(const screenlib::Screen& s, int r, int c, int len) { return s.rowText(r).substr(c - 1, len); }

MachineTest::MachineTest() {
    settings = demoSettings(scratch.path());
    for (const char* d : {"archive", "work", "reader", "db", "dbdata"}) fsys::create_directories(scratch / d);
    writeSettings();
}

}  // namespace testsupport

namespace finder {
void saveSettingsFile(const std::filesystem::path& p, const Settings& s) { testsupport::writeFile(p, settingsText(s)); }
}  // namespace finder
