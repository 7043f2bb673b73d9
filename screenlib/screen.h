// The text screen model: eight pages of 80 by 25 cells, cursor, colours, scrolling.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace screenlib {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kPages = 8;
inline constexpr int kScrollRows = 24;  // rows 1 to 24 scroll; row 25 stays

// A cell's attribute byte as the PC holds it: bits 0-3 foreground, bits 4-6
// background, bit 7 blink.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;

    int fg() const { return attr & 0x0F; }
    int bg() const { return (attr >> 4) & 0x07; }
    bool blink() const { return (attr & 0x80) != 0; }
    bool operator==(const Cell&) const = default;
};

using Page = std::array<std::array<Cell, kCols>, kRows>;

// The characters of one row of a page (80 bytes), rows counted from 1.
std::string rowText(const Page& page, int row);

// All operations report failure by throwing HostError{5}; the Machine turns
// that into the program's error handling. Rows and columns count from 1.
class Screen {
public:
    Screen();

    // Colour text mode with the given active (written) and visible (shown) page.
    void setPages(int active, int visible);
    int activePage() const { return active_; }
    int visiblePage() const { return visible_; }

    // Foreground 0-31 (16-31 blink), background 0-15 (8-15 shown as 0-7).
    void setColor(int fg);
    void setColor(int fg, int bg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    std::uint8_t currentAttr() const;

    void locate(int row, int col);
    int row() const { return row_; }
    int col() const { return col_; }
    // Text reached column 80: the cursor waits there and the next character wraps.
    bool atRowEnd() const { return wrapPending_; }

    // Blank rows 1-24 of the active page in the current colours; cursor home.
    void clear();
    // Writes text at the cursor, control characters acting; then a line end if asked.
    void print(std::string_view text, bool lineEnd = false);
    void lineEnd();
    // Shows every byte of `text` as its character, control characters as the
    // PC's glyphs for them, from the cursor to column 80 at most (the rest is
    // cut); the cursor as after print. For stored text: no byte of it acts.
    void printGlyphs(std::string_view text);
    // Writes bytes as a teletype does (a child program's output): 13 to column
    // 1, 10 one row down in the same column (scrolling rows 1-24 from rows 24
    // and 25), 8 back one column, 7 the bell, 9 to the next tab stop; every
    // other byte is shown as its character.
    void teletype(std::string_view bytes);
    // The number format: a blank or "-", the digits, one blank.
    void printNumber(double value, bool lineEnd = false);

    // Bell requests since the last call (the Machine hands them to the backend).
    int takeBells();

    const Page& page(int p) const { return pages_[p]; }
    const Cell& cell(int row, int col) const { return pages_[visible_][row - 1][col - 1]; }
    // The characters of one row of a page (80 bytes).
    std::string rowText(int row, int page = -1) const;
    // Counts changes to any page, so a backend can skip an unchanged frame.
    std::uint64_t generation() const { return generation_; }

private:
    void putChar(std::uint8_t ch);
    void drawChar(std::uint8_t ch);  // shows one character at the cursor and moves on
    void carriageReturn();  // to column 1
    void lineFeed();        // one row down, rows 1-24 scrolling from row 24 and 25
    void newLine();         // both
    void scrollUp();
    Page& activeCells() { return pages_[active_]; }

    std::array<Page, kPages> pages_;
    int active_ = 0;
    int visible_ = 0;
    int fg_ = 7;
    int bg_ = 0;
    int row_ = 1;
    int col_ = 1;
    bool wrapPending_ = false;  // text reached column 80; the next character wraps
    int bells_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace screenlib
