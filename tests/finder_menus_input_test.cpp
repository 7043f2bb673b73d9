// The Input menu and its inquiry-file warning.
#include "finder_menus_fixture.h"

using messages::settingsText;

namespace {
// Checks how the Input menu changes the source of inquiries and when that choice is saved. K is
// stored at once, but F first shows a warning: X there ends the run with the file untouched, and
// another key stores the choice and returns to the main menu. The tests compare the settings file
// with an expected copy and read the source back from row 13 of the main menu.
class InputMenuTest : public menutest::MenuTest {
protected:
    // Row 13 of the main menu, without the frame.
    std::string inputLine() {
        std::string t = text(shown(), 13, 7, 69);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};
}  // namespace

TEST_F(InputMenuTest, KAndFStoreTheInputSource) {
    struct Case {
        const char* keys;
        float before, after;
        const char* word;
    };
    // Each case starts from the opposite source, so a run that stored nothing would fail. The F
    // cases carry one key more, to answer the warning.
    const Case cases[] = {
        {"IK", 2, 1, "keyboard"}, {"ik", 2, 1, "keyboard"},         {"IFn", 1, 2, "disk file"},
        {"if\r", 1, 2, "disk file"}, {"IF\x1b", 1, 2, "disk file"},
    };
    for (const Case& c : cases) {
        settings.INMODE = c.before;
        writeSettings();
        keys.type(c.keys);
        ASSERT_FALSE(run()) << c.keys;
        messages::Settings want = settings;
        want.INMODE = c.after;
        EXPECT_EQ(stored(), settingsText(want)) << c.keys;
        EXPECT_EQ(inputLine(), std::string("Input is currently specified to be from ") + c.word);
    }
}

TEST_F(InputMenuTest, InquiryFileWarning) {
    keys.type("IF");
    ASSERT_FALSE(run());
    const auto& s = shown();
    const int hi = settings.HICOLOR, fg = settings.FGCOLOR, alarm = settings.ALARMCOLOR;
    expectFrame(s, 15, 13, 23, 72, alarm);
    EXPECT_EQ(glyph(s, 8, 8), 0xDA) << "the Input menu stays above it";
    expectText(s, 16, 16, "Warning:", alarm);
    expectText(s, 17, 16, "Inquiry will be from a disk file. Alpha 4 should", fg);
    expectText(s, 18, 16, "be run first using Alt-F4 and the ", fg);
    // This part is 34 characters long with its closing blank, so the script name starts at 16 + 34
    // = 50 and the next text at 58.
    expectText(s, 18, 50, "find1_21", hi);
    expectText(s, 18, 58, " script", fg);
    expectText(s, 19, 16, "command to set up this file. See documentation ", fg);
    expectText(s, 20, 16, "for further instructions.", fg);
    expectText(s, 21, 16, "Press X to exit (to build inquiry file.) or any", hi);
    expectText(s, 22, 16, "other key to return to main menu.", hi);
}

TEST_F(InputMenuTest, ScriptNameFollowsTheEndOfTheDatabaseName) {
    struct Case {
        const char* dbName;
        const char* script;
    };
    // The last three characters decide: "1) " gives find1_21. A missing or doubled closing blank,
    // another version digit or an empty name gives find1_20.
    const Case cases[] = {
        {"Alpha 4 (v. 1) ", "find1_21"}, {"1) ", "find1_21"},  {"Alpha 4 (v. 1)", "find1_20"},
        {"Alpha 4 (v. 2) ", "find1_20"}, {"x1)  ", "find1_20"}, {"", "find1_20"},
    };
    for (const Case& c : cases) {
        settings.DBNAME = c.dbName;
        writeSettings();
        keys.type("IF");
        ASSERT_FALSE(run());
        EXPECT_EQ(text(shown(), 18, 50, 8), c.script) << '"' << c.dbName << '"';
    }
}

TEST_F(InputMenuTest, XOnTheWarningEndsTheRunWithoutSaving) {
    for (const char* x : {"X", "x"}) {
        const std::string before = stored();
        keys.type(std::string("IF") + x);
        EXPECT_TRUE(run());
        EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
        // The file still holds the old source because the choice is saved after the warning has
        // been answered, not when F is pressed.
        EXPECT_EQ(stored(), before);
        EXPECT_NE(keys.findFrame("End of run."), -1);
        // The next start shows the input source stored before.
        keys.type("");
        ASSERT_FALSE(run());
        EXPECT_EQ(inputLine(), "Input is currently specified to be from keyboard");
    }
}

TEST_F(InputMenuTest, RefusedKeyShowsTheMessageThenTheMenuAgain) {
    const std::string before = stored();
    keys.type("Iq").elapse(3);
    ASSERT_FALSE(run());
    const auto& refused = frameWith("Must press  K or F.  Try again.");
    expectText(refused, 14, 10, "Must press  K or F.  Try again.", settings.ALARMCOLOR);
    EXPECT_EQ(rowTrim(shown(), 14).find("Must press"), std::string::npos) << "the frame paints over it";
    expectText(shown(), 9, 30, "Input Menu", settings.HICOLOR);
    EXPECT_EQ(stored(), before);
    // A key pressed during the refusal's pause is the redrawn menu's first key.
    settings.INMODE = 2;
    writeSettings();
    keys.type("I\x01").elapse(0.5).type("K");
    ASSERT_FALSE(run());
    // The clock runs on from the 3 seconds of the first run, and K came 0.5 later, ending the
    // pause early.
    EXPECT_DOUBLE_EQ(keys.now(), 3.5);
    // The file held 2 before this run, so a 1 shows that K reached the redrawn menu.
    EXPECT_EQ(p.s.INMODE, 1);
}
