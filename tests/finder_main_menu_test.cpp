// The finder's restart point and main menu.
#include "finder_menus_fixture.h"

using testsupport::bgAt;
using testsupport::FrameLine;
using testsupport::readFile;

namespace {
// Plays scripted keys to the finder and checks its main menu: the text and colours drawn, the keys
// taken or refused, and the reading of the settings file. A test queues keys and calls run(),
// which comes back false with the program waiting for another key, or true once it has ended, with
// the reason in ended. The last screen is then read through shown(), and an earlier one, such as a
// refusal, is looked up by its text with findFrame().
class MainMenuTest : public menutest::MenuTest {};
}  // namespace

TEST_F(MainMenuTest, RowsColumnsTextsAndColours) {
    ASSERT_FALSE(run());
    const auto& s = shown();
    const int fg = settings.FGCOLOR, hi = settings.HICOLOR;
    struct Piece {
        int row, col;
        std::string text;
        int colour;
    };
    // Neighbouring pieces on a row meet exactly, so trailing blanks count: "off-line reader. " has
    // 17 characters from column 4, which puts PKZIP at 21 and the text after it at 26.
    const std::vector<Piece> pieces = {
        {3, 26, "Main Menu", fg},
        {4, 7, "     -----Postrak System (POSTRAK) ------    Version 2.04", fg},
        {7, 4, "This program is intended to find and print messages that were earlier", fg},
        {8, 4, "marked and saved using the (user selected) ", fg},
        {8, 47, " OLX (or OLXTD) or SLMR ", hi},
        {9, 4, "off-line reader. ", fg},
        {9, 21, "PKZIP", hi},
        {9, 26, " is used for message compression and", fg},
        {10, 4, "decompression. The ", fg},
        {10, 23, "Alpha 4 (v. 1) ", hi},
        {10, 38, " file-management system is used", fg},
        {11, 4, "for storage of message headers for convenience in preparing inquiries.", fg},
        {13, 7, "Input is currently specified to be from keyboard", hi},
        {14, 7, "Output is currently specified to be on the screen", hi},
        {16, 7, "Press I ", hi},
        {16, 15, " to select a different method for input request.", fg},
        {17, 15, " to select a different method for output.", fg},
        {18, 15, " for program documentation.", fg},
        {19, 7, "Press C ", hi},
        {19, 15, " to change initial path settings OR colors.; ", fg},
        {20, 15, " to exit the program. ", fg},
        {21, 7, "Press G ", hi},
        {21, 15, " to continue.", fg},
    };
    for (const auto& piece : pieces) expectText(s, piece.row, piece.col, piece.text, piece.colour);
    // The 64 characters cover columns 7 to 70. Offset 47 is column 54, where the 17-character date
    // begins, so the blank at column 71 shows that nothing follows it.
    const std::string credit = text(s, 5, 7, 64);
    EXPECT_EQ(credit.substr(47), "February 20, 1992");
    EXPECT_EQ(cell(s, 5, 71).ch, ' ');
}

TEST_F(MainMenuTest, FrameStandsOnRows1To23WithRow24Blank) {
    ASSERT_FALSE(run());
    const auto& s = shown();
    expectFrame(s, 1, 2, 23, 76, settings.ALARMCOLOR, FrameLine::Double);
    // 0xBA is the double vertical line of code page 437, here halfway down the left edge.
    EXPECT_EQ(glyph(s, 12, 2), 0xBA);
    EXPECT_EQ(rowTrim(s, 24), "");
    EXPECT_EQ(bgAt(s, 24, 40), settings.BGCOLOR);
    EXPECT_EQ(m.screen().visiblePage(), 1);
}

TEST_F(MainMenuTest, RefusedKeysShowTheMessageThenRedraw) {
    // The last key is a zero byte followed by a scan code. It needs the explicit length 2, because
    // a plain C string would end at the zero and give no key.
    for (auto press : {std::string("q"), std::string("\x1b"), std::string("\0;", 2)}) {
        // Three seconds let the refusal's pause run out, so that run() ends at the redrawn menu.
        keys.key(press).elapse(3);
        ASSERT_FALSE(run());
        int f = keys.findFrame("Must press I,O,D,C, X or G. Try again.");
        ASSERT_GE(f, 0);
        EXPECT_EQ(text(frame(static_cast<std::size_t>(f)), 22, 10, 38), "Must press I,O,D,C, X or G. Try again.");
        EXPECT_EQ(fgAt(frame(static_cast<std::size_t>(f)), 22, 10), settings.ALARMCOLOR);
        EXPECT_EQ(rowTrim(shown(), 22).find("Must press"), std::string::npos) << "the menu is drawn again";
    }
}

TEST_F(MainMenuTest, KeyPressedDuringTheRefusalPauseIsReadByTheNewMenu) {
    keys.type("q").elapse(0.5).type("x");
    EXPECT_TRUE(run()) << "x pressed during the pause ends the program at the redrawn menu";
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
    // The clock stands at the moment of the key: x cut the pause short instead of waiting for its
    // end.
    EXPECT_DOUBLE_EQ(keys.now(), 0.5);
}

TEST_F(MainMenuTest, XAndLowerCaseXEndAtOnce) {
    for (const char* k : {"X", "x"}) {
        keys.type(k);
        EXPECT_TRUE(run());
        // X on the Input menu's warning does show this closing text; X here leaves without it.
        EXPECT_EQ(row(shown(), 24).find("End of run."), std::string::npos);
        EXPECT_TRUE(keys.scriptEmpty());
        EXPECT_DOUBLE_EQ(keys.now(), 0) << "no pause";
    }
}

TEST_F(MainMenuTest, GAndLowerCaseGStartASearchRun) {
    for (const char* k : {"G", "g"}) {
        keys.type(k);
        ASSERT_FALSE(run());
        // The script is empty after G, so the run stops at the inquiry's first question and that
        // is the screen examined.
        EXPECT_EQ(text(shown(), 17, 8, 50), "What is unique file name to be found in zip file? ") << k;
        EXPECT_EQ(text(shown(), 3, 26, 9), "Main Menu") << "the inquiry window stands over the menu";
    }
}

TEST_F(MainMenuTest, UnknownModesLeaveTheWordsAsTheyWere) {
    settings.INMODE = 3;
    settings.OUTMODE = 4;
    writeSettings();
    ASSERT_FALSE(run());
    // The caption takes 40 characters from column 7, so its word would start at column 47; the 42
    // characters read include two blanks there.
    EXPECT_EQ(text(shown(), 13, 7, 42), "Input is currently specified to be from   ");
    EXPECT_EQ(text(shown(), 14, 7, 44), "Output is currently specified to be on the  ");
    // The output caption is 43 characters long, which makes column 50 the first place of its word.
    EXPECT_EQ(cell(shown(), 14, 50).ch, ' ');

    // Words already set stay when the stored code is unknown.
    fresh();
    p.inputWord = "keyboard";
    p.outputWord = "printer";
    run();
    EXPECT_EQ(text(shown(), 13, 7, 48), "Input is currently specified to be from keyboard");
    EXPECT_EQ(text(shown(), 14, 7, 50), "Output is currently specified to be on the printer");
}

TEST_F(MainMenuTest, SettingsFileMissingItsLastItemReportsError62) {
    // This local hides the text() helper for the rest of the test.
    std::string text = messages::settingsText(settings);
    // Cutting at the comma before the last item leaves the file one item short but still closed by
    // a line end, so reading runs out of data.
    text = text.substr(0, text.rfind(",\"MSGHEAD\"")) + "\r\n";
    testsupport::writeFile(scratch / "postrak.set", text);
    keys.type("a");  // any key but X: restart, which reports again
    ASSERT_FALSE(run());
    int f = keys.findFrame("Error number  62  was encountered.");
    ASSERT_GE(f, 0);
    EXPECT_GE(keys.findFrame("Press X to exit or any other key to continue."), 0);
    keys.type("X");
    EXPECT_TRUE(run());
    // The status stays that of the error report even though X was the key that ended the run.
    EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
}

TEST_F(MainMenuTest, MissingSettingsFileIsReportedReadably) {
    std::filesystem::remove(scratch / "postrak.set");
    keys.type(" ");
    EXPECT_TRUE(run());
    EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
    const int f = keys.findFrame("\"postrak.set\" was not found");
    ASSERT_GE(f, 0);
    // Only the first 60 characters are looked for, so a long scratch path need not fit on the
    // screen whole.
    EXPECT_GE(keys.findFrame(scratch.path().string().substr(0, 60)), 0) << "names the current directory";
    // With no settings file there are no colours to take from it, so the report stands in 7 on 0.
    EXPECT_EQ(fgAt(frame(static_cast<std::size_t>(f)), 2, 5), 7);
    EXPECT_EQ(bgAt(frame(static_cast<std::size_t>(f)), 2, 5), 0);
}

TEST_F(MainMenuTest, RestartReloadsTheSettings) {
    keys.type("q");
    ASSERT_FALSE(run());
    EXPECT_EQ(p.s, settings);
    EXPECT_GE(keys.findFrame("Must press I,O,D,C, X or G. Try again."), 0);
    // The frame's sides are at columns 2 and 76. One blank before the left side and 73 between
    // them make up the whole row, so any remnant of the refusal would show.
    EXPECT_EQ(rowTrim(shown(), 22), " \xBA" + std::string(73, ' ') + "\xBA") << "the menu drawn afresh, the refusal gone";
}
