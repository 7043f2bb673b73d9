// The screen model: writing, wrapping, control characters, scrolling, colours.
#include <gtest/gtest.h>

#include "screenlib/host/errors.h"
#include "screenlib/host/number_format.h"
#include "screenlib/screen.h"
#include "support/screen_probe.h"

using screenlib::HostError;
using screenlib::Screen;
using testsupport::rowTrim;
using testsupport::shownPage;

namespace {
// `text` put at (row, col): the texts a test starts its screen with.
void printAt(Screen& s, int row, int col, const char* text) {
    // Moves the cursor and leaves it after the text, so a test that cares where it stands calls
    // locate again afterwards.
    s.locate(row, col);
    s.print(text);
}
}  // namespace

TEST(ScreenModel, WritesAtCursorWithColoursAndLineEnd) {
    Screen s;
    s.setColor(14, 1);
    s.locate(3, 5);
    // The second argument ends the line after the text, which is why the cursor is expected at row
    // 4, column 1 and not at row 3, column 7.
    s.print("Hi", true);
    EXPECT_EQ(rowTrim(shownPage(s), 3), "    Hi");
    EXPECT_EQ(s.cell(3, 5).fg(), 14);
    EXPECT_EQ(s.cell(3, 5).bg(), 1);
    EXPECT_EQ(s.row(), 4);
    EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, BlinkAndHighBackgroundAreFoldedIntoTheAttribute) {
    Screen s;
    // Foreground 20 is 16 + 4, so it blinks in colour 4; background 9 is 8 + 1, so it is stored as
    // 1.
    s.setColor(20, 9);  // 16-31 blink; background 8-15 shows as 0-7
    s.print("x");
    EXPECT_TRUE(s.cell(1, 1).blink());
    EXPECT_EQ(s.cell(1, 1).fg(), 4);
    EXPECT_EQ(s.cell(1, 1).bg(), 1);
}

TEST(ScreenModel, OutOfRangeValuesRaiseIllegalFunctionCall) {
    Screen s;
    // Turns a call's outcome into a number: the HostError's number if one is thrown, 0 if the call
    // returns. Both returns must have the same type, since the lambda's return type is deduced
    // from them.
    auto number = [](auto f) {
        try {
            f();
        } catch (const HostError& e) {
            return e.number;
        }
        return 0;
    };
    // Each refused value lies just outside its range: 32 after foreground 31, 16 after background
    // 15, row 0 and row 26 around 1-25, column 81 after 80. The last call takes the far corner,
    // row 25, column 80, and must succeed.
    EXPECT_EQ(number([&] { s.setColor(32); }), 5);
    EXPECT_EQ(number([&] { s.setColor(7, 16); }), 5);
    EXPECT_EQ(number([&] { s.setColor(-1); }), 5);
    EXPECT_EQ(number([&] { s.locate(0, 1); }), 5);
    EXPECT_EQ(number([&] { s.locate(26, 1); }), 5);
    EXPECT_EQ(number([&] { s.locate(1, 81); }), 5);
    EXPECT_EQ(number([&] { s.setPages(8, 0); }), 5);
    EXPECT_EQ(number([&] { s.locate(25, 80); }), 0);
}

TEST(ScreenModel, TextUpToColumn80WaitsAtTheRowEnd) {
    Screen s;
    s.locate(5, 71);
    // Ten characters from column 71 fill columns 71 to 80. The move to the next row is held back
    // until another character comes, so the row is still 5.
    s.print("0123456789");  // ends exactly at column 80
    EXPECT_EQ(s.row(), 5);
    s.lineEnd();            // moves down once, not twice
    EXPECT_EQ(s.row(), 6);
    EXPECT_EQ(s.col(), 1);

    s.locate(8, 79);
    s.print("abc");  // the third character wraps to the next row
    // Offset 78 is column 79, as the string counts from 0. The c lands in column 1 of row 9 and
    // leaves the cursor in column 2.
    EXPECT_EQ(s.rowText(8).substr(78), "ab");
    EXPECT_EQ(s.rowText(9)[0], 'c');
    EXPECT_EQ(s.col(), 2);
}

TEST(ScreenModel, LineEndOnRow24Or25ScrollsRows1To24) {
    for (int startRow : {24, 25}) {
        Screen s;
        printAt(s, 1, 1, "top");
        printAt(s, 2, 1, "second");
        printAt(s, 25, 1, "status");
        // Set after the texts are printed, so background 3 in row 24 can come from nothing but the
        // scroll.
        s.setColor(7, 3);
        s.locate(startRow, 1);
        s.lineEnd();
        EXPECT_EQ(rowTrim(shownPage(s), 1), "second") << startRow;
        EXPECT_EQ(rowTrim(shownPage(s), 24), "") << startRow;
        EXPECT_EQ(s.cell(24, 1).bg(), 3) << "new row 24 in the current colours";
        EXPECT_EQ(rowTrim(shownPage(s), 25), "status") << "row 25 never scrolls";
        EXPECT_EQ(s.row(), 24);
        EXPECT_EQ(s.col(), 1);
    }
}

TEST(ScreenModel, ClearBlanksRows1To24InCurrentColoursAndKeepsRow25) {
    Screen s;
    printAt(s, 10, 10, "x");
    printAt(s, 25, 1, "bottom");
    s.setColor(7, 2);
    s.clear();
    EXPECT_EQ(rowTrim(shownPage(s), 10), "");
    EXPECT_EQ(s.cell(10, 10).bg(), 2);
    EXPECT_EQ(rowTrim(shownPage(s), 25), "bottom");
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, ControlCharactersActAndAreNotShown) {
    struct Case {
        const char* name;
        std::string text;
        int row, col;
        std::string row3;
    };
    // In the tab case a stands in column 1, the tab moves to column 9, b goes there and the cursor
    // ends in column 10. From column 9, itself a stop, a tab goes on to 17. Literals are split
    // before a b because a hex escape would take it as another digit.
    const Case cases[] = {
        {"backspace", "ab\bc", 3, 3, "ac"},
        {"tab", "a\tb", 3, 10, "a       b"},
        {"tab at a stop", "12345678\tb", 3, 18, "12345678        b"},
        {"carriage return is a line end", "ab\rc", 4, 2, "ab"},
        {"line feed is a line end", "ab\nc", 4, 2, "ab"},
        {"11 homes", "ab\x0b", 1, 1, "ab"},
        {"28 right, 29 left", "a\x1c\x1c\x1d" "b", 3, 4, "a b"},
        {"30 up, 31 down", "a\x1e\x1f\x1f" "b", 4, 3, "a"},
        {"bell", "a\x07" "b", 3, 3, "ab"},
    };
    for (const auto& c : cases) {
        Screen s;
        s.locate(3, 1);
        s.print(c.text);
        EXPECT_EQ(rowTrim(shownPage(s), 3), c.row3) << c.name;
        EXPECT_EQ(s.row(), c.row) << c.name;
        EXPECT_EQ(s.col(), c.col) << c.name;
    }
    // Form feed stands apart from the table because its effect shows in two rows: row 3 is emptied
    // and the d appears in row 1.
    Screen s;
    s.locate(3, 1);
    s.print("abc\x0c" "d");
    EXPECT_EQ(rowTrim(shownPage(s), 3), "");
    EXPECT_EQ(rowTrim(shownPage(s), 1), "d") << "form feed clears, then writing goes on at the top";
}

TEST(ScreenModel, PagesAreSeparate) {
    Screen s;
    // The first number is the page written to, the second the page shown. Text on page 1 therefore
    // stays out of sight until the second setPages shows that page.
    s.setPages(1, 0);
    s.locate(1, 1);
    s.print("hidden");
    EXPECT_EQ(rowTrim(shownPage(s), 1), "");
    EXPECT_EQ(s.rowText(1, 1).substr(0, 6), "hidden");
    s.setPages(1, 1);
    EXPECT_EQ(rowTrim(shownPage(s), 1), "hidden");
}

TEST(ScreenModel, NumberFormat) {
    // A number that is not negative gets a space where the minus would stand, a space follows
    // either kind, and the zero before a decimal point is dropped.
    EXPECT_EQ(screenlib::formatNumber(53), " 53 ");
    EXPECT_EQ(screenlib::formatNumber(-4), "-4 ");
    EXPECT_EQ(screenlib::formatNumber(0), " 0 ");
    EXPECT_EQ(screenlib::formatNumber(2.5), " 2.5 ");
    EXPECT_EQ(screenlib::formatNumber(0.25), " .25 ");
}
