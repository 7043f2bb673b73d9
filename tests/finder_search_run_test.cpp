// Keyboard search runs through the real interpreter and unzip tool: the unzip
// batch, the screen route's pages, the not-found report, the continuation, the
// dialogs of the error handler and the clean-up.
#include <gtest/gtest.h>

#include "finder_search_fixture.h"

namespace {

using namespace searchtest;
using testsupport::readFile;
using testsupport::textAt;

class SearchKeyboardTest : public SearchRunTest {};

const Lines kMessages = join({{"saved by the reader", ""}, bbsMessage("00011", 6, "a"), bbsMessage("00012", 5, "b"),
                              bbsMessage("00013", 4, "e"), areaMessage("00101", 4, "c"), areaMessage("00102", 4, "d"),
                              areaMessage("00103", 4, "f")});

TEST_F(SearchKeyboardTest, FoundMessageOfEitherFormatIsShownFromRowOne) {
    struct Case {
        const char* number;
        Lines message;
    } cases[] = {{"00012", bbsMessage("00012", 5, "b")}, {"00102", areaMessage("00102", 4, "d")}};
    archive("921015.LNH", kMessages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        keys.type("G");
        typeInquiry("921015.LNH", c.number);
        ASSERT_TRUE(runUntilWait());
        EXPECT_EQ(rowAt(1), "ptrktemp\\921015.LNH");
        for (std::size_t i = 0; i < c.message.size(); ++i) EXPECT_EQ(rowAt(static_cast<int>(i) + 2), c.message[i]);
        const int after = static_cast<int>(c.message.size()) + 2;
        EXPECT_EQ(rowAt(after), "");
        EXPECT_EQ(rowAt(after + 1), "");
        EXPECT_EQ(rowAt(after + 2), "Press any key to continue.");
        EXPECT_EQ(rowAt(after + 3), "");
        EXPECT_EQ(rowAt(after + 4), "Enter Y to find another message on this disk (or directory).");
        EXPECT_EQ(m.screen().cell(after + 4, 1).fg(), settings.HICOLOR);
        EXPECT_EQ(m.screen().cell(2, 1).fg(), settings.FGCOLOR);
        // The clean-up removed the extracted file and the temporary directory.
        EXPECT_FALSE(tempDirExists());
    }
    const std::string expected = settings.PACKERPATH + "\\pkunzip " + settings.ZIPPATH +
                                 "MSGS.ZIP ptrktemp\\  921015.LNH -o \r\n";
    EXPECT_EQ(readFile(scratch / "work" / "zipq.bat"), expected);
}

TEST_F(SearchKeyboardTest, NotFoundReportAndTheContinuation) {
    archive("921015.LNH", kMessages);
    // Y draws the inquiry window again; an empty name there leads to the main menu.
    keys.type("G");
    typeInquiry("921015.LNH", "99");
    keys.type("y").enter();
    ASSERT_TRUE(runUntilWait());
    const int f = keys.findFrame("Message number 99    not found.");
    ASSERT_GE(f, 0);
    const auto fr = static_cast<std::size_t>(f);
    int reportRow = 0;
    for (int r = 1; r <= 24 && !reportRow; ++r)
        if (frameRowTrim(fr, r) == "Message number 99    not found.") reportRow = r;
    ASSERT_GT(reportRow, 0);
    EXPECT_EQ(keys.frames()[fr][reportRow - 1][0].fg(), settings.ALARMCOLOR);
    EXPECT_EQ(frameRowTrim(fr, reportRow + 1), "Press any key to search for next message.");
    EXPECT_EQ(keys.frames()[fr][reportRow][0].fg(), settings.HICOLOR);
    EXPECT_EQ(frameRowTrim(fr, reportRow + 2), "");
    EXPECT_EQ(frameRowTrim(fr, reportRow + 3), "Enter Y to find another message on this disk (or directory).");
    EXPECT_GE(keys.findFrame("What is unique file name to be found in zip file? "), f);
    EXPECT_EQ(rowAt(3).substr(25, 9), "Main Menu");
    EXPECT_FALSE(tempDirExists());
}

// The inquiry window over the main menu, its floppy hint, and a name of blanks.
TEST_F(SearchKeyboardTest, InquiryWindowAndTheFloppyHint) {
    const std::string hint = "Place floppy disk containing ZIP file in A drive.";
    for (const char* zipPath : {"A:", "a:", "A:\\", "B:"}) {
        SCOPED_TRACE(zipPath);
        settings.ZIPPATH = zipPath;
        writeSettings();
        keys = screenlib::ScriptedBackend();
        keys.type("G");
        ASSERT_TRUE(runUntilWait());
        EXPECT_EQ(textAt(m.screen(), 14, 5, 1), "\xDA");   // single frame, rows 14-20, columns 5-74
        EXPECT_EQ(textAt(m.screen(), 20, 74, 1), "\xD9");
        EXPECT_EQ(textAt(m.screen(), 3, 26, 9), "Main Menu");  // the main menu stays around it
        const std::string prompt = "What is unique file name to be found in zip file? ";
        EXPECT_EQ(textAt(m.screen(), 17, 8, static_cast<int>(prompt.size())), prompt);
        EXPECT_EQ(m.screen().cell(17, 8).fg(), settings.HICOLOR);
        const bool floppy = std::string(zipPath) == "A:" || std::string(zipPath) == "a:";
        EXPECT_EQ(textAt(m.screen(), 15, 8, static_cast<int>(hint.size())) == hint, floppy);
    }
    // Blanks alone are no name: back to a freshly drawn main menu.
    keys = screenlib::ScriptedBackend();
    keys.type("G").type("   ").enter();
    ASSERT_TRUE(runUntilWait());
    EXPECT_EQ(rowAt(17).find("What is"), std::string::npos);
    EXPECT_EQ(textAt(m.screen(), 21, 7, 8), "Press G ");
}

// With an interpreter that writes nothing, the rows stand where they are put:
// the search line on row 12 from column 8, the cursor on row 22.
TEST_F(SearchKeyboardTest, SearchLineOnRowTwelveAndTheCursorOnRowTwentyTwo) {
    settings.OUTMODE = 3;
    writeSettings();
    archive("921015.LNH", kMessages);
    const fsys::path quiet = scratch / "quiet-unzip";
    testsupport::writeFile(quiet, "#!/bin/sh\ncp stage/921015.LNH ptrktemp/\n");
    fsys::permissions(quiet, fsys::perms::owner_all);
    env.set("COMSPEC", quiet.string());
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.type("y");
    typeInquiry("921015.LNH", "00102");
    ASSERT_TRUE(runUntilWait());
    for (const char* wanted : {"00012", "00102"}) {
        SCOPED_TRACE(wanted);
        const std::string line = std::string("Searching for file 921015.LNH containing message number ") + wanted;
        int f = -1;
        for (std::size_t i = 0; i < keys.waits(); ++i)
            if (keys.frameRow(i, 12).substr(7, line.size()) == line) f = static_cast<int>(i);
        ASSERT_GE(f, 0);
        const auto fr = static_cast<std::size_t>(f);
        EXPECT_EQ(keys.frames()[fr][11][7].fg(), settings.FGCOLOR);
        EXPECT_EQ(frameRowTrim(fr, 1), "");
        EXPECT_EQ(frameRowTrim(fr, 22), "");  // the continuation's empty line
        EXPECT_EQ(frameRowTrim(fr, 23), "Enter Y to find another message on this disk (or directory).");
    }
}

// The typed number is laid over 5 blanks: shorter leaves blanks, longer is cut.
TEST_F(SearchKeyboardTest, RequestedNumberTypedAtTheKeyboard) {
    settings.OUTMODE = 3;
    writeSettings();
    const Lines noNumber = {"---------- n", " BBS: THE BOARD", " Date: 10-15-92", "n line 4"};
    archive("921015.LNH", join({bbsMessage("  12 ", 4, "x"), bbsMessage("12   ", 4, "a"), bbsMessage("12345", 4, "b"),
                                noNumber, bbsMessage("00013", 4, "c")}));
    keys.type("G");
    for (const char* typed : {"12", "1234567", ""}) {
        typeInquiry("921015.LNH", typed);
        keys.type("y");
    }
    keys.enter();  // no name: back to the main menu
    ASSERT_TRUE(runUntilWait());
    EXPECT_EQ(readFile(scratch / "work" / "outfile.txt"),
              dosText(join({{"ptrktemp\\921015.LNH"}, bbsMessage("12   ", 4, "a"), {"ptrktemp\\921015.LNH"},
                            bbsMessage("12345", 4, "b"), {"ptrktemp\\921015.LNH"}, noNumber})));
}

TEST_F(SearchKeyboardTest, AnyKeyButYEndsTheRunWithEndOfRun) {
    archive("921015.LNH", kMessages);
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    keys.esc();
    EXPECT_FALSE(runUntilWait());
    const int f = keys.findFrame("End of run.");
    ASSERT_GE(f, 0);
    // Written at the cursor, below the continuation's question.
    int r = 1;
    while (r < 24 && frameRowTrim(static_cast<std::size_t>(f), r) != "End of run.") ++r;
    EXPECT_EQ(frameRowTrim(static_cast<std::size_t>(f), r - 1),
              "Enter Y to find another message on this disk (or directory).");
    EXPECT_EQ(keys.frames()[static_cast<std::size_t>(f)][r - 1][0].fg(), settings.HICOLOR);
    EXPECT_DOUBLE_EQ(keys.now(), 2) << "the end of run pauses 2 seconds";

    // A key pressed during that pause ends the program at once.
    keys = screenlib::ScriptedBackend();
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    keys.type("n").elapse(0.5).type("z");
    EXPECT_FALSE(runAfresh());
    EXPECT_GE(keys.findFrame("End of run."), 0);
    EXPECT_DOUBLE_EQ(keys.now(), 0.5);
}

// The page arithmetic: 20 route lines to a page, the path line on the first.
TEST_F(SearchKeyboardTest, LongMessagesPageAfterEveryTwentyLines) {
    for (int total : {20, 21, 41}) {
        SCOPED_TRACE(total);
        const Lines msg = bbsMessage("00012", total, "p");
        archive("921015.LNH", join({bbsMessage("00011", 4, "a"), msg, bbsMessage("00013", 4, "c")}));
        m.locate(25, 1);
        m.print(std::string(79, ' '));  // row 25 keeps what the last run wrote there
        keys.type("G");
        typeInquiry("921015.LNH", "00012");
        const int pages = (total - 1) / 20;  // the last line is never counted
        for (int i = 0; i < pages; ++i) keys.key(screenlib::scanKey(screenlib::scan::F1));  // F1 continues like any key
        ASSERT_TRUE(runUntilWait());

        // Row 25 keeps the pause prompt once written, so the last wait (the
        // continuation's) shows it too: every other such frame is a pause.
        std::vector<std::size_t> pauses;
        for (std::size_t i = 0; i + 1 < keys.waits(); ++i)
            if (keys.frameRow(i, 25).substr(9, 25) == "Press any key to continue") pauses.push_back(i);
        ASSERT_EQ(static_cast<int>(pauses.size()), pages);
        for (int pg = 0; pg < pages; ++pg) {
            const std::size_t fr = pauses[static_cast<std::size_t>(pg)];
            // The first page keeps its path line in view during the pause.
            const int first = pg == 0 ? 2 : 1;
            if (pg == 0) {
                EXPECT_EQ(frameRowTrim(fr, 1), "ptrktemp\\921015.LNH");
            }
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(frameRowTrim(fr, first + k), msg[static_cast<std::size_t>(pg * 20 + k)]);
            EXPECT_EQ(frameRowTrim(fr, first + 20), "");
        }
        // The last page: the rest of the message, two empty lines, the prompt.
        int promptRow = 0;
        for (int r = 1; r <= 24; ++r)
            if (rowAt(r) == "Press any key to continue.") promptRow = r;
        ASSERT_GT(promptRow, 3);
        EXPECT_EQ(rowAt(promptRow - 3), msg.back());
        EXPECT_EQ(rowAt(promptRow - 2), "");
        EXPECT_EQ(rowAt(promptRow - 1), "");
        const int left = total - pages * 20;
        for (std::size_t fr : pauses) EXPECT_EQ(keys.frames()[fr][24][9].fg(), settings.HICOLOR);
        if (pages > 0) {
            EXPECT_EQ(m.screen().cell(1, 1).fg(), settings.FGCOLOR) << "the next page in FGCOLOR";
            EXPECT_EQ(promptRow, left + 3);  // the last page starts on row 1
            EXPECT_EQ(rowAt(1), msg[static_cast<std::size_t>(pages * 20)]);
            EXPECT_EQ(textAt(m.screen(), 25, 10, 25), "Press any key to continue");  // clearing leaves row 25
        } else {
            // 20 lines and the path fill rows 1 to 21; the prompt on row 24 and
            // the continuation's two lines scroll the screen up three rows.
            EXPECT_EQ(promptRow, 24 - 3);
            EXPECT_EQ(rowAt(1), msg[2]);
        }
        EXPECT_FALSE(tempDirExists());
        keys = screenlib::ScriptedBackend();
        fsys::remove(archivePath());
    }
}

TEST_F(SearchKeyboardTest, EscAtAPagePauseEndsTheProgramAndTheNextSearchGoesOn) {
    archive("921015.LNH", join({bbsMessage("00012", 30, "p"), bbsMessage("00013", 4, "q")}));
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.esc();
    EXPECT_FALSE(runUntilWait());
    EXPECT_LT(keys.findFrame("End of run."), 0);
    EXPECT_TRUE(fsys::exists(scratch / "ptrktemp" / "921015.LNH"));

    // The next run finds the temporary directory in place and goes on.
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    ASSERT_TRUE(runAfresh()) << "the run ended";
    EXPECT_EQ(rowAt(1), "ptrktemp\\921015.LNH");
    EXPECT_EQ(rowAt(2), bbsMessage("00013", 4, "q")[0]);
    EXPECT_FALSE(tempDirExists());
}

// The file-not-found dialog, with the keyboard as the source.
TEST_F(SearchKeyboardTest, FileNotFoundDialogAndItsKeys) {
    archive("921015.LNH", kMessages);
    struct Case {
        std::string key;
        const char* next;  // what the screen shows once the key acted
    } cases[] = {
        {"\x1b", "Main Menu"},
        {"y", "What is unique file name to be found in zip file? "},
        {"Q", "There is no file named MISSING.LNH on this disk."},
        {"x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        keys = screenlib::ScriptedBackend();
        keys.type("G");
        typeInquiry("MISSING.LNH", "00012");
        keys.key(c.key);
        const bool waiting = runAfresh();
        const std::string first = "There is no file named MISSING.LNH on this disk.";
        const int dialog = keys.findFrame(first);
        ASSERT_GE(dialog, 0);
        // Texts of the dialog, written below the unzip tool's messages.
        const auto fr = static_cast<std::size_t>(dialog);
        int r = 1;
        while (r < 24 && frameRowTrim(fr, r) != first) ++r;
        EXPECT_EQ(frameRowTrim(fr, r + 1), "Try a different disk or terminate run.");
        EXPECT_EQ(frameRowTrim(fr, r + 2), "Press X to exit or Y to make another entry");
        EXPECT_EQ(frameRowTrim(fr, r + 3), "Press any other key to continue search on a different disk.");
        EXPECT_EQ(keys.frames()[fr][r - 1][0].fg(), settings.ALARMCOLOR);
        EXPECT_EQ(keys.frames()[fr][r + 1][0].fg(), settings.HICOLOR);
        if (!c.next) {
            EXPECT_FALSE(waiting);
            EXPECT_LT(keys.findFrame("End of run."), 0);
            continue;
        }
        ASSERT_TRUE(waiting);
        int hits = 0;
        for (int row = 1; row <= 25; ++row)
            if (rowAt(row).find(c.next) != std::string::npos) ++hits;
        EXPECT_EQ(hits, 1);
        // Only the other key runs the same search again and comes back to the dialog.
        int dialogs = 0;
        for (std::size_t i = 0; i < keys.waits(); ++i)
            for (int row = 1; row <= 24; ++row)
                if (frameRowTrim(i, row) == first) ++dialogs;
        EXPECT_EQ(dialogs, c.key == "Q" ? 2 : 1);
    }
}

// After Esc in the dialog, a search from the main menu passes over the
// temporary directory that the failed one left, and a later missing file
// comes to the dialog again.
TEST_F(SearchKeyboardTest, AfterEscTheNextSearchWorksAndErrorsReachTheHandlerAgain) {
    archive("921015.LNH", kMessages);
    keys.type("G");
    typeInquiry("MISSING.LNH", "00012");
    keys.esc().type("G");
    typeInquiry("921015.LNH", "00012");
    keys.type("y");
    typeInquiry("MISSING.LNH", "00013");
    ASSERT_TRUE(runUntilWait());
    const int found = keys.findFrame(bbsMessage("00012", 5, "b")[4]);
    ASSERT_GE(found, 0);
    EXPECT_EQ(frameRowTrim(static_cast<std::size_t>(found), 1), "ptrktemp\\921015.LNH");
    bool dialog = false;
    for (int r = 1; r <= 24; ++r) dialog = dialog || rowAt(r) == "There is no file named MISSING.LNH on this disk.";
    EXPECT_TRUE(dialog) << "the second missing file was not reported by the dialog";
    EXPECT_TRUE(tempDirExists());
}

TEST_F(SearchKeyboardTest, MissingWorkDirectoryIsReportedByNumber) {
    settings.WORKDIR = (scratch / "nowhere").string();
    writeSettings();
    archive("921015.LNH", kMessages);
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.type("n");
    ASSERT_TRUE(runUntilWait());
    const int f = keys.findFrame("Error number  76  was encountered.");
    ASSERT_GE(f, 0);
    int r = 1;
    while (r < 25 && frameRowTrim(static_cast<std::size_t>(f), r) != "Error number  76  was encountered.") ++r;
    EXPECT_EQ(frameRowTrim(static_cast<std::size_t>(f), r + 1), "Press X to exit or any other key to continue.");
    EXPECT_EQ(rowAt(3).substr(25, 9), "Main Menu");
}

// A quoted settings item is read byte for byte, line ends included. One that
// holds a control character is refused, with its name, when the settings are
// loaded: no part of it ever reaches the unzip batch as a command of its own.
TEST_F(SearchKeyboardTest, SettingsItemWithLineEndsIsRefusedAtTheLoad) {
    archive("921015.LNH", kMessages);
    settings.ZIPNAME = "MSGS.ZIP\r\ndel *.*\r\nrem ";
    writeSettings();
    ASSERT_NE(readFile(scratch / "postrak.set").find("\"MSGS.ZIP\r\ndel *.*\r\nrem \""), std::string::npos);
    const testsupport::FileContents before = testsupport::filesBelow(scratch.path());
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.type("x");
    EXPECT_FALSE(runUntilWait()) << "the run waited for a key";
    testsupport::expectFilesInPlace(scratch.path(), before);
    EXPECT_FALSE(fsys::exists(scratch / "work" / "zipq.bat")) << "an unzip batch was written";
    const std::string report = "Error number  5  was encountered.";
    const int f = keys.findFrame(report);
    ASSERT_GE(f, 0);
    const auto fr = static_cast<std::size_t>(f);
    int r = 2;
    while (r < 24 && frameRowTrim(fr, r) != report) ++r;
    EXPECT_EQ(frameRowTrim(fr, r - 1), "The settings item ZIPNAME in \"postrak.set\" holds a control character.");
    EXPECT_EQ(frameRowTrim(fr, r + 1), "Press X to exit or any other key to continue.");
    EXPECT_LT(keys.findFrame("Main Menu"), 0);
}

// Names that are not one plain name never make the search read or the clean-up
// delete anything: such a name is a file the archive did not yield.
TEST_F(SearchKeyboardTest, UnsafeNamesDeleteNothing) {
    archive("921015.LNH", kMessages);
    const std::string victim = dosText(bbsMessage("00012", 4, "v"));
    testsupport::writeFile(scratch / "VICTIM.TXT", victim);
    testsupport::writeFile(scratch / "*.TXT", victim);
    fsys::create_directories(scratch / "ptrktemp" / "SUB");
    testsupport::writeFile(scratch / "ptrktemp" / "SUB" / "X.LNH", victim);
    for (const char* name : {"..\\VICTIM.TXT", "../VICTIM.TXT", "..\\*.TXT", "SUB\\X.LNH", "..\\ptrktemp\\SUB\\X.LNH"}) {
        SCOPED_TRACE(name);
        keys = screenlib::ScriptedBackend();
        keys.type("G");
        typeInquiry(name, "00012");
        keys.type("n");  // ends the run at the continuation, or at a dialog it continues
        keys.type("x");
        runAfresh();
        EXPECT_GE(keys.findFrame(std::string("There is no file named ") + name + " on this disk."), 0);
        EXPECT_LT(keys.findFrame("ptrktemp\\.."), 0) << "nothing outside the directory is shown";
        EXPECT_EQ(readFile(scratch / "VICTIM.TXT"), victim);
        EXPECT_EQ(readFile(scratch / "*.TXT"), victim);
        EXPECT_EQ(readFile(scratch / "ptrktemp" / "SUB" / "X.LNH"), victim);
        EXPECT_TRUE(fsys::exists(scratch / "postrak.set"));
    }
}

}  // namespace
