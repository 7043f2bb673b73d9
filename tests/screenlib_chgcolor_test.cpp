// CHGCOLOR: the window on page 0, the eight letters, the wrap to 0, the way out.
#include <cstdint>

#include "screenlib/routines/chgcolor.h"
#include "support/scripted_machine.h"

using testsupport::bgAt;
using testsupport::fgAt;
using testsupport::text;

namespace {

// Runs the colour editor on scripted keys and checks the four colour numbers it leaves behind and
// the window it draws. The helper takes the colours by value, lets the editor change that copy
// through its arguments and returns it, so a case's starting values stay untouched. Keys must be
// scripted before the call, and each script has to close with a key other than the four letters,
// since only such a key makes the editor return.
struct Colours {
    std::int16_t bg, fg, hi, alarm;
    bool operator==(const Colours&) const = default;
};

class ChgcolorTest : public testsupport::ScriptedMachine {
protected:
    Colours edit(Colours c) {
        screenlib::CHGCOLOR(m, c.bg, c.fg, c.hi, c.alarm);
        return c;
    }
};

}  // namespace

TEST_F(ChgcolorTest, WindowOnPage0WithASampleOfEachColour) {
    m.screenPages(1, 1);
    m.screenPages(0, 0);
    m.print("page 0 text");
    // Page 1 is made current again so that the editor itself has to switch to page 0, where the
    // text printed above must still stand.
    m.screenPages(1, 1);
    keys.type("q");
    edit({1, 7, 14, 12});
    const auto& s = m.screen();
    EXPECT_EQ(s.activePage(), 0);
    EXPECT_EQ(s.visiblePage(), 0);
    EXPECT_EQ(text(shown(), 1, 1, 11), "page 0 text") << "drawn without clearing";
    EXPECT_EQ(static_cast<unsigned char>(s.cell(11, 10).ch), 0xDA);
    EXPECT_EQ(static_cast<unsigned char>(s.cell(20, 78).ch), 0xD9);
    EXPECT_EQ(s.cell(11, 10).fg(), 7) << "the frame in the normal colour";
    struct Row {
        int row;
        const char* text;
        int colour;
    };
    const Row rows[] = {
        {12, "This is color for normal print, e.g. comments & computer results.", 7},
        {13, "To change enter F", 7},
        {14, "This is the color for highlighted entries, input requests.", 14},
        {15, "To change enter E", 14},
        {16, "This is the color for alarm and error messages.", 12},
        {17, "To change enter A", 12},
        {18, "To change background enter B. ", 12},
        {19, "Press any other key to discontinue changes.", 12},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(text(shown(), r.row, 12, static_cast<int>(std::string(r.text).size())), r.text);
        EXPECT_EQ(s.cell(r.row, 12).fg(), r.colour) << r.row;
        EXPECT_EQ(s.cell(r.row, 12).bg(), 1);
    }
    EXPECT_EQ(s.foreground(), 12) << "the alarm colour on the background is left in force";
    EXPECT_EQ(s.background(), 1);
}

TEST_F(ChgcolorTest, LettersStepTheirColourAndOtherKeysReturn) {
    struct Case {
        const char* keys;
        Colours start, end;
    };
    // A step adds 1, and a result above 15 becomes 0: in the second case 14 goes to 15, 0 and 1.
    // It is no remainder by 16, for 20 also becomes 0, not 5. Upper and lower case letters act
    // alike.
    const Case cases[] = {
        {"fFq", {1, 7, 14, 12}, {1, 9, 14, 12}},
        {"eEe\r", {1, 7, 14, 12}, {1, 7, 1, 12}},
        {"aA ", {1, 7, 14, 12}, {1, 7, 14, 14}},
        {"bB\x1b", {1, 7, 14, 12}, {3, 7, 14, 12}},
        {"bx", {15, 7, 14, 12}, {0, 7, 14, 12}},
        {"fea!", {1, 20, 16, 31}, {1, 0, 0, 0}},
        {"q", {1, 7, 14, 12}, {1, 7, 14, 12}},
    };
    for (const Case& c : cases) {
        keys.type(c.keys);
        EXPECT_EQ(edit(c.start), c.end) << c.keys;
        EXPECT_TRUE(keys.scriptEmpty()) << "the ending key is taken";
    }
    // Sixteen presses come back round; a function key also ends the editor.
    keys.type(std::string(16, 'b') + std::string(16, 'F')).key(screenlib::scanKey(screenlib::scan::F1));
    // The background goes from 1 to 15 in fourteen steps, to 0 with the fifteenth and back to 1
    // with the sixteenth. The normal colour comes back to 7 in the same way.
    EXPECT_EQ(edit({1, 7, 14, 12}), (Colours{1, 7, 14, 12}));
}

TEST_F(ChgcolorTest, EachStepRedrawsTheWindowInTheNewColours) {
    keys.type("bfq");
    edit({1, 7, 14, 12});
    // The editor waits once after the first drawing and once after each letter, so frame 0 is the
    // start, frame 1 follows B and frame 2 follows F. The later lines need all three frames to
    // exist.
    ASSERT_EQ(keys.waits(), 3u);
    EXPECT_EQ(bgAt(frame(1), 11, 12), 2) << "after B";
    EXPECT_EQ(fgAt(frame(1), 11, 10), 7);
    EXPECT_EQ(fgAt(frame(2), 11, 10), 8) << "after F the frame is in the new normal colour";
    EXPECT_EQ(fgAt(frame(2), 12, 12), 8);
    EXPECT_EQ(fgAt(frame(2), 14, 12), 14);
}
