// The Change menu: the colour editor, the ten path screens and the reader screen.
#include <filesystem>

#include "finder_menus_fixture.h"
#include "screenlib/host/replacement.h"

using messages::settingsText;

namespace {

// Drives the Change menu through scripted keys and compares both the screens and the rewritten
// settings file. C leads to the colour editor and P through ten path screens to the reader screen,
// where A accepts and brings back the main menu. The constructor writes known settings first; a
// test then copies them, alters the fields it expects to change and compares the whole file with
// that copy, so an unwanted change to another field is caught too.
class ChangeMenuTest : public menutest::MenuTest {
protected:
    // Short values, so that every caption row holds its whole text: the work
    // area's short paths (work, dbdata) and names (MSGS.ZIP, INQUIRY.TXT,
    // MSGHEAD), the other places on drives.
    ChangeMenuTest() {
        useShortPaths();
        settings.ZIPPATH = "A:";
        settings.PACKERPATH = "C:\\PK";
        settings.READERPATH = "C:\\OLX";
        settings.SAVEDFILE = "C:\\OLX\\SAVED.TXT";
        settings.DBPROGPATH = "C:\\A4";
        // The finder works from the file, so the fields set above must be written out before a
        // test calls run().
        writeSettings();
    }
    // Enter on all ten path screens.
    void tenEnters() {
        for (int i = 0; i < 10; ++i) keys.enter();
    }
};

}  // namespace

TEST_F(ChangeMenuTest, RefusedKeyNamesTheKeysThenTheMenuAgain) {
    // C opens the Change menu and z is the key it refuses; the three seconds carry the run past
    // the pause.
    keys.type("Cz").elapse(3);
    ASSERT_FALSE(run());
    // The message covers the key line under it up to the frame, which stays.
    const std::string message = "Must press C or P. Try again.";
    const menutest::Page& refusal = frameWith(message);
    // The message has 29 characters, so 63 - 9 - 29 = 25 blanks fill it up to 54. That covers
    // columns 10 to 63 and stops just short of the frame at 64.
    expectText(refusal, 12, 10, message + std::string(63 - 9 - message.size(), ' '), settings.ALARMCOLOR);
    EXPECT_EQ(glyph(refusal, 12, 64), 0xB3) << "the frame's right edge";
    EXPECT_EQ(text(refusal, 12, 9, 1), " ");
    EXPECT_EQ(text(shown(), 12, 10, 29).find("Must"), std::string::npos) << "the frame paints over it";
    expectText(shown(), 9, 30, "Change Menu", settings.HICOLOR);
    // A refused key must not cause a save.
    EXPECT_EQ(stored(), settingsText(settings));
}

TEST_F(ChangeMenuTest, ColourEditorResultIsStoredAndTheMainMenuRedrawnInIt) {
    keys.type("CC");
    ASSERT_FALSE(run());
    EXPECT_EQ(m.screen().visiblePage(), 0) << "the editor's window is on page 0";
    EXPECT_EQ(text(shown(), 12, 12, 17), "This is color for");

    // In the editor f, b and A act on the foreground, background and alarm colours, and q leaves
    // it. The highlight colour is not touched, so it must come back unchanged in the file.
    keys.type("cc").type("ffbAA").type("q");
    ASSERT_FALSE(run());
    messages::Settings want = settings;
    want.FGCOLOR = 9;
    want.BGCOLOR = 2;
    want.ALARMCOLOR = 14;
    EXPECT_EQ(stored(), settingsText(want));
    const auto& s = shown();
    // The editor worked on page 0; the main menu must be back on its own page.
    EXPECT_EQ(m.screen().visiblePage(), 1);
    EXPECT_EQ(cell(s, 3, 26).fg(), 9);
    EXPECT_EQ(cell(s, 3, 26).bg(), 2);
    EXPECT_EQ(cell(s, 1, 2).fg(), 14) << "the main frame in the new alarm colour";

    // Leaving at once rewrites the same values and still redraws.
    writeSettings();
    keys.type("CC").key(screenlib::scanKey(screenlib::scan::Up));
    ASSERT_FALSE(run());
    EXPECT_EQ(stored(), settingsText(settings));
    // Frame 0 is the main menu as this run first drew it, before the editor was opened.
    EXPECT_TRUE(sameMainMenu(shown(), frame(0)));
}

TEST_F(ChangeMenuTest, TenPathScreensInOrderWithEnterKeepingEveryValue) {
    struct Screen {
        std::vector<std::string> rows;  // rows 10, 11, 12 as shown
        int promptRow;
        std::string prompt;
    };
    const std::string path = "What is new path (Press Enter for no change)? ";
    const std::string name = "What is new file name (Press Enter for no change)? ";
    // These are the expected texts with the constructor's values filled in. Screen 3 has its
    // prompt on row 14, the other nine on row 13.
    const std::vector<Screen> screens = {
        {{"The indicated path to the ZIP file", "containing compressed messages is  A:", "Examples:  A:  or  C:\\postrak\\"}, 13, path},
        {{"File name of the compacted messages in A:", "is MSGS.ZIP", ""}, 13, name},
        {{"The indicated path for work directory", "containing Postrak System programs", "and files is work"}, 14, path},
        {{"The indicated path to the file compression/decompression", "program is  C:\\PK", ""}, 13, path},
        {{"The file name for input of inquiry", "from a disk file is  INQUIRY.TXT", ""}, 13, name},
        {{"The indicated path for the off-line reader", "system is C:\\OLX", ""}, 13, path},
        {{"The indicated path and file name for saved", "messages is C:\\OLX\\SAVED.TXT", ""}, 13,
         "What is new path and file name (Press Enter for no change)? "},
        {{"The indicated path for the file-management", "system program is C:\\A4", ""}, 13, path},
        {{"The indicated path for file-management", "system data files is dbdata", ""}, 13, path},
        {{"The indicated name for message-header files stored in", "the file-management system MSGHEAD", ""}, 13,
         "What is new name (Press Enter for no change)? "},
    };
    keys.type("CP");
    tenEnters();
    keys.type("A");
    ASSERT_FALSE(run());
    EXPECT_EQ(stored(), settingsText(settings)) << "the same values written again";
    // Waits: the main menu, the Change menu, screens 1 to 10, the reader screen, the main menu.
    ASSERT_EQ(keys.waits(), 14u);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Frames 0 and 1 are the main menu and the Change menu, so screen 1 is frame 2 and screen
        // 10 is frame 11.
        const auto& f = frame(2 + i);
        expectFrame(f, 8, 8, 15, 74, settings.HICOLOR);
        for (int r = 0; r < 3; ++r) {
            // The 64 characters reach from column 10 to 73, just inside the frame's right side at
            // 74.
            std::string t = text(f, 10 + r, 10, 64);
            // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the
            // result is the empty string that the table holds for such rows.
            EXPECT_EQ(t.substr(0, t.find_last_not_of(' ') + 1), screens[i].rows[static_cast<std::size_t>(r)]);
        }
        expectText(f, screens[i].promptRow, 10, screens[i].prompt, settings.HICOLOR);
    }
    // The captions in the normal colour, the values after them in the highlight colour.
    expectText(frame(2), 11, 10, "containing compressed messages is  ", settings.FGCOLOR);
    // The caption is 35 characters long with its two closing blanks, which puts the value at 10 +
    // 35 = 45.
    expectText(frame(2), 11, 45, "A:", settings.HICOLOR);
    expectText(frame(2), 12, 10, "Examples:  A:  or  C:\\postrak\\", settings.FGCOLOR);
    expectText(frame(3), 10, 49, "A:", settings.HICOLOR);
    expectText(frame(3), 11, 13, "MSGS.ZIP", settings.HICOLOR);
    expectText(frame(4), 12, 23, "work", settings.HICOLOR);
}

TEST_F(ChangeMenuTest, TypedAnswersReplaceTheirFieldsAndBlanksKeepThem) {
    keys.type("CP").type("B:\\\r");  // screen 1: ZIPPATH
    keys.enter().type("   \r");     // screen 2 kept; screen 3 blanks only: kept
    keys.enter().enter();           // screens 4 and 5
    keys.type("D:\\READER\r");       // screen 6: READERPATH
    for (int i = 7; i <= 10; ++i) keys.enter();
    keys.type("A");
    ASSERT_FALSE(run());
    messages::Settings want = settings;
    want.ZIPPATH = "B:\\";
    want.READERPATH = "D:\\READER";
    EXPECT_EQ(stored(), settingsText(want));
    // The search starts three characters before the end to step over the file's closing line end.
    // It finds the line end before that, and adding 2 gives the start of the last line.
    const std::string text3 = stored().substr(stored().rfind("\r\n", stored().size() - 3) + 2);
    EXPECT_EQ(text3.substr(0, 12), "\"D:\\READER\",") << "the first item of the third line";
    // Screen 2 shows the path that screen 1 has just left.
    expectText(frameWith("File name of the compacted"), 10, 49, "B:\\", settings.HICOLOR);
    // The next visit shows the new value.
    keys.type("CP");
    // Five Enters pass screens 1 to 5. The script is then empty, so the run stops on screen 6, the
    // one with the reader's path.
    for (int i = 1; i <= 5; ++i) keys.enter();
    ASSERT_FALSE(run());
    EXPECT_EQ(text(shown(), 11, 10, 19), "system is D:\\READER");
}

TEST_F(ChangeMenuTest, ReaderScreenTogglesAndAccepts) {
    keys.type("CP");
    tenEnters();
    ASSERT_FALSE(run());
    const auto& s = shown();
    expectFrame(s, 8, 8, 15, 74, settings.HICOLOR);
    expectText(s, 10, 10, "The indicated off-line reader is ", settings.FGCOLOR);
    EXPECT_EQ(text(s, 10, 43, 24), " OLX (or OLXTD) or SLMR ");
    for (int c = 43; c < 67; ++c) {
        EXPECT_EQ(cell(s, 10, c).fg(), settings.BGCOLOR) << "reversed";
        // A background has three colour bits, so a bright highlight colour loses its intensity
        // here: 14 & 7 would give 6.
        EXPECT_EQ(cell(s, 10, c).bg(), settings.HICOLOR & 7) << "reversed";
    }
    expectText(s, 11, 10, "Press A to accept, or C to toggle for another choice", settings.HICOLOR);
    // The cursor waits at the start of row 12, the row on which the accept line is later printed.
    EXPECT_EQ(m.screen().row(), 12);
    EXPECT_EQ(m.screen().col(), 10);

    struct Case {
        const char* keys;
        float reader;
        const char* name;
        float wantReader;
        const char* wantName;
    };
    // C, c and a space switch between readers 1 and 2, and two switches lead back to the start.
    // Escape, q and X change nothing. A reader number of 3 is neither switched nor renamed,
    // whatever is pressed.
    const Case cases[] = {
        {"C", 1, " OLX (or OLXTD) or SLMR ", 2, " BlueWave "},
        {"c", 2, " BlueWave ", 1, " OLX (or OLXTD) or SLMR "},
        {" ", 1, " OLX (or OLXTD) or SLMR ", 2, " BlueWave "},
        {"CC", 1, " OLX (or OLXTD) or SLMR ", 1, " OLX (or OLXTD) or SLMR "},
        {"\x1bqX", 2, " BlueWave ", 2, " BlueWave "},
        {"C c", 3, " Other ", 3, " Other "},
    };
    for (const Case& c : cases) {
        settings.READER = c.reader;
        settings.READERNAME = c.name;
        // The round before saved its own result, so each case writes its starting values again.
        writeSettings();
        const std::size_t first = keys.waits();
        keys.type("CP");
        tenEnters();
        keys.type(c.keys).type("a");
        ASSERT_FALSE(run()) << c.keys;
        messages::Settings want = settings;
        want.READER = c.wantReader;
        want.READERNAME = c.wantName;
        EXPECT_EQ(stored(), settingsText(want)) << c.keys;
        // Every key on the reader screen drew it again.
        EXPECT_EQ(keys.waits() - first, 3 + 10 + std::string(c.keys).size() + 1) << c.keys;
    }
}

TEST_F(ChangeMenuTest, AcceptLineStandsInThePrintZoneAfterTheReaderNumber) {
    // A save that cannot write its file reports at the cursor, below the accept line.
    const screenlib::host::Replacement::FixedNameForTesting fixed{".new~"};
    std::filesystem::create_directory(scratch / "postrak.set.new~");
    settings.READER = 2;
    settings.READERNAME = " BlueWave ";
    writeSettings();
    keys.type("CP");
    tenEnters();
    keys.type("A");
    ASSERT_FALSE(run());
    const auto& s = shown();
    // The number prints as " 2 " in columns 10 to 12. The name goes to the next 14-column print
    // zone, which starts at column 15, and its own leading blank moves the B to column 16.
    expectText(s, 12, 10, " 2    BlueWave ", settings.HICOLOR);
    EXPECT_EQ(text(s, 13, 1, 13), "Error number ");
}
