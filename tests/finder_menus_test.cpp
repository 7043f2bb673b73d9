// What the finder's four menus share: drawn over the main menu, and Esc back to it.
#include <optional>
#include <vector>

#include "finder_menus_fixture.h"

using menutest::MenuTest;

// Each menu over the main menu: its frame, its caption and its key lines (the
// key in the highlight colour, what it does in the normal one), and where the
// menu repaints its inside, a blank row of it.
TEST_F(MenuTest, FrameCaptionAndKeyLinesOverTheMainMenu) {
    const int hi = settings.HICOLOR, fg = settings.FGCOLOR;
    struct Corners {
        int top, left, bottom, right;
    };
    struct Text {
        int row, col;
        std::string text;
        int colour;
    };
    struct Blank {
        int row, col, len;
    };
    struct Menu {
        const char* key;
        Corners frame;
        Text caption;
        std::vector<Text> keyLines;
        std::optional<Blank> inside;
    };
    const std::vector<Menu> menus = {
        {"I", {8, 8, 15, 69}, {9, 30, "Input Menu", hi},
         {{11, 10, "Press K ", hi}, {11, 18, "For input on keyboard.", fg},
          {13, 10, "Press F ", hi}, {13, 18, "For input of desired messages as a disk file.", fg}},
         Blank{12, 9, 60}},
        {"O", {6, 8, 22, 72}, {8, 26, "Output Menu", hi},
         {{10, 15, "Press S ", hi}, {10, 23, "For output on screen.", fg},
          {11, 15, "Press P", hi}, {11, 22, " For output on the printer.", fg},
          {12, 15, "Press D", hi}, {12, 22, " For output on disk.", fg}},
         Blank{16, 9, 63}},
        {"C", {8, 8, 13, 64}, {9, 30, "Change Menu", hi},
         {{11, 12, "Press C ", hi}, {11, 20, "to change colors.", fg},
          {12, 12, "Press P", hi}, {12, 19, " to change paths or file names.", fg}},
         std::nullopt},
        {"D", {7, 8, 13, 69}, {8, 27, "Documentation Menu", hi},
         {{10, 15, "Press S", hi}, {10, 22, " if you want documentation on screen.", fg},
          {11, 15, "Press P", hi}, {11, 22, " if you want documentation on printer.", fg}},
         std::nullopt},
    };
    for (const Menu& menu : menus) {
        SCOPED_TRACE(menu.key);
        fresh();
        keys.type(menu.key);
        ASSERT_FALSE(run());
        const auto& s = shown();
        expectMainMenuAround(s);
        expectFrame(s, menu.frame.top, menu.frame.left, menu.frame.bottom, menu.frame.right, hi);
        expectText(s, menu.caption.row, menu.caption.col, menu.caption.text, menu.caption.colour);
        for (const Text& t : menu.keyLines) expectText(s, t.row, t.col, t.text, t.colour);
        if (menu.inside) {
            const Blank& b = *menu.inside;
            EXPECT_EQ(text(s, b.row, b.col, b.len), std::string(static_cast<std::size_t>(b.len), ' '))
                << "the inside is repainted";
        }
    }
}

// Esc in the Input, Output, Documentation and Change menus: the main menu
// again, drawn afresh, and the settings file untouched.
TEST_F(MenuTest, EscInEachMenuGoesBackToAFreshMainMenu) {
    for (const char* menu : {"I", "i", "O", "o", "D", "d", "C", "c"}) {
        const std::string before = stored();
        const std::size_t first = keys.waits();
        keys.type(menu).esc();
        ASSERT_FALSE(run()) << menu;
        ASSERT_EQ(keys.waits(), first + 3) << menu;
        EXPECT_TRUE(sameMainMenu(frame(first + 2), frame(first))) << menu << ": the main menu as first drawn";
        EXPECT_FALSE(sameMainMenu(frame(first + 1), frame(first))) << menu << ": the menu was shown";
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(p.s, settings);
    }
}
