// Questions about a page of the screen: the visible page now, or any frame the
// scripted terminal recorded, asked with the same calls. Rows and columns count from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screenlib/screen.h"

namespace testsupport {

using screenlib::Page;

// The page the screen shows.
inline const Page& shownPage(const screenlib::Screen& s) { return s.page(s.visiblePage()); }

inline const screenlib::Cell& cell(const Page& p, int row, int col) { return p[row - 1][col - 1]; }
inline int fgAt(const Page& p, int row, int col) { return cell(p, row, col).fg(); }
inline int bgAt(const Page& p, int row, int col) { return cell(p, row, col).bg(); }
// The character at (row, col) as a number, for the frame's line characters.
inline int glyph(const Page& p, int row, int col) { return static_cast<unsigned char>(cell(p, row, col).ch); }

// Text of `len` cells from (row, col), cut at column 80.
std::string text(const Page& p, int row, int col, int len);
// The 80 characters of a row.
std::string row(const Page& p, int r);
// A row without its trailing blanks.
std::string rowTrim(const Page& p, int r);
// Rows `first` to `last`, each without its trailing blanks.
std::vector<std::string> rowsTrim(const Page& p, int first, int last);

// The first row from `from` down whose text, trailing blanks aside, is `line`; 0 when none is.
int rowOf(const Page& p, std::string_view line, int from = 1);
// How many rows hold `text` somewhere.
int rowsWith(const Page& p, std::string_view text);

// `t` at (row, col), each of its cells in `fg` on `bg`.
void expectText(const Page& p, int row, int col, std::string_view t, int fg, int bg);

enum class FrameLine { Single, Double };
// A frame with its corners at (top, left) and (bottom, right): the four corners,
// the left edge below the top corner, and the colour of two opposite corners.
void expectFrame(const Page& p, int top, int left, int bottom, int right, int fg,
                 FrameLine line = FrameLine::Single);

}  // namespace testsupport
