// A finder run over scripted keys, for the tests of its menus.
#pragma once

#include <string>

#include "support/finder_area.h"

namespace menutest {

using screenlib::Page;

class MenuTest : public testsupport::FinderRun {
protected:
    std::string stored() { return testsupport::readFile(scratch / "postrak.set"); }

    // Text at (row, col), each of its cells in `fg` on the settings' background.
    void expectText(const Page& p, int row, int col, const std::string& t, int fg) {
        testsupport::expectText(p, row, col, t, fg, settings.BGCOLOR & 7);
    }
    // The main menu stands around a menu drawn over it.
    static void expectMainMenuAround(const Page& p) {
        EXPECT_EQ(testsupport::text(p, 3, 26, 9), "Main Menu");
        EXPECT_EQ(testsupport::glyph(p, 1, 2), 0xC9);
    }

    // The same main menu: every character, and every colour inside its frame
    // (outside it the colours are those of the screen that the restart cleared).
    static bool sameMainMenu(const Page& a, const Page& b) {
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= screenlib::kCols; ++c) {
                const auto &x = testsupport::cell(a, r, c), &y = testsupport::cell(b, r, c);
                if (x.ch != y.ch) return false;
                if (r <= 23 && c >= 2 && c <= 76 && x.attr != y.attr) return false;
            }
        return true;
    }
};

}  // namespace menutest

// The probe's calls, unqualified in the menu tests.
using testsupport::cell;
using testsupport::expectFrame;
using testsupport::fgAt;
using testsupport::glyph;
using testsupport::row;
using testsupport::rowTrim;
using testsupport::text;
