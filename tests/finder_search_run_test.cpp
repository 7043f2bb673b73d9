// Keyboard search runs through the real interpreter and unzip tool: the unzip
// batch, the screen route's pages, the not-found report, the continuation, the
// dialogs of the error handler and the clean-up.
#include <gtest/gtest.h>

#include "finder_search_fixture.h"

namespace {

using namespace searchtest;
using testsupport::fgAt;
using testsupport::Page;
using testsupport::readFile;
using testsupport::rowOf;
using testsupport::rowsWith;
using testsupport::rowTrim;
using testsupport::text;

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
        ASSERT_FALSE(run());
        EXPECT_EQ(rowTrim(shown(), 1), "ptrktemp\\921015.LNH");
        for (std::size_t i = 0; i < c.message.size(); ++i) EXPECT_EQ(rowTrim(shown(), static_cast<int>(i) + 2), c.message[i]);
        const int after = static_cast<int>(c.message.size()) + 2;
        EXPECT_EQ(rowTrim(shown(), after), "");
        EXPECT_EQ(rowTrim(shown(), after + 1), "");
        EXPECT_EQ(rowTrim(shown(), after + 2), "Press any key to continue.");
        EXPECT_EQ(rowTrim(shown(), after + 3), "");
        EXPECT_EQ(rowTrim(shown(), after + 4), "Enter Y to find another message on this disk (or directory).");
        EXPECT_EQ(fgAt(shown(), after + 4, 1), settings.HICOLOR);
        EXPECT_EQ(fgAt(shown(), 2, 1), settings.FGCOLOR);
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
    ASSERT_FALSE(run());
    const int f = keys.findFrame("Message number 99    not found.");
    ASSERT_GE(f, 0);
    const Page& report = frame(static_cast<std::size_t>(f));
    const int reportRow = rowOf(report, "Message number 99    not found.");
    ASSERT_GT(reportRow, 0);
    ASSERT_LE(reportRow, 24);
    EXPECT_EQ(fgAt(report, reportRow, 1), settings.ALARMCOLOR);
    EXPECT_EQ(rowTrim(report, reportRow + 1), "Press any key to search for next message.");
    EXPECT_EQ(fgAt(report, reportRow + 1, 1), settings.HICOLOR);
    EXPECT_EQ(rowTrim(report, reportRow + 2), "");
    EXPECT_EQ(rowTrim(report, reportRow + 3), "Enter Y to find another message on this disk (or directory).");
    EXPECT_GE(keys.findFrame("What is unique file name to be found in zip file? "), f);
    EXPECT_EQ(rowTrim(shown(), 3).substr(25, 9), "Main Menu");
    EXPECT_FALSE(tempDirExists());
}

// The inquiry window over the main menu, its floppy hint, and a name of blanks.
TEST_F(SearchKeyboardTest, InquiryWindowAndTheFloppyHint) {
    const std::string hint = "Place floppy disk containing ZIP file in A drive.";
    for (const char* zipPath : {"A:", "a:", "A:\\", "B:"}) {
        SCOPED_TRACE(zipPath);
        settings.ZIPPATH = zipPath;
        writeSettings();
        fresh();
        keys.type("G");
        ASSERT_FALSE(run());
        EXPECT_EQ(text(shown(), 14, 5, 1), "\xDA");   // single frame, rows 14-20, columns 5-74
        EXPECT_EQ(text(shown(), 20, 74, 1), "\xD9");
        EXPECT_EQ(text(shown(), 3, 26, 9), "Main Menu");  // the main menu stays around it
        const std::string prompt = "What is unique file name to be found in zip file? ";
        EXPECT_EQ(text(shown(), 17, 8, static_cast<int>(prompt.size())), prompt);
        EXPECT_EQ(fgAt(shown(), 17, 8), settings.HICOLOR);
        const bool floppy = std::string(zipPath) == "A:" || std::string(zipPath) == "a:";
        EXPECT_EQ(text(shown(), 15, 8, static_cast<int>(hint.size())) == hint, floppy);
    }
    // Blanks alone are no name: back to a freshly drawn main menu.
    fresh();
    keys.type("G").type("   ").enter();
    ASSERT_FALSE(run());
    EXPECT_EQ(rowTrim(shown(), 17).find("What is"), std::string::npos);
    EXPECT_EQ(text(shown(), 21, 7, 8), "Press G ");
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
    ASSERT_FALSE(run());
    for (const char* wanted : {"00012", "00102"}) {
        SCOPED_TRACE(wanted);
        const std::string line = std::string("Searching for file 921015.LNH containing message number ") + wanted;
        const int f = keys.findFrame(line);
        ASSERT_GE(f, 0);
        const Page& searching = frame(static_cast<std::size_t>(f));
        EXPECT_EQ(text(searching, 12, 8, static_cast<int>(line.size())), line);
        EXPECT_EQ(fgAt(searching, 12, 8), settings.FGCOLOR);
        EXPECT_EQ(rowTrim(searching, 1), "");
        EXPECT_EQ(rowTrim(searching, 22), "");  // the continuation's empty line
        EXPECT_EQ(rowTrim(searching, 23), "Enter Y to find another message on this disk (or directory).");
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
    ASSERT_FALSE(run());
    EXPECT_EQ(readFile(scratch / "work" / "outfile.txt"),
              dosText(join({{"ptrktemp\\921015.LNH"}, bbsMessage("12   ", 4, "a"), {"ptrktemp\\921015.LNH"},
                            bbsMessage("12345", 4, "b"), {"ptrktemp\\921015.LNH"}, noNumber})));
}

TEST_F(SearchKeyboardTest, AnyKeyButYEndsTheRunWithEndOfRun) {
    archive("921015.LNH", kMessages);
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    keys.esc();
    EXPECT_TRUE(run());
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
    const int f = keys.findFrame("End of run.");
    ASSERT_GE(f, 0);
    // Written at the cursor, below the continuation's question.
    const Page& end = frame(static_cast<std::size_t>(f));
    const int r = rowOf(end, "End of run.");
    ASSERT_GT(r, 1);
    EXPECT_EQ(rowTrim(end, r - 1), "Enter Y to find another message on this disk (or directory).");
    EXPECT_EQ(fgAt(end, r - 1, 1), settings.HICOLOR);
    EXPECT_DOUBLE_EQ(keys.now(), 2) << "the end of run pauses 2 seconds";

    // A key pressed during that pause ends the program at once.
    fresh();
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    keys.type("n").elapse(0.5).type("z");
    EXPECT_TRUE(run());
    EXPECT_GE(keys.findFrame("End of run."), 0);
    EXPECT_DOUBLE_EQ(keys.now(), 0.5);
}

// The page arithmetic: 20 route lines to a page, the path line on the first.
TEST_F(SearchKeyboardTest, LongMessagesPageAfterEveryTwentyLines) {
    for (int total : {20, 21, 41}) {
        SCOPED_TRACE(total);
        const Lines msg = bbsMessage("00012", total, "p");
        archive("921015.LNH", join({bbsMessage("00011", 4, "a"), msg, bbsMessage("00013", 4, "c")}));
        keys.type("G");
        typeInquiry("921015.LNH", "00012");
        const int pages = (total - 1) / 20;  // the last line is never counted
        for (int i = 0; i < pages; ++i) keys.key(screenlib::scanKey(screenlib::scan::F1));  // F1 continues like any key
        ASSERT_FALSE(run());

        // Row 25 keeps the pause prompt once written, so the last wait (the
        // continuation's) shows it too: every other such frame is a pause.
        std::vector<std::size_t> pauses;
        for (std::size_t i = 0; i + 1 < keys.waits(); ++i)
            if (text(frame(i), 25, 10, 25) == "Press any key to continue") pauses.push_back(i);
        ASSERT_EQ(static_cast<int>(pauses.size()), pages);
        for (int pg = 0; pg < pages; ++pg) {
            const std::size_t fr = pauses[static_cast<std::size_t>(pg)];
            // The first page keeps its path line in view during the pause.
            const int first = pg == 0 ? 2 : 1;
            if (pg == 0) {
                EXPECT_EQ(rowTrim(frame(fr), 1), "ptrktemp\\921015.LNH");
            }
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(rowTrim(frame(fr), first + k), msg[static_cast<std::size_t>(pg * 20 + k)]);
            EXPECT_EQ(rowTrim(frame(fr), first + 20), "");
        }
        // The last page: the rest of the message, two empty lines, the prompt.
        const int promptRow = rowOf(shown(), "Press any key to continue.");
        ASSERT_GT(promptRow, 3);
        EXPECT_EQ(rowTrim(shown(), promptRow - 3), msg.back());
        EXPECT_EQ(rowTrim(shown(), promptRow - 2), "");
        EXPECT_EQ(rowTrim(shown(), promptRow - 1), "");
        const int left = total - pages * 20;
        for (std::size_t fr : pauses) EXPECT_EQ(fgAt(frame(fr), 25, 10), settings.HICOLOR);
        if (pages > 0) {
            EXPECT_EQ(fgAt(shown(), 1, 1), settings.FGCOLOR) << "the next page in FGCOLOR";
            EXPECT_EQ(promptRow, left + 3);  // the last page starts on row 1
            EXPECT_EQ(rowTrim(shown(), 1), msg[static_cast<std::size_t>(pages * 20)]);
            EXPECT_EQ(text(shown(), 25, 10, 25), "Press any key to continue");  // clearing leaves row 25
        } else {
            // 20 lines and the path fill rows 1 to 21; the prompt on row 24 and
            // the continuation's two lines scroll the screen up three rows.
            EXPECT_EQ(promptRow, 24 - 3);
            EXPECT_EQ(rowTrim(shown(), 1), msg[2]);
        }
        EXPECT_FALSE(tempDirExists());
        fresh();
        fsys::remove(archivePath());
    }
}

TEST_F(SearchKeyboardTest, EscAtAPagePauseEndsTheProgramAndTheNextSearchGoesOn) {
    archive("921015.LNH", join({bbsMessage("00012", 30, "p"), bbsMessage("00013", 4, "q")}));
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.esc();
    EXPECT_TRUE(run());
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
    EXPECT_LT(keys.findFrame("End of run."), 0);
    EXPECT_TRUE(fsys::exists(scratch / "ptrktemp" / "921015.LNH"));

    // The next run finds the temporary directory in place and goes on.
    fresh();
    keys.type("G");
    typeInquiry("921015.LNH", "00013");
    ASSERT_FALSE(run()) << "the run ended";
    EXPECT_EQ(rowTrim(shown(), 1), "ptrktemp\\921015.LNH");
    EXPECT_EQ(rowTrim(shown(), 2), bbsMessage("00013", 4, "q")[0]);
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
        fresh();
        keys.type("G");
        typeInquiry("MISSING.LNH", "00012");
        keys.key(c.key);
        const bool waiting = !run();
        const std::string first = "There is no file named MISSING.LNH on this disk.";
        const int dialog = keys.findFrame(first);
        ASSERT_GE(dialog, 0);
        // Texts of the dialog, written below the unzip tool's messages.
        const Page& shownDialog = frame(static_cast<std::size_t>(dialog));
        const int r = rowOf(shownDialog, first);
        ASSERT_GT(r, 0);
        EXPECT_EQ(rowTrim(shownDialog, r + 1), "Try a different disk or terminate run.");
        EXPECT_EQ(rowTrim(shownDialog, r + 2), "Press X to exit or Y to make another entry");
        EXPECT_EQ(rowTrim(shownDialog, r + 3), "Press any other key to continue search on a different disk.");
        EXPECT_EQ(fgAt(shownDialog, r, 1), settings.ALARMCOLOR);
        EXPECT_EQ(fgAt(shownDialog, r + 2, 1), settings.HICOLOR);
        if (!c.next) {
            EXPECT_FALSE(waiting);
            EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
            EXPECT_LT(keys.findFrame("End of run."), 0);
            continue;
        }
        ASSERT_TRUE(waiting);
        EXPECT_EQ(rowsWith(shown(), c.next), 1);
        // Only the other key runs the same search again and comes back to the dialog.
        int dialogs = 0;
        for (const Page& shownThen : keys.frames()) dialogs += rowsWith(shownThen, first);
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
    ASSERT_FALSE(run());
    const int found = keys.findFrame(bbsMessage("00012", 5, "b")[4]);
    ASSERT_GE(found, 0);
    EXPECT_EQ(rowTrim(frame(static_cast<std::size_t>(found)), 1), "ptrktemp\\921015.LNH");
    EXPECT_GT(rowOf(shown(), "There is no file named MISSING.LNH on this disk."), 0)
        << "the second missing file was not reported by the dialog";
    EXPECT_TRUE(tempDirExists());
}

TEST_F(SearchKeyboardTest, MissingWorkDirectoryIsReportedByNumber) {
    settings.WORKDIR = (scratch / "nowhere").string();
    writeSettings();
    archive("921015.LNH", kMessages);
    keys.type("G");
    typeInquiry("921015.LNH", "00012");
    keys.type("n");
    ASSERT_FALSE(run());
    const Page& report = frameWith("Error number  76  was encountered.");
    const int r = rowOf(report, "Error number  76  was encountered.");
    ASSERT_GT(r, 0);
    EXPECT_EQ(rowTrim(report, r + 1), "Press X to exit or any other key to continue.");
    EXPECT_EQ(rowTrim(shown(), 3).substr(25, 9), "Main Menu");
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
    EXPECT_TRUE(run()) << "the run waited for a key";
    testsupport::expectFilesInPlace(scratch.path(), before);
    EXPECT_FALSE(fsys::exists(scratch / "work" / "zipq.bat")) << "an unzip batch was written";
    const std::string report = "Error number  5  was encountered.";
    const int f = keys.findFrame(report);
    ASSERT_GE(f, 0);
    const Page& shownReport = frame(static_cast<std::size_t>(f));
    const int r = rowOf(shownReport, report, 2);  // with the line above it
    ASSERT_GT(r, 1);
    EXPECT_EQ(rowTrim(shownReport, r - 1), "The settings item ZIPNAME in \"postrak.set\" holds a control character.");
    EXPECT_EQ(rowTrim(shownReport, r + 1), "Press X to exit or any other key to continue.");
    EXPECT_LT(keys.findFrame("Main Menu"), 0);
}

// Names that are not one plain name never make the search read or the clean-up
// delete anything: such a name is a file the archive did not yield. "-o" would
// reach the unpacker as its option and unpack every member; a blank would make
// two names of one.
TEST_F(SearchKeyboardTest, UnsafeNamesDeleteNothing) {
    archive("921015.LNH", kMessages);
    const std::string victim = dosText(bbsMessage("00012", 4, "v"));
    testsupport::writeFile(scratch / "VICTIM.TXT", victim);
    testsupport::writeFile(scratch / "*.TXT", victim);
    fsys::create_directories(scratch / "ptrktemp" / "SUB");
    testsupport::writeFile(scratch / "ptrktemp" / "SUB" / "X.LNH", victim);
    for (const char* name : {"..\\VICTIM.TXT", "../VICTIM.TXT", "..\\*.TXT", "SUB\\X.LNH", "..\\ptrktemp\\SUB\\X.LNH",
                             "-o", "X.LNH *.TXT"}) {
        SCOPED_TRACE(name);
        fresh();
        keys.type("G");
        typeInquiry(name, "00012");
        keys.type("n");  // ends the run at the continuation, or at a dialog it continues
        keys.type("x");
        run();
        EXPECT_GE(keys.findFrame(std::string("There is no file named ") + name + " on this disk."), 0);
        EXPECT_LT(keys.findFrame("ptrktemp\\.."), 0) << "nothing outside the directory is shown";
        EXPECT_EQ(readFile(scratch / "VICTIM.TXT"), victim);
        EXPECT_EQ(readFile(scratch / "*.TXT"), victim);
        EXPECT_EQ(readFile(scratch / "ptrktemp" / "SUB" / "X.LNH"), victim);
        EXPECT_TRUE(fsys::exists(scratch / "postrak.set"));
    }
}

}  // namespace
