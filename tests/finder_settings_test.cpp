// The settings file: load, save, the file's exact bytes, and a failed save.
#include <sys/stat.h>

#include <filesystem>

#include "finder/settings.h"
#include "screenlib/host/replacement.h"
#include "support/finder_area.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Saves and loads the settings through the machine object m and compares the file's bytes, the
// loaded record and the error numbers raised. The constructor's handler notes each error number in
// errors and then throws Raised, so a test can expect the throw and afterwards look at the number.
// The tests work on postrak.set in the scratch directory and start from the inherited settings,
// changing a copy. Since errors only grows, a test that loads more than once clears it in between.
class SettingsTest : public testsupport::FinderArea {
protected:
    SettingsTest() {
        m.setErrorHandler([this](int n) {
            errors.push_back(n);
            throw Raised{};
        });
    }
    struct Raised {};
    std::vector<int> errors;
};
}  // namespace

TEST_F(SettingsTest, FileLayoutIsThreeQuotedLines) {
    messages::Settings s = settings;
    s.ZIPPATH = "A:";
    s.WORKDIR = "C:\\WORK";
    s.PACKERPATH = "C:\\PK";
    s.INQFILE = "";
    s.READERNAME = " BlueWave ";
    s.READER = 2;
    s.OUTMODE = 3;
    // find gives the place of the first "\r", and adding 2 takes in both characters of the line
    // end, so just the first line is compared. The empty INQFILE must still appear as a pair of
    // quotes.
    EXPECT_EQ(messages::settingsText(s).substr(0, messages::settingsText(s).find("\r\n") + 2),
              "1,7,14,12,\"A:\",\"C:\\WORK\",\"C:\\PK\",\"MSGS.ZIP\",\"\"\r\n");
    finder::saveSettings(m, s);
    const std::string text = readFile(scratch / "postrak.set");
    EXPECT_EQ(text, messages::settingsText(s));
    // Beginning the searched text with a line end ties it to the start of a line: READER 2, an
    // untouched 1, OUTMODE 3, then the name with both its blanks.
    EXPECT_NE(text.find("\r\n2,1,3,\" BlueWave \",\"PKZIP\","), std::string::npos);
}

TEST_F(SettingsTest, SaveAndLoadKeepBlanksCommasAndEmptyStrings) {
    messages::Settings s = settings;
    s.READERNAME = " BlueWave ";
    // The comma would split this item in two if the load did not honour the quotes.
    s.DBDATAPATH = "C:\\DATA,OLD";
    s.HEADERNAME = "";
    s.BGCOLOR = 15;
    finder::saveSettings(m, s);
    messages::Settings back;
    finder::loadSettings(m, back);
    m.closeAll();
    EXPECT_EQ(back, s);
}

TEST_F(SettingsTest, ChangingOneColourChangesOnlyItsDigits) {
    finder::saveSettings(m, settings);
    const std::string before = readFile(scratch / "postrak.set");
    messages::Settings s = settings;
    s.HICOLOR = 3;  // 14 -> 3
    finder::saveSettings(m, s);
    const std::string after = readFile(scratch / "postrak.set");
    std::string expected = before;
    // Four characters give way to three, so the expected file is one byte shorter: numbers are
    // written without padding and what follows moves up.
    expected.replace(expected.find(",14,"), 4, ",3,");
    EXPECT_EQ(after, expected);
}

TEST_F(SettingsTest, MissingLastItemRaises62) {
    std::string text = messages::settingsText(settings);
    // Cuts the text just before its last item and closes the line again, so the load runs out of
    // input while one item is still due.
    text = text.substr(0, text.rfind(",\"MSGHEAD\"")) + "\r\n";
    writeFile(scratch / "postrak.set", text);
    messages::Settings back;
    EXPECT_THROW(finder::loadSettings(m, back), Raised);
    EXPECT_EQ(errors, std::vector<int>{62});
}

TEST_F(SettingsTest, UnquotedItemsAndBlanksAroundNumbersAreRead) {
    // Blanks around an unquoted item are dropped ("C:\\WORK  " loads as "C:\\WORK"), while those
    // inside quotes stay, as in DBNAME. The last line has no line end and must still give HEAD.
    writeFile(scratch / "postrak.set",
              " 1 , 7,14,12,A:,C:\\WORK  ,\"C:\\PK\" ,MSGS.ZIP,INQ.TXT\r\n1,2,3,\" OLX (or OLXTD) or SLMR \",PKZIP,"
              "\"Alpha 4 (v. 1) \",C:\\SAVED.TXT\r\nC:\\R,C:\\DB,C:\\DATA,HEAD");
    messages::Settings back;
    finder::loadSettings(m, back);
    EXPECT_EQ(back.FGCOLOR, 7);
    EXPECT_EQ(back.ZIPPATH, "A:");
    EXPECT_EQ(back.WORKDIR, "C:\\WORK");
    EXPECT_EQ(back.PACKERPATH, "C:\\PK");
    EXPECT_EQ(back.OUTMODE, 3);
    EXPECT_EQ(back.DBNAME, "Alpha 4 (v. 1) ");
    EXPECT_EQ(back.HEADERNAME, "HEAD");
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFileWhole) {
    finder::saveSettings(m, settings);
    const std::string before = readFile(scratch / "postrak.set");
    // A directory in the way of the new file makes the save fail before the rename.
    const screenlib::host::Replacement::FixedNameForTesting fixed{".new~"};
    // The fixed suffix makes the new file's name known beforehand, postrak.set.new~, so the
    // directory can take its place. The fixed object must live until the save has run.
    std::filesystem::create_directory(scratch / "postrak.set.new~");
    messages::Settings s = settings;
    s.BGCOLOR = 4;
    EXPECT_THROW(finder::saveSettings(m, s), Raised);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(readFile(scratch / "postrak.set"), before);
}

TEST_F(SettingsTest, FullDiskDuringSaveLeavesTheOldFileWhole) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    finder::saveSettings(m, settings);
    const std::string before = readFile(scratch / "postrak.set");
    // Mode 0600 differs from the usual mode of /dev/full, so a save that copied the old file's
    // mode through the link would show in the last check.
    std::filesystem::permissions(scratch / "postrak.set",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The new file is written beside the old one; make that place a full device.
    const screenlib::host::Replacement::FixedNameForTesting fixed{".new~"};
    std::filesystem::create_symlink("/dev/full", scratch / "postrak.set.new~");
    // status follows links and is read before the save, which gives the value to compare with
    // afterwards.
    const auto deviceMode = std::filesystem::status("/dev/full").permissions();
    messages::Settings s = settings;
    s.BGCOLOR = 4;
    EXPECT_THROW(finder::saveSettings(m, s), Raised);
    // Comparing the whole vector checks the number and also that the error was raised just once.
    EXPECT_EQ(errors, std::vector<int>{61});
    m.closeAll();
    EXPECT_EQ(readFile(scratch / "postrak.set"), before);
    EXPECT_EQ(std::filesystem::status("/dev/full").permissions(), deviceMode) << "the device took the file's mode";
}

// A quoted item is taken byte for byte, so a hand-edited file can put a line
// end (or any control character) into a string. The load refuses such a file
// with error 5, and the loaded record names the item for the report.
TEST_F(SettingsTest, StringItemWithAControlCharacterIsRefused) {
    struct Case {
        // A pointer to member lets one loop put the bad value into a different field each time.
        std::string messages::Settings::*field;
        const char* name;
        std::string value;
    };
    // The INQFILE value is built with its length of 8, as a plain literal would end at the zero
    // byte and lose the very character under test.
    const std::vector<Case> cases = {
        {&messages::Settings::ZIPNAME, "ZIPNAME", "MSGS.ZIP\r\ndel *.*\r\nrem "},
        {&messages::Settings::ZIPPATH, "ZIPPATH", "A:\n"},
        {&messages::Settings::WORKDIR, "WORKDIR", "C:\\WORK\rdel *.*"},
        {&messages::Settings::PACKERPATH, "PACKERPATH", "C:\\PK\tX"},
        {&messages::Settings::INQFILE, "INQFILE", std::string("INQ\0.TXT", 8)},
        {&messages::Settings::SAVEDFILE, "SAVEDFILE", "C:\\SAVED.TXT\x1f"},
        {&messages::Settings::READERNAME, "READERNAME", " Blue\x1bWave "},
        {&messages::Settings::HEADERNAME, "HEADERNAME", "\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages::Settings s = settings;
        s.*c.field = c.value;
        // This save takes the control character without complaint; the refusal is expected from
        // the load below.
        finder::saveSettingsFile(scratch / "postrak.set", s);
        errors.clear();
        messages::Settings back;
        EXPECT_THROW(finder::loadSettings(m, back), Raised);
        m.closeAll();
        EXPECT_EQ(errors, std::vector<int>{5});
        // The record is read although the load threw: it must already hold the bad item, or the
        // report could not name it.
        EXPECT_EQ(messages::controlCharacterItem(back), c.name);
        EXPECT_EQ(messages::refusedItemLine(back),
                  std::string("The settings item ") + c.name + " in \"postrak.set\" holds a control character.");
    }
    // Blanks and the PC's characters above 127 are no control characters.
    messages::Settings s = settings;
    s.READERNAME = " \xC4 Area ";
    // 127 itself is accepted too; the values refused above all hold a character below 32.
    s.DBNAME = "\x7f";
    finder::saveSettingsFile(scratch / "postrak.set", s);
    errors.clear();
    messages::Settings back;
    finder::loadSettings(m, back);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(back, s);
    EXPECT_EQ(messages::refusedItemLine(back), "");
}
