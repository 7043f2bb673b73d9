// The screen probe of the tests.
#include "support/screen_probe.h"

#include <gtest/gtest.h>

namespace testsupport {

// Reads a page's cells as text and checks text, colours and frames against what a test expects.
// The row functions build on one another: rowsTrim and rowOf work on what rowTrim leaves of a row,
// while rowsWith searches the full row. The expect functions use non-fatal checks, so one call can
// report several differences.
std::string text(const Page& p, int row, int col, int len) {
    std::string t;
    for (int c = col; c < col + len && c <= screenlib::kCols; ++c) t.push_back(static_cast<char>(cell(p, row, c).ch));
    return t;
}

std::string row(const Page& p, int r) { return screenlib::rowText(p, r); }

std::string rowTrim(const Page& p, int r) {
    std::string t = row(p, r);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

std::vector<std::string> rowsTrim(const Page& p, int first, int last) {
    std::vector<std::string> rows;
    for (int r = first; r <= last; ++r) rows.push_back(rowTrim(p, r));
    return rows;
}

int rowOf(const Page& p, std::string_view line, int from) {
    // A `line` that itself ends in blanks never matches, since the row's are gone.
    for (int r = from; r <= screenlib::kRows; ++r)
        if (rowTrim(p, r) == line) return r;
    return 0;
}

int rowsWith(const Page& p, std::string_view t) {
    int n = 0;
    // A row that holds `t` twice still counts once.
    for (int r = 1; r <= screenlib::kRows; ++r)
        if (row(p, r).find(t) != std::string::npos) ++n;
    return n;
}

void expectText(const Page& p, int row, int col, std::string_view t, int fg, int bg) {
    const int len = static_cast<int>(t.size());
    EXPECT_EQ(text(p, row, col, len), t) << "row " << row;
    for (int i = 0; i < len; ++i) {
        EXPECT_EQ(cell(p, row, col + i).fg(), fg) << t << " at " << row << "," << col + i;
        EXPECT_EQ(cell(p, row, col + i).bg(), bg) << t << " at " << row << "," << col + i;
    }
}

void expectFrame(const Page& p, int top, int left, int bottom, int right, int fg, FrameLine line) {
    const bool single = line == FrameLine::Single;
    EXPECT_EQ(glyph(p, top, left), single ? 0xDA : 0xC9) << "top left";
    EXPECT_EQ(glyph(p, top, right), single ? 0xBF : 0xBB) << "top right";
    EXPECT_EQ(glyph(p, bottom, left), single ? 0xC0 : 0xC8) << "bottom left";
    EXPECT_EQ(glyph(p, bottom, right), single ? 0xD9 : 0xBC) << "bottom right";
    // One cell stands for the edge: in a frame from row 3 to row 8 only row 4 is looked at.
    EXPECT_EQ(glyph(p, top + 1, left), single ? 0xB3 : 0xBA) << "left edge";
    EXPECT_EQ(cell(p, top, left).fg(), fg) << "top left";
    EXPECT_EQ(cell(p, bottom, right).fg(), fg) << "bottom right";
}

}  // namespace testsupport
