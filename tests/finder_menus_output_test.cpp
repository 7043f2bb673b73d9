// The Output menu and its disk-output questions.
#include "finder_menus_fixture.h"

using messages::settingsText;
using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Each test queues its keys first; run() then plays them, and false means the program is waiting
// for another key. The checks look at three things: the screen, the stored settings file and the
// output path kept in p.
class OutputMenuTest : public menutest::MenuTest {
protected:
    // Short paths, so that the questions' rows hold their whole texts.
    OutputMenuTest() { useShortPaths(); }
    // The path as the program holds and shows it, with a backslash; outfile() names the same file
    // for the host's file system.
    std::string defaultPath() { return settings.WORKDIR + "\\outfile.txt"; }
    std::filesystem::path outfile() { return scratch / "work" / "outfile.txt"; }
    // Works on a copy, so settings stays as the test set it, and comparing whole texts also proves
    // that no other item changed.
    messages::Settings withOutmode(float mode) {
        messages::Settings s = settings;
        s.OUTMODE = mode;
        return s;
    }
};
}  // namespace

TEST_F(OutputMenuTest, SAndPStoreTheOutputDevice) {
    struct Case {
        const char* keys;
        float before, after;
    };
    // The mode before differs from the one expected in each case, so a key that stored nothing
    // would fail: S must turn 2 into 1.
    for (const Case c : {Case{"OS", 2, 1}, Case{"os", 3, 1}, Case{"OP", 1, 2}, Case{"op", 3, 2}}) {
        settings.OUTMODE = c.before;
        writeSettings();
        keys.type(c.keys);
        ASSERT_FALSE(run());
        EXPECT_EQ(stored(), settingsText(withOutmode(c.after))) << c.keys;
        EXPECT_EQ(p.outputPath, "");
    }
}

TEST_F(OutputMenuTest, DiskQuestionsWithTheDefaultName) {
    keys.type("OD").enter();
    ASSERT_FALSE(run());
    const auto& s = shown();
    const int hi = settings.HICOLOR, fg = settings.FGCOLOR;
    expectFrame(s, 6, 8, 22, 72, hi);
    expectText(s, 14, 10, "Name and path for output file must be specified.", fg);
    expectText(s, 15, 10, "(Default is OUTFILE.TXT in the work directory)", fg);
    expectText(s, 16, 10, "Type new path or press Enter to use default.", fg);
    expectText(s, 17, 10, "What is your choice? ", hi);
    expectText(s, 18, 21, "Old " + defaultPath(), fg);
    expectText(s, 19, 21, "deleted. Press y if OK.", fg);
    expectText(s, 20, 21, "Otherwise press any other key to append", fg);
    expectText(s, 21, 21, "output to existing " + defaultPath(), fg);
    // The path is already set while the question about the old file still waits for its answer.
    EXPECT_EQ(p.outputPath, defaultPath());
}

TEST_F(OutputMenuTest, YEmptiesTheOutputFileAndAnyOtherKeyKeepsIt) {
    struct Case {
        std::string key;
        bool emptied;
    };
    for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}, Case{"\x1b", false}, Case{"\r", false}}) {
        // Written anew on each pass, because a pass with y leaves the file empty.
        writeFile(outfile(), "earlier output\r\n");
        keys.type("OD").enter().key(c.key);
        ASSERT_FALSE(run()) << c.key;
        EXPECT_EQ(readFile(outfile()), c.emptied ? "" : "earlier output\r\n") << c.key;
        EXPECT_EQ(stored(), settingsText(withOutmode(3))) << "OUTMODE stored, the output path not";
        EXPECT_EQ(p.outputPath, defaultPath());
    }
    // With no old file left, y has to create one, not just empty it.
    std::filesystem::remove(outfile());
    keys.type("oD").enter().type("y");
    ASSERT_FALSE(run());
    EXPECT_TRUE(std::filesystem::exists(outfile())) << "y creates the file even with no search to follow";
    EXPECT_EQ(readFile(outfile()), "");
}

TEST_F(OutputMenuTest, ATypedNameLiesInTheWorkDirectoryAndEveryVisitStartsFromTheDefault) {
    // The directory must exist beforehand; a name in a missing one ends in the error report.
    std::filesystem::create_directories(scratch / "work" / "sub");
    // The blanks around the name are dropped, the \r ends it and the y answers the question that
    // follows.
    keys.type("OD  sub\\mine.txt  \ry");
    ASSERT_FALSE(run());
    const std::string typed = settings.WORKDIR + "\\sub\\mine.txt";
    EXPECT_EQ(p.outputPath, typed);
    EXPECT_TRUE(std::filesystem::exists(scratch / "work" / "sub" / "mine.txt"));
    // The y has already been taken, so the question is looked up among the earlier frames.
    expectText(frameWith("deleted. Press y"), 18, 21, "Old " + typed, settings.FGCOLOR);
    // The output path lives through restarts, but the next D offers the default again.
    keys.type("q").elapse(3);
    ASSERT_FALSE(run());
    EXPECT_EQ(p.outputPath, typed);
    keys.type("OD");
    ASSERT_FALSE(run());
    EXPECT_EQ(p.outputPath, defaultPath());
    // The prompt fills columns 10 to 30; the ten blanks up to column 40 show that the earlier name
    // is not offered.
    EXPECT_EQ(text(shown(), 17, 10, 31), "What is your choice?           ") << "nothing offered";
}

TEST_F(OutputMenuTest, AnOutputFileThatCannotBeMadeIsReportedAndTheStoredModeStays) {
    // The name is accepted as typed; the error comes once y tries to make the file, and k then
    // answers the report.
    keys.type("OD").type("nodir\\x.txt\r").type("y").type("k");
    ASSERT_FALSE(run());
    EXPECT_EQ(text(frameWith("Error number"), 22, 1, 34), "Error number  76  was encountered.");
    EXPECT_TRUE(sameMainMenu(shown(), frame(0))) << "any key but X restarts";
    EXPECT_EQ(stored(), settingsText(settings));
    EXPECT_EQ(p.s.OUTMODE, 1) << "reloaded as stored";
    EXPECT_EQ(p.outputPath, settings.WORKDIR + "\\nodir\\x.txt") << "the new name stays";
}

TEST_F(OutputMenuTest, RefusedKeyShowsTheMessageLeftOfTheFrameThenTheMenuAgain) {
    // F1 stands for a key that is no letter; the three seconds let the message pass without
    // another key.
    keys.type("O").key(screenlib::scanKey(screenlib::scan::F1)).elapse(3);
    ASSERT_FALSE(run());
    expectText(frameWith("Must press S, P or D. Try again:"), 20, 7, "Must press S, P or D. Try again:",
               settings.ALARMCOLOR);
    const auto& s = shown();
    // The message starts in column 7 and the frame in column 8, so redrawing covers everything
    // from the second letter on with the border and the inside.
    EXPECT_EQ(text(s, 20, 7, 1), "M") << "the first letter lies outside the redrawn frame";
    EXPECT_EQ(text(s, 20, 8, 2), "\xB3 ");
    expectText(s, 8, 26, "Output Menu", settings.HICOLOR);
    EXPECT_EQ(stored(), settingsText(settings));
}
