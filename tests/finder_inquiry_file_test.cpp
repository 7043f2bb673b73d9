// Search runs from the inquiry file: the entry columns, the run through the
// whole file without a key, the printer and disk routes, the dialogs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "finder_search_fixture.h"

namespace {

using namespace searchtest;
using testsupport::Page;
using testsupport::readFile;
using testsupport::row;
using testsupport::rowOf;
using testsupport::rowsWith;
using testsupport::rowTrim;

class InquiryFileTest : public SearchRunTest {
protected:
    InquiryFileTest() {
        settings.INMODE = 2;
        settings.OUTMODE = 3;
        writeSettings();
    }

    void inquiries(const std::string& text) { testsupport::writeFile(scratch / "dbdata" / "INQUIRY.TXT", text); }

    // One inquiry-file line: the name in columns 1-12, the number from column 15.
    static std::string entry(std::string name, const std::string& number) {
        name.resize(12, ' ');
        return name + "  " + number + "  HEADER DATA NOT READ";
    }
};

// What the disk route appends for one found message.
std::string output(std::string name, const Lines& message) {
    name.resize(12, ' ');
    return dosText(join({{"ptrktemp\\" + name}, message}));
}

TEST_F(InquiryFileTest, DiskRunWorksThroughTheWholeFileWithoutAKey) {
    // Three saved-messages files: both formats, two messages with one number,
    // a BlueWave marker above a " BBS:" line, a " BBS:" line that opens the file.
    const Lines olx = join({{"preamble"}, bbsMessage("00011", 6, "a"), bbsMessage("12   ", 5, "b"),
                            bbsMessage("00013", 4, "c"), bbsMessage("00013", 7, "d"), bbsMessage("1234", 3, "e")});
    const Lines bwMsg = areaMessage("00102", 4, "g");
    const Lines bw = join({areaMessage("00101", 5, "f"), bwMsg, {kArea + "X", "  Msg#"}, {"tail 1", "tail 2"}});
    std::string third(43, ' ');
    const Lines mixed = join({Lines{" BBS: FIRST LINE", third + "00001", "first body"},
                              Lines{kArea + "ECHO", " BBS:   00002 ANN", third + "00003", "mixed body"}});
    archive("921015.LNH", olx);
    archive("921016.BWV", bw);
    archive("MIXED.TXT", mixed);

    std::string text;
    std::string expected;
    for (int round = 0; round < 4; ++round) {
        text += entry("921015.LNH", "12   ") + "\r\n";  // a number followed by blanks
        expected += output("921015.LNH", bbsMessage("12   ", 5, "b"));
        text += entry("921015.LNH", "00013") + "\r\n";  // only the first of two
        expected += output("921015.LNH", bbsMessage("00013", 4, "c"));
        text += "\r\n";                                   // an empty line is passed over
        text += std::string(12, ' ') + "  00013\r\n";   // so is an entry without a name
        text += entry("921016.BWV", "00102") + "\r\n";
        expected += output("921016.BWV", bwMsg);
        text += entry("921016.BWV", "") .substr(0, 12) + "\r\n";  // 12 characters: 5 blanks wanted
        expected += output("921016.BWV", join({{kArea + "X", "  Msg#"}, {"tail 1", "tail 2"}}));
        text += entry("921015.LNH", "00099") + "\r\n";  // not found: nothing written
        text += entry("MIXED.TXT", "00001") + "\r\n";   // the first line is no header
        text += entry("MIXED.TXT", "00002") + "\r\n";   // format 1 wins: window line 2 is not read
        text += entry("MIXED.TXT", "00003") + "\r\n";
        expected += output("MIXED.TXT", Lines(mixed.begin() + 3, mixed.end()));
        text += entry("921015.LNH", "1234") + "\r\n";    // the last message of the file arrives whole
        expected += output("921015.LNH", bbsMessage("1234", 3, "e"));
    }
    text += entry("921016.BWV", "00101");  // the last line has no line end
    expected += output("921016.BWV", areaMessage("00101", 5, "f"));
    inquiries(text);
    keys.type("G");
    EXPECT_TRUE(run()) << "the run waited for a key";
    EXPECT_GE(keys.findFrame("End of run."), 0);
    // No output file was chosen in this run: the Output menu's default is used.
    EXPECT_EQ(readFile(scratch / "work" / "outfile.txt"), expected);
    EXPECT_FALSE(tempDirExists());
}

// Each message is one print job of the spooler, which here is a stand-in `lp`
// that files every job it is handed.
TEST_F(InquiryFileTest, PrinterRoutePrintsEachMessageAsOneJob) {
    fsys::create_directories(scratch / "bin");
    const fsys::path lp = scratch / "bin" / "lp";
    testsupport::writeFile(lp, "#!/bin/sh\n{ echo \"job $*\"; cat; } >> \"" + (scratch / "jobs").string() + "\"\n");
    fsys::permissions(lp, fsys::perms::owner_all);
    const testsupport::ScopedEnv path{"PATH", (scratch / "bin").string() + ":" + std::getenv("PATH")};
    settings.OUTMODE = 2;
    writeSettings();
    archive("921015.LNH", join({bbsMessage("00011", 5, "a"), areaMessage("00012", 4, "b")}));
    inquiries(entry("921015.LNH", "00011") + "\r\n" + entry("921015.LNH", "00099") + "\r\n" +
              entry("921015.LNH", "00012") + "\r\n");
    keys.type("G");
    EXPECT_TRUE(run());
    EXPECT_EQ(readFile(scratch / "jobs"), "job -o raw\n" + output("921015.LNH", bbsMessage("00011", 5, "a")) +
                                              "job -o raw\n" + output("921015.LNH", areaMessage("00012", 4, "b")));
    // The screen is not cleared by the printer route: the search line stays.
    const int f = keys.findFrame("End of run.");
    ASSERT_GE(f, 0);
    EXPECT_GT(rowOf(frame(static_cast<std::size_t>(f)),
                    "       Searching for file 921015.LNH   containing message number 00012"),
              0);
}

TEST_F(InquiryFileTest, ScreenRouteWaitsForAKeyAfterEachInquiry) {
    settings.OUTMODE = 1;
    writeSettings();
    archive("921015.LNH", join({bbsMessage("00011", 5, "a"), bbsMessage("00012", 4, "b")}));
    inquiries(entry("921015.LNH", "00011") + "\r\n" + entry("921015.LNH", "00012") + "\r\n");
    keys.type("G").type("k");
    ASSERT_FALSE(run());
    EXPECT_EQ(rowTrim(shown(), 1), "ptrktemp\\921015.LNH");
    EXPECT_EQ(rowTrim(shown(), 2), bbsMessage("00012", 4, "b")[0]);
    EXPECT_EQ(rowTrim(shown(), 8), "Press any key to continue.");
    EXPECT_GE(keys.findFrame(bbsMessage("00011", 5, "a")[4]), 0);
}

// The page count starts again with each message of a run: the first message
// leaves ten lines on its last page, and the second still pauses after its own
// path line and first twenty lines.
TEST_F(InquiryFileTest, ScreenRoutePagesEachMessageFromItsOwnStart) {
    settings.OUTMODE = 1;
    writeSettings();
    const Lines second = bbsMessage("00012", 25, "b");
    archive("921015.LNH", join({bbsMessage("00011", 30, "a"), second}));
    inquiries(entry("921015.LNH", "00011") + "\r\n" + entry("921015.LNH", "00012") + "\r\n");
    keys.type("G").type("1").type("k").type("2");
    ASSERT_FALSE(run()) << "the run waits at the second message's end";
    const Page& pause = frameWith("b line 20");
    EXPECT_EQ(testsupport::text(pause, 25, 10, 25), "Press any key to continue");
    EXPECT_EQ(rowTrim(pause, 1), "ptrktemp\\921015.LNH");
    for (std::size_t k = 0; k < 20; ++k) EXPECT_EQ(rowTrim(pause, static_cast<int>(k) + 2), second[k]);
    EXPECT_EQ(rowTrim(pause, 22), "");
    // The last page starts on row 1 with the line after the pause.
    for (std::size_t k = 20; k < second.size(); ++k) EXPECT_EQ(rowTrim(shown(), static_cast<int>(k) - 19), second[k]);
    EXPECT_EQ(rowTrim(shown(), 8), "Press any key to continue.");
}

TEST_F(InquiryFileTest, FileNotFoundDialogKeys) {
    archive("921015.LNH", bbsMessage("00011", 5, "a"));
    inquiries(entry("MISSING1.LNH", "00011") + "\r\n" + entry("MISSING2.LNH", "00011") + "\r\n");
    struct Case {
        std::string key;
        const char* shown;  // the line the screen then shows
    } cases[] = {
        {"Q", "There is no file named MISSING1.LNH on this disk."},  // the same entry again
        {"y", "There is no file named MISSING2.LNH on this disk."},  // the next entry
        {"\x1b", "Press G  to continue."},
        {"X", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        fresh();
        keys.type("G").key(c.key);
        const bool waiting = !run();
        EXPECT_GE(keys.findFrame("There is no file named MISSING1.LNH on this disk."), 0);
        if (!c.shown) {
            EXPECT_FALSE(waiting);
            EXPECT_LT(keys.findFrame("End of run."), 0);
            continue;
        }
        ASSERT_TRUE(waiting);
        if (c.key == "Q") {
            EXPECT_LT(keys.findFrame("MISSING2.LNH"), 0);
        }
        EXPECT_GT(rowsWith(shown(), c.shown), 0);
    }
}

// A line feed does not end an inquiry-file line, so an entry's name may hold
// one, or any other control character; or it may begin with "-" or hold a
// blank, which the unzip line would hand to the unpacker as an option (-o
// unpacks every member) or as two names. Such a name is a file the archive did
// not yield: the dialog, which shows its control characters in caret form,
// comes before the temporary directory is made or any unzip batch written, so
// the rest of the name never runs as a command of its own.
TEST_F(InquiryFileTest, EntryNamesThatCannotBeFetchedRunNothing) {
    archive("921015.LNH", bbsMessage("00011", 5, "a"));
    struct Case {
        std::string name, shown;
    };
    const std::vector<Case> cases = {
        {"A\ndel *.*", "A^Jdel *.*"},
        {"9210\t15.LNH", "9210^I15.LNH"},
        {"\x1b" "921015.LNH", "^[921015.LNH"},
        {"-o", "-o"},
        {"-O.LNH", "-O.LNH"},
        {"921015 .LNH", "921015 .LNH"},
        {" 921015.LNH", " 921015.LNH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        writeSettings();
        inquiries(entry(c.name, "00011") + "\r\n");
        const testsupport::FileContents before = testsupport::filesBelow(scratch.path());
        fresh();
        keys.type("G").type("y");  // the next entry: the end of the file
        EXPECT_TRUE(run()) << "the run waited for a key";
        testsupport::expectFilesInPlace(scratch.path(), before);
        const std::string shown = c.shown + std::string(12 - c.name.size(), ' ');  // the entry's 12 columns
        EXPECT_GE(keys.findFrame("Searching for file " + shown + " containing message number 00011"), 0);
        EXPECT_GE(keys.findFrame("There is no file named " + shown + " on this disk."), 0);
        EXPECT_GE(keys.findFrame("End of run."), 0);
        EXPECT_FALSE(fsys::exists(scratch / "work" / "zipq.bat")) << "an unzip batch was written";
        EXPECT_FALSE(fsys::exists(scratch / "ptrktemp")) << "the temporary directory was left behind";
    }
}

// A missing inquiry file is reported as such, and a key leads to the main menu.
TEST_F(InquiryFileTest, MissingInquiryFileHasItsOwnReport) {
    for (const char* dir : {"dbdata", "nowhere"}) {
        SCOPED_TRACE(dir);
        settings.DBDATAPATH = (scratch / dir).string();
        writeSettings();
        fresh();
        keys.type("G");
        keys.type("n");
        ASSERT_FALSE(run()) << "the run ended";
        const int f = keys.findFrame("The inquiry file was not found:");
        ASSERT_GE(f, 0);
        // The path may run on into the next row.
        const Page& report = frame(static_cast<std::size_t>(f));
        const std::string path = row(report, 3).substr(2) + rowTrim(report, 4);
        EXPECT_EQ(path.substr(0, path.find_last_not_of(' ') + 1), settings.DBDATAPATH + "\\INQUIRY.TXT");
        EXPECT_EQ(rowTrim(report, 8).substr(2), "Press any key to return to main menu.");
        EXPECT_LT(keys.findFrame("There is no file named"), 0);
        EXPECT_EQ(rowTrim(shown(), 3).substr(25, 9), "Main Menu");
    }
}

// The line written for one wanted message is the line the entry step reads back.
TEST(InquiryLineTest, ReadsBackAsTheNameAndNumberItWasMadeOf) {
    struct Case {
        const char *name, *number, *line;
    } cases[] = {
        {"921015.LNH", "00011", "921015.LNH    00011"},
        {"ABCDEFGH.XYZ", "12   ", "ABCDEFGH.XYZ  12   "},
        {"A.B", "    7", "A.B               7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = messages::inquiryLine(c.name, c.number);
        EXPECT_EQ(line, c.line);
        const auto entry = messages::inquiryEntry(line);
        ASSERT_TRUE(entry);
        std::string name = c.name;
        name.resize(12, ' ');
        EXPECT_EQ(entry->uniqueName, name);
        EXPECT_EQ(entry->requestedNumber, c.number);
    }
}

}  // namespace
