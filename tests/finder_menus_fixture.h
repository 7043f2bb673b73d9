// A finder run over scripted keys, for the tests of its menus.
#pragma once

#include <string>

#include "finder/postrak.h"
#include "support/test_support.h"

namespace menutest {

using screenlib::Page;

class MenuTest : public testsupport::MachineTest {
protected:
    // Runs until the program ends (true) or waits with nothing left to type (false).
    bool run() {
        return testsupport::runsToEnd([&] { p.run(); });
    }
    std::string stored() { return testsupport::readFile(scratch / "postrak.set"); }

    // The visible page now, and as it was shown at wait number i.
    const Page& shown() { return m.screen().page(m.screen().visiblePage()); }
    const Page& frame(std::size_t i) { return keys.frames().at(i); }
    const Page& frameWith(std::string_view text) {
        const int i = keys.findFrame(text);
        if (i < 0) ADD_FAILURE() << "never shown: " << text;
        return keys.frames().at(i < 0 ? 0 : static_cast<std::size_t>(i));
    }

    static std::string text(const Page& p, int row, int col, int len) {
        std::string t;
        for (int c = col; c < col + len && c <= screenlib::kCols; ++c) t.push_back(static_cast<char>(p[row - 1][c - 1].ch));
        return t;
    }
    static std::string rowTrim(const Page& p, int row) {
        std::string t = text(p, row, 1, screenlib::kCols);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    static const screenlib::Cell& cell(const Page& p, int row, int col) { return p[row - 1][col - 1]; }

    // Text at (row, col), each of its cells in `fg` on the settings' background.
    void expectText(const Page& p, int row, int col, const std::string& t, int fg) {
        EXPECT_EQ(text(p, row, col, static_cast<int>(t.size())), t) << "row " << row;
        for (int i = 0; i < static_cast<int>(t.size()); ++i) {
            EXPECT_EQ(cell(p, row, col + i).fg(), fg) << t << " at " << row << "," << col + i;
            EXPECT_EQ(cell(p, row, col + i).bg(), settings.BGCOLOR & 7) << t << " at " << row << "," << col + i;
        }
    }
    // A single-line frame whose right column argument is `right`.
    void expectFrame(const Page& p, int top, int left, int bottom, int right, int fg) {
        auto ch = [&](int r, int c) { return static_cast<unsigned char>(cell(p, r, c).ch); };
        EXPECT_EQ(ch(top, left), 0xDA);
        EXPECT_EQ(ch(top, right - 1), 0xBF);
        EXPECT_EQ(ch(bottom, left), 0xC0);
        EXPECT_EQ(ch(bottom, right - 1), 0xD9);
        EXPECT_EQ(ch(top + 1, left), 0xB3);
        EXPECT_EQ(cell(p, top, left).fg(), fg);
        EXPECT_EQ(cell(p, bottom, right - 1).fg(), fg);
    }
    // The main menu stands around a menu drawn over it.
    void expectMainMenuAround(const Page& p) {
        EXPECT_EQ(text(p, 3, 26, 9), "Main Menu");
        EXPECT_EQ(static_cast<unsigned char>(cell(p, 1, 2).ch), 0xC9);
    }

    // The same main menu: every character, and every colour inside its frame
    // (outside it the colours are those of the screen that the restart cleared).
    static bool sameMainMenu(const Page& a, const Page& b) {
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= screenlib::kCols; ++c) {
                if (cell(a, r, c).ch != cell(b, r, c).ch) return false;
                if (r <= 23 && c >= 2 && c <= 76 && cell(a, r, c).attr != cell(b, r, c).attr) return false;
            }
        return true;
    }

    finder::Postrak p{m};
};

}  // namespace menutest
