// The text screen model.
#include "screenlib/screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "screenlib/host/errors.h"
#include "screenlib/host/number_format.h"

namespace screenlib {

namespace {
// Keeps the text screen in memory: printing turns characters into cells on the active page, while
// the visible page may be another one. One cursor, one colour pair and one pending-wrap flag serve
// all the pages, so switching pages moves none of them. Runs of plain characters are laid straight
// into the row and control characters take a slower path one at a time; both leave a filled row
// with its wrap still pending. Arguments out of range are refused before any state changes.
[[noreturn]] void illegal() { throw HostError{err::IllegalFunctionCall}; }
}  // namespace

Screen::Screen() {
    for (auto& p : pages_)
        for (auto& r : p) r.fill(Cell{});
}

void Screen::setPages(int active, int visible) {
    if (active < 0 || active >= kPages || visible < 0 || visible >= kPages) illegal();
    active_ = active;
    visible_ = visible;
    // A newly visible page is a different picture even though no cell changed.
    ++generation_;
}

void Screen::setColor(int fg) {
    if (fg < 0 || fg > 31) illegal();
    fg_ = fg;
}

void Screen::setColor(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) illegal();
    fg_ = fg;
    bg_ = bg;
}

// Foregrounds from 16 up set the blink bit, and the background loses its top bit: foreground 20 on
// background 9 gives 0x04 | 0x10 | 0x80 = 0x94.
std::uint8_t Screen::currentAttr() const {
    int a = (fg_ & 0x0F) | ((bg_ & 0x07) << 4);
    if (fg_ >= 16) a |= 0x80;
    return static_cast<std::uint8_t>(a);
}

void Screen::locate(int row, int col) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) illegal();
    row_ = row;
    col_ = col;
    // Without this, a wrap left over from a full row would carry the next character away from the
    // place just set.
    wrapPending_ = false;
}

void Screen::clear() {
    auto& rows = activeCells();
    rows[0].fill(Cell{' ', currentAttr()});
    for (int r = 1; r < kScrollRows; ++r) rows[r] = rows[0];
    row_ = 1;
    col_ = 1;
    wrapPending_ = false;
    ++generation_;
}

void Screen::scrollUp() {
    auto& p = activeCells();
    // The rows must be copied from the top down, so that each is read before it is overwritten.
    for (int r = 0; r + 1 < kScrollRows; ++r) p[r] = p[r + 1];
    p[kScrollRows - 1].fill(Cell{' ', currentAttr()});
    ++generation_;
}

void Screen::carriageReturn() {
    col_ = 1;
    wrapPending_ = false;
}

void Screen::lineFeed() {
    wrapPending_ = false;
    // Row 25 takes this branch too, so a line feed there brings the cursor up to row 24.
    if (row_ >= kScrollRows) {
        scrollUp();
        row_ = kScrollRows;
    } else {
        ++row_;
    }
}

void Screen::newLine() {
    carriageReturn();
    lineFeed();
}

void Screen::lineEnd() { newLine(); }

void Screen::putChar(std::uint8_t ch) {
    switch (ch) {
    case 7: ++bells_; return;
    case 8:
        wrapPending_ = false;
        if (col_ > 1) --col_;
        return;
    // At least one blank is drawn, so a tab at column 9 goes on to 17. From column 73 on, the
    // pending wrap ends the loop, because the column stays at 80 and never reaches a stop.
    case 9: {
        // Blanks up to the next of columns 9, 17, 25, ...
        do putChar(' ');
        while (!wrapPending_ && (col_ - 1) % 8 != 0);
        return;
    }
    case 10:
    case 13: newLine(); return;
    case 11:
        row_ = 1;
        col_ = 1;
        wrapPending_ = false;
        return;
    case 12: clear(); return;
    // At column 80 the cursor stays but the wrap is cancelled, so the next character overwrites
    // that column.
    case 28:
        if (col_ < kCols) ++col_;
        wrapPending_ = false;
        return;
    case 29:
        if (col_ > 1) --col_;
        wrapPending_ = false;
        return;
    case 30:
        if (row_ > 1) --row_;
        wrapPending_ = false;
        return;
    case 31:
        if (row_ < kScrollRows) ++row_;
        wrapPending_ = false;
        return;
    default: break;
    }
    drawChar(ch);
}

// The wrap waits for another character, so 80 characters followed by a line end go down one row,
// not two, and filling row 24 does not scroll by itself.
void Screen::drawChar(std::uint8_t ch) {
    if (wrapPending_) newLine();
    activeCells()[row_ - 1][col_ - 1] = Cell{ch, currentAttr()};
    ++generation_;
    if (col_ == kCols)
        wrapPending_ = true;
    else
        ++col_;
}

namespace {
// The characters that act rather than show (see putChar): all below 32.
constexpr bool acts(std::uint8_t ch) { return ch < 32 && ((0xF0003F80u >> ch) & 1) != 0; }

// How many of the `n` characters at `p` only show, up to the first that acts.
std::size_t shownRun(const char* p, std::size_t n) {
    std::size_t k = 0;
    // Eight at a time while none of them is below 32.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    for (std::uint64_t x; k + 8 <= n; k += 8) {
        std::memcpy(&x, p + k, 8);
        // Taking 32 from a byte below 32 sets its top bit, and ~x rules out bytes from 128 up. A
        // borrow can start only at a byte below 32, so the test has no false alarms. The byte loop
        // then finishes the run, passing codes such as 1 to 6 that only show.
        if (((x - 32 * kOnes) & ~x & 0x80 * kOnes) != 0) break;
    }
    while (k < n && !acts(static_cast<std::uint8_t>(p[k]))) ++k;
    return k;
}

// Lays `n` characters in one attribute over the cells, four cells (eight
// bytes: character, attribute, character, ...) at a time.
void drawShown(Cell* cells, const char* p, std::size_t n, std::uint8_t attr) {
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1);
    static_assert(std::endian::native == std::endian::little, "the cells are laid as little-endian words");
    // Puts the attribute in the high byte of each 16-bit cell: 0x07 becomes 0x0700070007000700.
    const std::uint64_t attrs = attr * 0x0100010001000100u;
    std::size_t k = 0;
    for (std::uint32_t four; k + 4 <= n; k += 4) {
        std::memcpy(&four, p + k, 4);
        const std::uint64_t x = four;
        // Spreads the characters over the low bytes: "ABCD" loads as 0x44434241 and becomes
        // 0x0044004300420041.
        const std::uint64_t chars = (x & 0xFF) | (x & 0xFF00) << 8 | (x & 0xFF0000) << 16 | (x & 0xFF000000) << 24;
        const std::uint64_t laid = chars | attrs;
        std::memcpy(static_cast<void*>(cells + k), &laid, 8);
    }
    for (; k < n; ++k) cells[k] = Cell{static_cast<std::uint8_t>(p[k]), attr};
}
}  // namespace

void Screen::print(std::string_view text, bool lineEndAfter) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (acts(static_cast<std::uint8_t>(*p))) {
            putChar(static_cast<std::uint8_t>(*p++));
            continue;
        }
        // The characters that only show, up to the end of the row, in one go.
        if (wrapPending_) newLine();
        // Measured after any wrap, which changes the column. At column 78 at most three characters
        // are taken; at least one always is, since the first is known not to act, so the loop
        // advances.
        const std::size_t n = shownRun(p, std::min<std::size_t>(end - p, kCols - col_ + 1));
        drawShown(activeCells()[row_ - 1].data() + (col_ - 1), p, n, currentAttr());
        p += n;
        col_ += static_cast<int>(n);
        // Column 81 means the row is full, and is turned into the same state drawChar leaves.
        if (col_ > kCols) {
            col_ = kCols;
            wrapPending_ = true;
        }
        ++generation_;
    }
    if (lineEndAfter) newLine();
}

void Screen::printGlyphs(std::string_view text) {
    if (text.empty()) return;
    if (wrapPending_) newLine();
    const std::size_t n = std::min<std::size_t>(text.size(), kCols - col_ + 1);
    drawShown(activeCells()[row_ - 1].data() + (col_ - 1), text.data(), n, currentAttr());
    col_ += static_cast<int>(n);
    if (col_ > kCols) {
        col_ = kCols;
        wrapPending_ = true;
    }
    ++generation_;
}

// Return and line feed stay separate here, while putChar makes a whole new line of either one.
void Screen::teletype(std::string_view bytes) {
    for (char c : bytes) {
        auto ch = static_cast<std::uint8_t>(c);
        switch (ch) {
        case 7:
        case 8:
        case 9: putChar(ch); continue;
        case 13: carriageReturn(); continue;
        case 10: lineFeed(); continue;
        default: drawChar(ch); continue;
        }
    }
}

void Screen::printNumber(double value, bool lineEndAfter) { print(formatNumber(value), lineEndAfter); }

int Screen::takeBells() {
    int b = bells_;
    bells_ = 0;
    return b;
}

// The row must be 1 to 25, as it indexes the page directly.
std::string rowText(const Page& page, int row) {
    std::string s;
    s.reserve(kCols);
    for (const Cell& c : page[row - 1]) s.push_back(static_cast<char>(c.ch));
    return s;
}

// A negative page picks the visible one, which need not be the one being written.
std::string Screen::rowText(int row, int page) const { return screenlib::rowText(pages_[page < 0 ? visible_ : page], row); }

}  // namespace screenlib
