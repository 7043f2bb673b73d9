// The text screen model.
#include "screenlib/screen.h"

#include <cmath>
#include <cstdio>

#include "screenlib/host/errors.h"

namespace screenlib {

namespace {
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

std::uint8_t Screen::currentAttr() const {
    int a = (fg_ & 0x0F) | ((bg_ & 0x07) << 4);
    if (fg_ >= 16) a |= 0x80;
    return static_cast<std::uint8_t>(a);
}

void Screen::locate(int row, int col) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) illegal();
    row_ = row;
    col_ = col;
    wrapPending_ = false;
}

void Screen::clear() {
    Cell blank{' ', currentAttr()};
    for (int r = 0; r < kScrollRows; ++r) activeCells()[r].fill(blank);
    row_ = 1;
    col_ = 1;
    wrapPending_ = false;
    ++generation_;
}

void Screen::scrollUp() {
    auto& p = activeCells();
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

void Screen::drawChar(std::uint8_t ch) {
    if (wrapPending_) newLine();
    activeCells()[row_ - 1][col_ - 1] = Cell{ch, currentAttr()};
    ++generation_;
    if (col_ == kCols)
        wrapPending_ = true;
    else
        ++col_;
}

void Screen::print(std::string_view text, bool lineEndAfter) {
    for (char c : text) putChar(static_cast<std::uint8_t>(c));
    if (lineEndAfter) newLine();
}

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

std::string Screen::formatNumber(double value) {
    std::string s = value < 0 ? "-" : " ";
    double a = std::fabs(value);
    char buf[64];
    if (a == std::floor(a) && a < 1e7) {
        std::snprintf(buf, sizeof buf, "%.0f", a);
    } else {
        // Single precision shows at most seven significant digits.
        std::snprintf(buf, sizeof buf, "%.7G", a);
        std::string t = buf;
        if (t.find('E') == std::string::npos && t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        if (t.size() > 1 && t[0] == '0' && t[1] == '.') t.erase(0, 1);
        std::snprintf(buf, sizeof buf, "%s", t.c_str());
    }
    s += buf;
    s += ' ';
    return s;
}

void Screen::printNumber(double value, bool lineEndAfter) { print(formatNumber(value), lineEndAfter); }

int Screen::takeBells() {
    int b = bells_;
    bells_ = 0;
    return b;
}

std::string rowText(const Page& page, int row) {
    std::string s;
    s.reserve(kCols);
    for (const Cell& c : page[row - 1]) s.push_back(static_cast<char>(c.ch));
    return s;
}

std::string Screen::rowText(int row, int page) const { return screenlib::rowText(pages_[page < 0 ? visible_ : page], row); }

}  // namespace screenlib
