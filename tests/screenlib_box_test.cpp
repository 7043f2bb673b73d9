// BOX: frames, styles, the caller's frame colour, and its edge cases.
#include <cstdint>

#include "screenlib/routines/box.h"
#include "support/scripted_machine.h"

using testsupport::glyph;
using testsupport::Page;
using testsupport::rowTrim;
using testsupport::shownPage;
using testsupport::text;

namespace {

// Draws boxes on a scripted screen and compares the characters, colours, cursor and page numbers
// that result with known values. The fixture's handler collects the error numbers the machine
// raises, so a test looks in that list to learn whether a call failed. The calls pass the active
// and visible page, the clear flag, top, left, bottom and right, then the frame colour, background
// and style. The last test needs two machines in the same starting state and therefore builds its
// own.
class BoxTest : public testsupport::ScriptedMachine {
protected:
    BoxTest() { m.setErrorHandler([this](int n) { errors.push_back(n); }); }
    std::vector<int> errors;
};

}  // namespace

TEST_F(BoxTest, SingleAndDoubleFramesWithTheirCorners) {
    struct Case {
        int style;
        std::string top, middle, bottom;
    };
    const Case cases[] = {
        {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"},
        {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"},
    };
    for (const auto& c : cases) {
        // The rows include both bounds but the right column is exclusive: left 10 and right 15
        // give a frame in columns 10 to 14, with 15 - 10 - 2 = 3 characters inside.
        screenlib::BOX(m, 0, 0, 0, 3, 10, 6, 15, 14, 1, c.style);
        EXPECT_EQ(text(shown(), 3, 10, 5), c.top);
        EXPECT_EQ(text(shown(), 4, 10, 5), c.middle);
        EXPECT_EQ(text(shown(), 5, 10, 5), c.middle);
        EXPECT_EQ(text(shown(), 6, 10, 5), c.bottom);
        EXPECT_EQ(m.screen().cell(3, 10).fg(), 14);
        EXPECT_EQ(m.screen().cell(4, 12).bg(), 1) << "the inside is repainted";
        EXPECT_EQ(m.screen().cell(3, 15).ch, ' ') << "the right column lies beyond the frame";
        // The cursor ends at the start of the line below the bottom edge, 6 + 1 = 7.
        EXPECT_EQ(m.screen().row(), 7);
        EXPECT_EQ(m.screen().col(), 1);
        EXPECT_EQ(m.screen().foreground(), 14);
        EXPECT_EQ(m.screen().background(), 1);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(BoxTest, OddGeometries) {
    struct Case {
        const char* name;
        int top, left, bottom, right;
        std::vector<std::pair<int, std::string>> rows;  // row, text from the left column
    };
    // The bottom edge is drawn last, at its own row whatever the top is. With top and bottom both
    // 2 it overwrites the top edge, and with top 6 and bottom 3 both edges appear but no middle
    // lines. Left 5 and right 7 leave an inner width of 0, so the corners touch.
    const Case cases[] = {
        {"no inside", 2, 5, 4, 7, {{2, "\xDA\xBF"}, {3, "\xB3\xB3"}, {4, "\xC0\xD9"}}},
        {"no middle lines", 2, 5, 3, 9, {{2, "\xDA\xC4\xC4\xBF"}, {3, "\xC0\xC4\xC4\xD9"}}},
        {"bottom over top", 2, 5, 2, 9, {{2, "\xC0\xC4\xC4\xD9"}, {3, "    "}}},
        {"bottom above top", 6, 5, 3, 9, {{6, "\xDA\xC4\xC4\xBF"}, {3, "\xC0\xC4\xC4\xD9"}, {4, "    "}}},
    };
    for (const auto& c : cases) {
        // The calls below pass clear flag 1, which leaves the page as it is, so the frame of the
        // case before would otherwise spoil the rows expected blank.
        m.cls();
        screenlib::BOX(m, 0, 0, 1, c.top, c.left, c.bottom, c.right, 7, 0, 1);
        for (const auto& [r, want] : c.rows) EXPECT_EQ(text(shown(), r, c.left, 4).substr(0, want.size()), want) << c.name;
    }
}

TEST_F(BoxTest, BottomRow24ScrollsTheWindowUp) {
    m.screenPages(1, 1);
    m.locate(25, 1);
    m.print("row 25 stays");
    // Finishing row 24 moves the text window up one line, so the top edge asked for at row 2 ends
    // in row 1 and the bottom edge in row 23. Row 25 lies outside that window and stays.
    screenlib::BOX(m, 1, 1, 0, 2, 2, 24, 77, 12, 1, 2);
    EXPECT_EQ(glyph(shown(), 1, 2), 0xC9);
    EXPECT_EQ(glyph(shown(), 23, 2), 0xC8);
    EXPECT_EQ(glyph(shown(), 1, 76), 0xBB);
    EXPECT_EQ(rowTrim(shown(), 24), "");
    // Column 1 is left of the frame, so its background shows that the line scrolled in takes the
    // box's colours.
    EXPECT_EQ(m.screen().cell(24, 1).bg(), 1);
    EXPECT_EQ(rowTrim(shown(), 25), "row 25 stays");
    EXPECT_EQ(m.screen().row(), 24);
}

TEST_F(BoxTest, ClearFlagZeroClearsInTheColoursBeforeTheCall) {
    m.color(7, 4);
    m.locate(20, 1);
    m.print("gone");
    // The clearing has to come before the new colours are set: row 20, below the box, turns blank
    // on background 4, while the inside of the box gets background 1.
    screenlib::BOX(m, 0, 0, 0, 2, 2, 5, 10, 14, 1, 1);
    EXPECT_EQ(rowTrim(shown(), 20), "");
    EXPECT_EQ(m.screen().cell(20, 1).bg(), 4) << "outside the window keeps the earlier background";
    EXPECT_EQ(m.screen().cell(3, 5).bg(), 1);
}

TEST_F(BoxTest, OtherStyleKeepsLastCharactersAndTakesTheBackgroundAsFrameColour) {
    screenlib::BOX(m, 0, 0, 0, 2, 2, 5, 10, 14, 1, 2);  // loads the double line
    // Style 0 is neither of the two line styles, so the characters of the call before are used
    // again, which is why a double frame is drawn first. Variables are passed because the call
    // writes to the frame colour.
    std::int16_t a = 0, v = 0, c = 1, t = 10, l = 2, b = 13, r = 10, frame = 14, bg = 9, style = 0;
    screenlib::BOX(m, a, v, c, t, l, b, r, frame, bg, style);
    EXPECT_EQ(frame, 9) << "the caller's frame colour becomes the background";
    const auto& corner = m.screen().cell(10, 2);
    EXPECT_EQ(static_cast<unsigned char>(corner.ch), 0xC9);
    EXPECT_EQ(corner.fg(), 9) << "the frame shows the background number itself";
    EXPECT_EQ(corner.bg(), 1) << "the cells show the background less 8";
}

TEST_F(BoxTest, NegativeInnerWidthRaisesFiveAfterTheEarlySteps) {
    m.locate(5, 5);
    m.print("kept");
    // Here the inner width is 11 - 10 - 2 = -1. Pages and colours are already switched when error
    // 5 comes, and only the drawing is left out.
    screenlib::BOX(m, 2, 2, 1, 5, 10, 8, 11, 13, 3, 1);
    ASSERT_EQ(errors, std::vector<int>{5});
    EXPECT_EQ(m.screen().activePage(), 2);
    EXPECT_EQ(m.screen().visiblePage(), 2);
    EXPECT_EQ(m.screen().foreground(), 13);
    EXPECT_EQ(m.screen().background(), 3);
    EXPECT_EQ(rowTrim(shown(), 5), "") << "nothing of the frame is drawn on the new page";
}

TEST_F(BoxTest, ActivePageOtherThanVisibleDrawsOutOfSight) {
    screenlib::BOX(m, 3, 0, 1, 2, 2, 5, 10, 14, 1, 1);
    EXPECT_EQ(rowTrim(shown(), 2), "");
    EXPECT_EQ(glyph(m.screen().page(3), 2, 2), 0xDA);
}

TEST_F(BoxTest, FrameByNameIsThePositionalCall) {
    struct Case {
        const char* what;
        screenlib::Frame frame;
        int page, clear, style;
    };
    // The first case names no page, line or clear, so it also pins the defaults: page 1, single
    // line, no clearing. The named clear runs opposite to the positional flag, true standing for
    // 0.
    const Case cases[] = {
        {"single, over the page", {.top = 8, .left = 8, .bottom = 15, .right = 70}, 1, 1, 1},
        {"double, cleared first",
         {.top = 2, .left = 2, .bottom = 24, .right = 77, .line = screenlib::Frame::Double, .clear = true},
         1, 0, 2},
        {"page 0", {.top = 11, .left = 10, .bottom = 20, .right = 79, .activePage = 0, .visiblePage = 0}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screenlib::ScriptedBackend positionalKeys, namedKeys;
        screenlib::Machine positional{positionalKeys}, named{namedKeys};
        for (screenlib::Machine* machine : {&positional, &named}) {
            machine->screenPages(c.page, c.page);
            machine->locate(3, 3);
            // This text shows whether the page was cleared: it lies above the first and third
            // frames and must survive there, but goes in the second case.
            machine->print("underneath");
        }
        const screenlib::Frame& f = c.frame;
        screenlib::BOX(positional, c.page, c.page, c.clear, f.top, f.left, f.bottom, f.right, 14, 1, c.style);
        screenlib::BOX(named, c.frame, 14, 1);
        const Page &namedPage = shownPage(named.screen()), &positionalPage = shownPage(positional.screen());
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(rowTrim(namedPage, r), rowTrim(positionalPage, r)) << r;
        EXPECT_EQ(named.screen().activePage(), positional.screen().activePage());
    }
}
